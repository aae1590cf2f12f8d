/*
 * Feeds a bank to its session in reads of a fixed size and writes the repaired copy from them.
 * scan() leaves its first read in m_buffer, described by m_buffered and m_atEnd, and copyTo()
 * starts from that state, so writeRepairedCopy() must follow the scan of the same bank with no
 * other scan between them. Failures leave as exceptions.
 */
#include "bank_repair.h"

#include "replacement_file.h"
#include <bank/errors.h>
#include <bank/messages.h>
#include <bank/names.h>

#include <algorithm>
#include <cerrno>

namespace bank {

namespace {

// One read's worth: large enough that a big bank needs few calls, small enough to stay in the
// processor's cache between the read and the write.
constexpr std::size_t ReadSize = std::size_t{256} << 10;
static_assert(ReadSize % SlotSize == 0 && ReadSize >= ImageSize);

} // namespace

BankRepair::BankRepair() : m_buffer(ReadSize) {}

ScanResult BankRepair::scan(const std::string &bankPath, RepairSession &session)
{
    // Reset before anything can throw, so that a failed scan leaves no bytes of the bank before it
    // counted as read.
    m_buffered = 0;
    m_atEnd = false;
    m_bank = PosixFile();
    const std::size_t wanted = session.startScan();
    if (const int error = PosixFile::openForReading(bankPath, m_bank))
        throw cannotOpen(bankPath, error);
    if (const int error = m_bank.readFully(m_buffer, m_buffered))
        throw cannotRead(bankPath, error);
    // A read that does not fill the buffer has met the end: 300 KiB come as 256 and then 44. A
    // bank of exactly 256 KiB still looks unfinished here and takes one more read, of 0 bytes.
    m_atEnd = m_buffered < m_buffer.size();
    return session.scan(std::span(m_buffer).first(std::min(wanted, m_buffered)));
}

Outcome BankRepair::writeRepairedCopy(RepairSession &session, const Output &repaired,
                                      std::span<const FileIdentity> otherBanks)
{
    if (!session.needsCopy()) {
        m_bank.close();
        return {session.repairMessage({}), {}};
    }
    const KeptPrivate keptPrivate = copyTo(session, repaired.path, otherBanks);
    return {session.repairMessage(repaired.named, keptPrivate), repaired.path};
}

KeptPrivate BankRepair::copyTo(RepairSession &session, const std::string &outputPath,
                               std::span<const FileIdentity> otherBanks)
{
    auto onBank = [](int error) {
        if (error != 0)
            throw InOutError(error);
    };
    auto onOutput = [&outputPath](int error) {
        if (error != 0)
            throw InOutError(error, outputPath);
    };

    m_protected.assign(otherBanks.begin(), otherBanks.end());
    m_protected.emplace_back();
    onBank(m_bank.identity(m_protected.back()));
    ReplacementFile RepairedFile;
    if (const int error =
            ReplacementFile::create(outputPath, m_protected, m_bank.readAccess(), RepairedFile)) {
        // The input/output error's own text ("Invalid filename") would not say which name.
        if (error == ENAMETOOLONG)
            throw cannotCreate(outputPath, error);
        // The error is not 0 here, so this throws, and the loop below runs only with a created
        // file.
        onOutput(error);
    }

    for (;;) {
        m_pieces.clear();
        session.copy(std::span(m_buffer).first(m_buffered), m_pieces);
        // Called once, after the bank's last bytes and before their write, so that what it adds
        // goes out with them.
        if (m_atEnd)
            session.finishCopy(m_pieces);
        onOutput(RepairedFile.write(m_pieces));
        if (m_atEnd)
            break;
        onBank(m_bank.readFully(m_buffer, m_buffered));
        m_atEnd = m_buffered < m_buffer.size();
    }
    onBank(m_bank.close());
    // Committed only after every write and the closing of the bank have succeeded; an earlier
    // failure leaves by exception and skips this step.
    onOutput(RepairedFile.commit());
    return RepairedFile.keptPrivate();
}

} // namespace bank
