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

// Called where a command's catch has caught what ended it: a failure of a file, or the user's
// Cancel, becomes part of its result; anything else goes on up.
void takeEnding(RepairResult &result)
{
    try {
        throw;
    } catch (const FileFailure &failure) {
        result.failure =
            CommandFailure{failure.what(), failure.outputPath(), std::current_exception()};
    } catch (const Cancelled &) {
        result.cancelled = true;
    }
}

} // namespace

RepairSession::RepairSession(std::string bankName, ShowName show)
    : m_bankName(std::move(bankName)), m_show(show)
{
}

std::string RepairSession::shown(std::string_view name) const
{
    return m_show(name);
}

std::size_t RepairSession::startScan()
{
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
    if (firstBytes.size() < ImageSize)
        m_oddSize = firstBytes.size();
    else if (bankSize && *bankSize > ImageSize)
        m_oddSize = bankSize;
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

void RepairSession::scanFrom(BankSource &source, std::span<const std::uint8_t> &view,
                             std::vector<std::uint8_t> &head, RepairResult &result)
{
    const std::size_t wanted = startScan();
    // The scan takes the bank's first bytes from the first views; those shorter than it wants
    // are gathered first.
    view = source.next();
    if (!view.empty() && view.size() < wanted) {
        head.assign(view.begin(), view.end());
        while (head.size() < wanted) {
            const std::span<const std::uint8_t> more = source.next();
            if (more.empty())
                break;
            head.insert(head.end(), more.begin(), more.end());
        }
        view = head;
    }
    ScanResult found = scan(view.first(std::min(wanted, view.size())), source.size());
    result.errorCount = found.errorCount();
    result.listShows = listShows(found);
    if (result.listShows)
        result.list = withErrorLines(result.list, found);
    result.found = std::move(found.found);
}

RepairResult RepairSession::check(std::string_view list, BankSource &source)
{
    RepairResult result;
    result.list = list;
    try {
        std::span<const std::uint8_t> view;
        std::vector<std::uint8_t> head;
        scanFrom(source, view, head, result);
        result.message = countMessage();
    } catch (...) {
        takeEnding(result);
    }
    return result;
}

RepairResult RepairSession::repair(std::string_view list, BankSource &source, OutputSink &sink,
                                   const Output &repaired)
{
    RepairResult result;
    result.list = list;
    try {
        std::span<const std::uint8_t> view;
        std::vector<std::uint8_t> head;
        scanFrom(source, view, head, result);
        if (!needsCopy()) {
            result.message = repairMessage({});
            return result;
        }
        // What stands where the copy cannot be written: the count.
        result.message = countMessage();
        const std::unique_ptr<OutputFile> copy = sink.create(repaired);
        Pieces pieces;
        while (!view.empty()) {
            pieces.clear();
            this->copy(view, pieces);
            copy->write(pieces);
            view = source.next();
        }
        pieces.clear();
        finishCopy(pieces);
        copy->write(pieces);
        const Committed committed = copy->commit();
        result.written.push_back(wentTo(committed, repaired.path));
        result.message = repairMessage(wentTo(committed, repaired.named), committed.keptPrivate);
    } catch (...) {
        takeEnding(result);
    }
    return result;
}

RepairResult RepairSession::exportList(std::string_view list, OutputSink &sink,
                                       const Output &errorList) const
{
    RepairResult result;
    result.list = list;
    result.errorCount = ErrorCount;
    result.listShows = needsCopy();
    if (std::optional<std::string> why = whyNothingToSave()) {
        result.message = std::move(*why);
        return result;
    }
    try {
        const std::unique_ptr<OutputFile> file = sink.create(errorList);
        const Piece whole{reinterpret_cast<const std::uint8_t *>(list.data()), list.size()};
        file->write(std::span(&whole, 1));
        const Committed committed = file->commit();
        result.written.push_back(wentTo(committed, errorList.path));
        result.message =
            listSavedMessage(wentTo(committed, errorList.named), committed.keptPrivate);
    } catch (...) {
        takeEnding(result);
    }
    return result;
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
    return bank::whyNothingToSave(shown(m_bankName), ErrorCount);
}

std::string RepairSession::listSavedMessage(std::string_view savedAs, KeptPrivate keptPrivate) const
{
    return bank::listSavedMessage(shown(savedAs)) + keptPrivateNote(keptPrivate);
}

} // namespace bank
