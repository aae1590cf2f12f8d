#include "bank_file.h"

#include "perform.h"

#include "replacement_file.h"
#include <bank/failure.h>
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

// The repaired copy in its replacement file: an output's failures name it.
class RepairedCopy : public OutputFile
{
public:
    RepairedCopy(ReplacementFile file, std::string path)
        : m_file(std::move(file)), m_path(std::move(path))
    {
    }
    void write(std::span<const Piece> pieces) override { check(m_file.write(pieces)); }
    Committed commit() override
    {
        check(m_file.commit());
        return {m_file.keptPrivate(), {}};
    }

private:
    void check(int error) const
    {
        if (error != 0)
            throw InOutError(error, m_path);
    }

    ReplacementFile m_file;
    std::string m_path;
};

} // namespace

BankFile::BankFile() : m_buffer(ReadSize) {}

void BankFile::startReading(const std::string &bankPath, std::span<const FileIdentity> otherBanks)
{
    m_bankPath = bankPath;
    m_bank = PosixFile();
    m_buffered = 0;
    m_opened = false;
    m_atEnd = false;
    m_protected.assign(otherBanks.begin(), otherBanks.end());
}

std::span<const std::uint8_t> BankFile::next()
{
    if (!m_opened) {
        m_opened = true;
        if (const int error = PosixFile::openForReading(m_bankPath, m_bank, &m_reaches))
            throw cannotOpen(m_bankPath, error);
        if (const int error = m_bank.readFully(m_buffer, m_buffered))
            throw cannotRead(m_bankPath, error);
        m_head.assign(m_buffer.begin(), m_buffer.begin() + std::min(m_buffered, ImageSize));
    } else if (m_atEnd) {
        // The end is met once for a whole bank, and again by a short one that the scan read
        // through to its end before the copy began.
        if (m_bank.isOpen()) {
            // A bank written to while it was read would give a copy of neither version.
            if (changedWhileRead())
                throw cannotRead(m_bankPath, BankChanged);
            if (const int error = m_bank.close())
                throw InOutError(error);
        }
        m_buffered = 0;
    } else if (const int error = m_bank.readFully(m_buffer, m_buffered)) {
        throw InOutError(error);
    }
    m_atEnd = m_buffered < m_buffer.size();
    return std::span(m_buffer).first(m_buffered);
}

bool BankFile::changedWhileRead()
{
    if (m_bank.changedSinceOpened())
        return true;
    // Times can stay as they were (a file system that keeps them to two seconds, a tool that
    // sets them back): the bytes read first and last are read again, the last read alone where
    // it was the first (a bank of one read).
    const std::uint64_t lastRead = m_bank.size() - m_buffered;
    std::vector<std::uint8_t> again(std::max(m_head.size(), m_buffered));
    auto readAgain = [&](std::uint64_t offset, std::span<const std::uint8_t> bytes) {
        std::size_t got = 0;
        return m_bank.readFullyAt(offset, std::span(again).first(bytes.size()), got) == 0 &&
               got == bytes.size() && std::equal(bytes.begin(), bytes.end(), again.begin());
    };
    return (lastRead != 0 && !readAgain(0, m_head)) ||
           !readAgain(lastRead, std::span<const std::uint8_t>(m_buffer).first(m_buffered));
}

std::optional<std::uint64_t> BankFile::size() const
{
    if (!m_opened)
        return std::nullopt;
    return m_bank.size();
}

namespace {

[[noreturn]] void refuseCopy(const std::string &path, int error)
{
    // The input/output error's own text ("Invalid filename") would not say which name.
    if (error == ENAMETOOLONG)
        throw cannotCreate(path, error);
    throw InOutError(error, path);
}

} // namespace

std::span<const FileIdentity> BankFile::protectedFiles()
{
    // Never over the bank itself, however the output's path leads to it.
    FileIdentity bank;
    if (const int error = m_bank.identity(bank))
        throw InOutError(error);
    if (std::find(m_protected.begin(), m_protected.end(), bank) == m_protected.end())
        m_protected.push_back(bank);
    return m_protected;
}

std::unique_ptr<OutputFile> BankFile::create(const Output &output)
{
    const std::span<const FileIdentity> banks = protectedFiles();
    ReplacementFile file;
    if (const int error = ReplacementFile::create(output.path, banks, m_bank.readAccess(), file))
        refuseCopy(output.path, error);
    return std::make_unique<RepairedCopy>(std::move(file), output.path);
}

void BankFile::check(const Output &output)
{
    if (const int error = ReplacementFile::check(output.path, protectedFiles()))
        refuseCopy(output.path, error);
}

RepairResult BankFile::repair(const std::string &bankPath, RepairSession &session,
                              std::string_view list, const Output &repaired,
                              std::span<const FileIdentity> otherBanks)
{
    startReading(bankPath, otherBanks);
    RepairResult result = perform(*session.repair(list, repaired), *this, *this);
    m_bank.close();
    return result;
}

BankSource &BankFile::read(const std::string &bankPath, std::span<const FileIdentity> otherBanks)
{
    startReading(bankPath, otherBanks);
    return *this;
}

RepairResult BankFile::check(const std::string &bankPath, RepairSession &session,
                             std::string_view list)
{
    startReading(bankPath, {});
    RepairResult result = perform(*session.check(list), static_cast<BankSource &>(*this));
    m_bank.close();
    return result;
}

ScanResult BankFile::scan(const std::string &bankPath, RepairSession &session)
{
    const RepairResult checked = check(bankPath, session, {});
    if (checked.failure)
        std::rethrow_exception(checked.failure->thrown);
    return ScanResult{checked.found};
}

} // namespace bank
