/*
 * Scans a bank for error bytes and runs its repair, check and export as commands that ask for one
 * step at a time and go on when onBytes, onDone or onCommitted brings the answer. A repair gathers
 * the first ImageSize bytes and scans them; where errors are found it creates the copy, writes the
 * scanned bytes, then alternates reads and writes until an empty read leads to the last write and
 * the commit. The session holds the count, the odd size and the copy's state for commands and
 * messages alike, so a scan has to come before a copy or an export.
 */
#include "repair_session.h"

#include "code_page.h"
#include "error_list.h"
#include "failure.h"
#include "messages.h"
#include "names.h"

#include <algorithm>

namespace bank {

namespace {

// Where a committed output went: where its sink says, or under `own`.
const std::string &wentTo(const Committed &committed, const std::string &own)
{
    return committed.savedAs.empty() ? own : committed.savedAs;
}

} // namespace

// The export command of a session, in steps: create the list, write it whole, commit it.
class ExportCommand : public Command
{
public:
    // The list is copied into the command, since the write later points into it. With nothing to
    // save the command has already ended when this constructor returns, and no output was asked
    // for.
    ExportCommand(const RepairSession &session, std::string_view list, Output errorList)
        : m_session(session), m_list(list), m_errorList(std::move(errorList))
    {
        m_result.list = m_list;
        m_result.errorCount = session.ErrorCount;
        m_result.listShows = session.needsCopy();
        if (std::optional<std::string> why = session.whyNothingToSave()) {
            m_result.message = std::move(*why);
            end();
            return;
        }
        askCreate(m_errorList, true);
    }

protected:
    void onDone() override
    {
        // Both the create and the write end here, and the kind of the request tells them apart:
        // after the create comes the write, after the write the commit.
        if (request().kind == Request::Kind::Write)
            return askCommit();
        m_whole = {reinterpret_cast<const std::uint8_t *>(m_list.data()), m_list.size()};
        askWrite(std::span(&m_whole, 1));
    }

