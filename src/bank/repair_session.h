#pragma once

#include "bank_io.h"
#include "error_list.h"
#include "layout.h"
#include "messages.h"
#include "outcome.h"
#include "repair_copy.h"
#include "scan.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bank {

// One chosen bank, from its choice to the choice of the next: its name, the count of its last
// completed scan, and its two commands, the repair (repair()) and the export (exportList()),
// each from a source or the list shown to a sink, each returning its whole result. Every front
// end calls them once per command, with its own sources and sinks (the files for the window and
// the command line, the browser's for the page). It touches no file itself.
//
// The repair command's steps, which repair() runs (and check() up to the scan): the scan of the
// bank's first bytes (fewer only when the bank is shorter); then, when needsCopy(), the copy of
// the whole bank from its start in slices of any size (copy(), finishCopy()); and
// repairMessage().
class RepairSession
{
public:
    // How a front end shows a file name or path in its messages: escaped for a terminal
    // (terminalText) on the command line, its controls made visible (visibleText) in the
    // windows and the page. Every name in every message passes through it.
    using ShowName = std::string (*)(std::string_view);

    // `bankName` is the bank's file name, which its outputs are named after; `show` is the
    // front end's rule for names, which every session has.
    RepairSession(std::string bankName, ShowName show);

    const std::string &bankName() const { return m_bankName; }
    // The bank's list before its scan: its three header lines, the bank's name in the list's
    // code page (see codePageFileName()).
    std::string newList() const;
    // `name`, a file name or path, as this front end shows it.
    std::string shown(std::string_view name) const;

    // The repair command, whole: the scan of the bank that `source` gives, its error lines added
    // to `list` (the list shown, in the code page), and where it has error bytes the
    // repaired copy of the whole bank, from the very bytes scanned, written as `repaired` into
    // `sink`. A failure ends the command and is part of its result, never thrown.
    RepairResult repair(std::string_view list, BankSource &source, OutputSink &sink,
                        const Output &repaired);

    // The check command, whole: the repair command's scan of the bank that `source` gives,
    // alone (the command line's check, the window's scan step): its error lines added to
    // `list`, the error bytes found, and the count in words. Nothing is written; a failure is
    // part of the result, never thrown.
    RepairResult check(std::string_view list, BankSource &source);

    // The export command, whole: `list` (the list shown, in the code page) saved as `errorList`
    // into `sink`, where the completed scan the list comes from found error bytes; otherwise
    // the message says why there is nothing to save, and nothing is written. Returns the same
    // kind of result as the repair: the list, the count, the message with its note, the output
    // written, and the failure, which is never thrown.
    RepairResult exportList(std::string_view list, OutputSink &sink, const Output &errorList) const;

    // The error count of the completed scan the list comes from; nothing before one.
    std::optional<int> checkedErrorCount() const { return ErrorCount; }

    // "corr-{name}" and "err-{base}.txt".
    std::string repairedFileName() const;
    std::string errorListFileName() const;

    // The repair command's last word: the bank has no errors, or its copy was saved as
    // `savedAs` (a name or path, shown as the front end shows names); for a file shorter than
    // a whole bank, or longer than one, a line that says so follows. Nothing is judged of such a
    // file: any length is scanned, but the user hears how long it was.
    // The notes on a message are added here alone: the file size's, and where the copy was
    // kept private, why it was (see the files' ReplacementFile).
    std::string repairMessage(std::string_view savedAs,
                              KeptPrivate keptPrivate = KeptPrivate::No) const;
    // The line on a file shorter or longer than a whole bank, from the last scan; nothing for a
    // whole one.
    std::optional<std::string> bankSizeNote() const;

    // Why the export saves nothing, or nothing when there is a list to save.
    std::optional<std::string> whyNothingToSave() const;
    // The export's word once the list is saved as `savedAs`, and kept private or not.
    std::string listSavedMessage(std::string_view savedAs,
                                 KeptPrivate keptPrivate = KeptPrivate::No) const;

private:
    // Whether the repair command goes on to write a copy: its scan found error bytes.
    bool needsCopy() const { return ErrorCount.value_or(0) > 0; }
    // The repaired copy of the next slice of the whole bank, appended to `out` as pieces that
    // point into `slice` or at fillers; finishCopy() after the last slice.
    void copy(std::span<const std::uint8_t> slice, Pieces &out);
    void finishCopy(Pieces &out);
    // The repair command's message without the copy's line: the count of error bytes found, or
    // that there are none, and the line on a short file.
    std::string countMessage() const;

    // A scan starts: nothing is known of the bank until it completes. Returns how many bytes
    // from the bank's start the scan wants.
    std::size_t startScan();
    // The scan of the bank's first bytes, as startScan() asked for them; a shorter bank gives
    // all it has. `bankSize` is the whole bank's, where known (a longer bank's note says it).
    // The count is that of a completed scan from now on, and a copy starts afresh.
    ScanResult scan(std::span<const std::uint8_t> firstBytes,
                    std::optional<std::uint64_t> bankSize = std::nullopt);
    // The scan of the bank `source` gives, from its first views (gathered into `head` where
    // they are shorter than the scan wants), into `result`: the list, the count, the error
    // bytes. `view` is left at the bytes read but not yet copied, from the bank's start.
    void scanFrom(BankSource &source, std::span<const std::uint8_t> &view,
                  std::vector<std::uint8_t> &head, RepairResult &result);
    std::string withBankSizeNote(std::string message) const;

    std::string m_bankName;
    ShowName m_show;
    std::optional<int> ErrorCount;          // of the last completed scan
    std::optional<std::uint64_t> m_oddSize; // of a file not as long as a whole bank, likewise
    RepairCopy m_copy;
};

} // namespace bank
