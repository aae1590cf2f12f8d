#pragma once

#include "bank_io.h"
#include "command.h"
#include "error_list.h"
#include "layout.h"
#include "messages.h"
#include "outcome.h"
#include "repair_copy.h"
#include "scan.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bank {

// One chosen bank, from its choice to the choice of the next: its name, the count of its last
// completed scan, and its commands: the repair (repair()), its scan alone (check()) and the
// export (exportList()), each a Command that asks for its reads and writes and ends with its
// whole result. Every front end steps them with its own files (the POSIX files for the window
// and the command line, the browser's for the page). It touches no file itself.
class RepairSession
{
public:
    // How a front end shows a file name or path in its messages: escaped for a terminal
    // (terminalText) on the command line, its controls made visible (visibleText) in the
    // windows and the page; the window for many banks also names each file by its path in the
    // folder named. Every name in every message passes through it.
    using ShowName = std::function<std::string(std::string_view)>;

    // `bankName` is the bank's file name, which its outputs are named after; `show` is the
    // front end's rule for names, which every session has.
    RepairSession(std::string bankName, ShowName show);

    const std::string &bankName() const { return m_bankName; }
    // The bank's list before its scan: its three header lines, the bank's name in the list's
    // code page (see codePageFileName()).
    std::string newList() const;
    // `name`, a file name or path, as this front end shows it.
    std::string shown(std::string_view name) const;

    // The repair command: the scan of the bank's first bytes, its error lines added to `list`
    // (the list shown, in the code page), and where it has error bytes the repaired copy of the
    // whole bank, from the very bytes scanned, written as `repaired`. A failure ends the command
    // and is part of its result. The session must outlive the command.
    std::unique_ptr<Command> repair(std::string_view list, const Output &repaired);

    // The check command: the repair command's scan alone (the command line's check, the
    // window's scan): its error lines added to `list`, the error bytes found, and the count in
    // words. Nothing is written.
    std::unique_ptr<Command> check(std::string_view list);

    // The export command: `list` (the list shown, in the code page) saved as `errorList`, where
    // the completed scan the list comes from found error bytes; otherwise the message says why
    // there is nothing to save, and nothing is asked for. Ends with the same kind of result as
    // the repair: the list, the count, the message with its note, the output written, and the
    // failure.
    std::unique_ptr<Command> exportList(std::string_view list, const Output &errorList) const;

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
    friend class RepairCommand;
    friend class ExportCommand;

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
    std::string withBankSizeNote(std::string message) const;

    std::string m_bankName;
    ShowName m_show;
    std::optional<int> ErrorCount;          // of the last completed scan
    std::optional<std::uint64_t> m_oddSize; // of a file not as long as a whole bank, likewise
    RepairCopy m_copy;
};

// The repair command of a session (and its check, the scan alone), in steps: it asks for the
// bank's bytes until the scan has the bank's first ones, and where the scan found error bytes,
// to create the copy, write it slice after slice from the bank's start, and commit it.
// A run over many banks makes more of it: copyWanted() and copySaved() are where a command
// of a run checks the copy's names first, and goes on to the list after it.
class RepairCommand : public Command
{
public:
    enum class Mode { Check, Repair };
    // `bank` is the bank's path in a run, which its reads name.
    RepairCommand(RepairSession &session, std::string_view list, Mode mode, Output repaired = {},
                  std::string bank = {});

protected:
    // The scan found error bytes: the copy is to be written. Asks to create it.
    virtual void copyWanted();
    // The copy was committed, and the result says so. Ends the command.
    virtual void copySaved();

    void onBytes(std::span<const std::uint8_t> bytes, std::optional<std::uint64_t> size) override;
    void onDone() override;
    void onCommitted(const Committed &where) override;

    RepairSession &session() { return m_session; }
    const Output &repaired() const { return m_repaired; }
    const std::string &bank() const { return m_bank; }

private:
    // The scan of `firstBytes`, the bank's first (fewer only for a shorter bank), and what
    // follows it.
    void scanned(std::span<const std::uint8_t> firstBytes, std::optional<std::uint64_t> size);

    RepairSession &m_session;
    Mode m_mode;
    Output m_repaired;
    std::string m_bank;
    std::vector<std::uint8_t> m_head;        // the first reads, where shorter than the scan wants
    std::span<const std::uint8_t> m_scanned; // the bytes read and scanned, not yet copied
    Pieces m_pieces;                         // of the write asked for
    bool m_copying = false;                  // the copy was created
    bool m_lastWrite = false;                // the write asked for is the copy's last
};

} // namespace bank