    void onCommitted(const Committed &where) override
    {
        // The result records the path, while the message uses the name meant for showing; a place
        // reported by the sink overrides both.
        m_result.written.push_back(wentTo(where, m_errorList.path));
        m_result.message =
            m_session.listSavedMessage(wentTo(where, m_errorList.named), where.keptPrivate);
        end();
    }

private:
    const RepairSession &m_session;
    std::string m_list;
    Output m_errorList;
    Piece m_whole;
};

RepairSession::RepairSession(std::string bankName, ShowName show)
    : m_bankName(std::move(bankName)), m_show(std::move(show))
{
}

std::string RepairSession::shown(std::string_view name) const
{
    return m_show(name);
}

std::size_t RepairSession::startScan()
{
    // Cleared before the first read, so a scan that fails on the way leaves no count or size from
    // an earlier one.
    ErrorCount.reset();
    m_oddSize.reset();
    return ImageSize;
}

ScanResult RepairSession::scan(std::span<const std::uint8_t> firstBytes,
                               std::optional<std::uint64_t> bankSize)
{
    // Past a short bank's end the image holds zeros, never bytes of another bank.
    BankImage image{};
    std::copy_n(firstBytes.begin(), std::min(firstBytes.size(), image.size()), image.begin());
    ScanResult result = scanImage(image);
    ErrorCount = result.errorCount();
    // A file of exactly ImageSize bytes sets nothing. One of 100 bytes sets 100; a longer one sets
    // its full size, but only where the caller knows it. An older value is not cleared here, which
    // is why startScan() has to run first.
    if (firstBytes.size() < ImageSize)
        m_oddSize = firstBytes.size();
    else if (bankSize && *bankSize > ImageSize)
        m_oddSize = bankSize;
    // A copy given up midway leaves its offset and pending drops behind; block places are counted
    // from the bank's start, so both must return to zero.
    m_copy = RepairCopy();
    return result;
}

void RepairSession::copy(std::span<const std::uint8_t> slice, Pieces &out)
{
    m_copy.feed(slice, out);
}

void RepairSession::finishCopy(Pieces &out)
{
    m_copy.finish(out);
}

std::string RepairSession::repairedFileName() const
{
    return bank::repairedFileName(m_bankName);
}

std::string RepairSession::newList() const
{
    return newErrorList(codePageFileName(m_bankName));
}

std::unique_ptr<Command> RepairSession::repair(std::string_view list, const Output &repaired)
{
    return std::make_unique<RepairCommand>(*this, list, RepairCommand::Mode::Repair, repaired);
}

std::unique_ptr<Command> RepairSession::check(std::string_view list)
{
    return std::make_unique<RepairCommand>(*this, list, RepairCommand::Mode::Check);
}

std::unique_ptr<Command> RepairSession::exportList(std::string_view list,
                                                   const Output &errorList) const
{
    return std::make_unique<ExportCommand>(*this, list, errorList);
}

RepairCommand::RepairCommand(RepairSession &session, std::string_view list, Mode mode,
                             Output repaired, std::string bank)
    : m_session(session), m_mode(mode), m_repaired(std::move(repaired)), m_bank(std::move(bank))
{
    m_result.list = list;
    session.startScan();
    askRead(m_bank);
}

void RepairCommand::onBytes(std::span<const std::uint8_t> bytes, std::optional<std::uint64_t> size)
{
    if (m_copying) {
        // The copy goes on with the bank's next bytes, or ends with its last.
        m_pieces.clear();
        // An empty read marks the bank's end. The last write is asked for even when no fillers are
        // pending and it has no pieces, because its completion is what leads to the commit.
        m_lastWrite = bytes.empty();
        if (m_lastWrite)
            m_session.finishCopy(m_pieces);
        else
            m_session.copy(bytes, m_pieces);
        return askWrite(m_pieces);
    }
    // The scan takes the bank's first bytes from the first reads; those shorter than it wants
    // are gathered first.
    if (m_head.empty() && (bytes.empty() || bytes.size() >= ImageSize))
        return scanned(bytes, size);
    // The bank ended before ImageSize bytes came, so what was gathered is all of it.
    if (bytes.empty())
        return scanned(m_head, size);
    // Short reads are copied here so that they outlast the next read. If each brings a quarter of
    // ImageSize, the fourth completes the scan's input.
    m_head.insert(m_head.end(), bytes.begin(), bytes.end());
    if (m_head.size() >= ImageSize)
        return scanned(m_head, size);
    askRead(m_bank);
}

void RepairCommand::scanned(std::span<const std::uint8_t> firstBytes,
                            std::optional<std::uint64_t> size)
{
    // Only the first ImageSize bytes are scanned, though a read may bring more; the copy later
    // takes all of `firstBytes`, so the surplus is not lost.
    ScanResult found =
        m_session.scan(firstBytes.first(std::min<std::size_t>(ImageSize, firstBytes.size())), size);
    m_result.errorCount = found.errorCount();
    m_result.listShows = listShows(found);
    if (m_result.listShows)
        m_result.list = withErrorLines(m_result.list, found);
    // Moved out last, after the count and the error lines were taken from `found`.
    m_result.found = std::move(found.found);
    // A repair gets here only with a count of zero, so the empty name passed to repairMessage()
    // never shows.
    if (m_mode == Mode::Check || !m_session.needsCopy()) {
        m_result.message =
            m_mode == Mode::Check ? m_session.countMessage() : m_session.repairMessage({});
        return end();
    }
    // What stands where the copy cannot be written: the count.
    m_result.message = m_session.countMessage();
    // This is a view, either of m_head or of the read's own buffer, and has to stay valid until
    // the copy's first pieces are written.
    m_scanned = firstBytes;
    copyWanted();
}

void RepairCommand::copyWanted()
{
    askCreate(m_repaired, false);
}

void RepairCommand::onDone()
{
    switch (request().kind) {
    case Request::Kind::Create:
        // The copy starts with the bytes scanned, read before it was asked for.
        m_pieces.clear();
        m_session.copy(m_scanned, m_pieces);
        // Forgotten once turned into pieces; later slices come from new reads, which go on where
        // the scanned bytes ended.
        m_scanned = {};
        m_copying = true;
        return askWrite(m_pieces);
    case Request::Kind::Write:
        if (m_lastWrite)
            return askCommit();
        return askRead(m_bank);
    default:
        Command::onDone();
    }
}

void RepairCommand::onCommitted(const Committed &where)
{
    m_result.written.push_back(wentTo(where, m_repaired.path));
    // Replaces the count set after the scan, which stands as the message if the command stops
    // before the commit.
    m_result.message = m_session.repairMessage(wentTo(where, m_repaired.named), where.keptPrivate);
    copySaved();
}

void RepairCommand::copySaved()
{
    end();
}

std::string RepairSession::errorListFileName() const
{
    return bank::errorListFileName(m_bankName);
}

std::string RepairSession::repairMessage(std::string_view savedAs, KeptPrivate keptPrivate) const
{
    const int count = ErrorCount.value_or(0);
    const std::string message =
        withBankSizeNote(count == 0 ? noErrorsMessage(shown(m_bankName))
                                    : repairedMessage(shown(m_bankName), count, shown(savedAs)));
    // The note on privacy comes last, after the one on the file's size.
    return message + keptPrivateNote(keptPrivate);
}

std::string RepairSession::countMessage() const
{
    const int count = ErrorCount.value_or(0);
    return withBankSizeNote(count == 0 ? noErrorsMessage(shown(m_bankName))
                                       : errorsFoundMessage(shown(m_bankName), count));
}

std::optional<std::string> RepairSession::bankSizeNote() const
{
    if (!m_oddSize)
        return std::nullopt;
    return bank::bankSizeNote(*m_oddSize);
}

std::string RepairSession::withBankSizeNote(std::string message) const
{
    if (const std::optional<std::string> note = bankSizeNote())
        message.append(LineBreak).append(*note);
    return message;
}

std::optional<std::string> RepairSession::whyNothingToSave() const
{
    // The count is passed on as an optional, so a bank not yet scanned stays distinct from one
    // scanned with zero errors.
    return bank::whyNothingToSave(shown(m_bankName), ErrorCount);
}

std::string RepairSession::listSavedMessage(std::string_view savedAs, KeptPrivate keptPrivate) const
{
    return bank::listSavedMessage(shown(savedAs)) + keptPrivateNote(keptPrivate);
}

} // namespace bank
