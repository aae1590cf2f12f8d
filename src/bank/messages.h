#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every text the program shows: what it tells the user after a command, the same in the window,
// on the command line and in the page, the controls' captions, the failures' texts and the
// command line's own lines. `name` is the bank's file name, `listName` the error list's file name,
// as the caller shows file names. Lines are separated by CR LF, as in the window's message boxes.
namespace bank {

// The captions of the controls, the same in the windows and the page (which takes them from
// the core as it is built).
inline constexpr std::string_view LoadBankCaption = "Load bank file";
inline constexpr std::string_view RepairCaption = "Repair sound bank and save";
inline constexpr std::string_view SaveListCaption = "Save errors info to file";
inline constexpr std::string_view OtherBankCaption = "Choose other bank";
inline constexpr std::string_view ExitCaption = "Exit";
// What stands before the bank's name, and what the error list is called to a screen reader.
inline constexpr std::string_view BankNameCaption = "Bank name:";
inline constexpr std::string_view ErrorListCaption = "Error list";

// The repair command found no error byte.
std::string noErrorsMessage(std::string_view name);
// `text` in double quotes, as every message quotes a name.
std::string quoted(std::string_view text);

// The line that follows the repair command's message for a file that is not as long as a whole
// bank (ImageSize bytes): "The file is only {size} bytes long; a whole bank has 29,441." for a
// shorter one, "The file is {size} bytes long; a whole bank has 29,441." for a longer one.
std::string bankSizeNote(std::uint64_t size);

// The repair command's first line where error bytes were found.
std::string errorsFoundMessage(std::string_view name, int errorCount);
// The repair command wrote the repaired copy, named `savedAs` ("corr-{name}" beside the bank,
// the command line's path when it writes elsewhere).
std::string repairedMessage(std::string_view name, int errorCount, std::string_view savedAs);
// The export had nothing to save: the last scan of the bank found no error byte.
std::string nothingToSaveMessage(std::string_view name);
// The export had nothing to save: the list does not come from a completed scan of the bank.
std::string notCheckedMessage(std::string_view name);
// Why the export of the list of the bank named `name` saves nothing: the list does not come
// from a completed scan of the bank (`checkedErrorCount` is empty), or that scan found no error
// byte. Nothing when there is something to save.
std::optional<std::string> whyNothingToSave(std::string_view name,
                                            std::optional<int> checkedErrorCount);
// The export saved the error list.
std::string listSavedMessage(std::string_view listName);

// A failure about one of a bank's outputs, `output` as the caller shows it: "cannot write
// \"{output}\": {failure}." (the full stop added as the error box adds it). The command line puts
// it after the bank's path; a list of many banks puts it in the bank's row.
std::string cannotWriteText(std::string_view output, std::string_view failure);

// Why an output of a run over many banks is refused: an earlier bank of the run was saved
// under that name, or under the same name in other letter case (which the disks of Windows and
// macOS take for one name).
std::string takenByAnotherBankReason();
std::string takenInOtherCaseReason();
// The same, under that name with its accented letters written another way (the other Unicode
// form, composed or decomposed), which macOS takes for the same name.
std::string takenInOtherFormReason();

// What a run over many banks says of each file in its row, and of the whole run in its totals
// (the page's; the command line says the same on its lines). Names and failures come as the
// front end shows them.
std::string skippedRow(); // "skipped: not a .d10 bank file"
// Why a file is no bank for a run: "not a .d10 bank file".
std::string notABankReason();
std::string writtenRow(const std::vector<std::string> &outputs,
                       bool inArchive);          // "in the archive as \"a\" and \"b\""
std::string notWrittenRow(std::string_view why); // "not written: {why}"
std::string notStartedRow();                     // "not started: cancelled"
std::string cancelledReason();                   // "cancelled", why a row wrote nothing
// A repair cancelled while its copy was being made.
std::string copyCancelledText(); // "Cancelled: no repaired copy was made."
// What the page says at the end of a run of many banks, of where their outputs went.
std::string noFilesText();             // the browser handed over no file
std::string noBankText(int fileCount); // none of the files is a bank
std::string runCancelledText(bool inArchive);
std::string nothingToArchiveText();
std::string archiveHandedOverText();
std::string archiveSavedAsText(std::string_view shownName);
std::string writtenInPlaceText();
std::string nothingInPlaceText();
// The archive could not be begun, or made at the end, for `failure`.
std::string archiveNotWrittenText(std::string_view failure);
std::string archiveNotSavedText(std::string_view failure);
// Why a row's outputs never reached the user: the run was cancelled, or the archive failed.
std::string notInArchiveReason();
std::string archiveFailedReason();
// What the page says of where it put a file it saves, the repaired copy of one bank or the
// archive of a run's outputs (`isArchive`), or why it could not.
std::string handedOverNote(); // the file goes to the browser's downloads as the message closes
std::string noFileChosenText(bool isArchive);
std::string notSavedText(std::string_view failure, bool isArchive);
std::string sameAsBankText(std::string_view name); // the file chosen for the copy is the bank's
// `size` bytes are more than the browser lets the page save, or than its storage has left
// (`room` bytes).
std::string tooLargeText(std::uint64_t size, bool isArchive);
std::string noRoomText(std::uint64_t size, std::uint64_t room, bool isArchive);
std::string summaryHandedOverText();
// The caption of the window's button that repairs every bank of a run, `bankCount` of them.
std::string repairAllCaption(int bankCount);
// A run's progress as it begins its next bank, at `path`, after `done` of `total`; and as a
// screen reader is told it.
std::string runProgressText(int done, int total, std::string_view path);
std::string runProgressSpoken(int done, int total);
// What was dropped on the page could not be read, for `failure`.
std::string dropNotReadText(std::string_view failure);
// A file dropped alone that is no bank, by its name.
std::string notABankText(std::string_view name);
// How many bytes, as the page says a size: in whole MiB, rounded up, or in GiB to a tenth.
std::string sizeText(std::uint64_t size);

// How the files of a run ended, counted.
struct RunCounts
{
    int banks = 0;
    int repaired = 0;
    int clean = 0;
    int failed = 0;
    int cancelled = 0;
    int notStarted = 0;
    int skipped = 0;
    int unreadableNames = 0; // files whose names the browser could not read in full
    int errorBytes = 0;
};
// "2 banks: 1 repaired, 1 without errors, 0 failed; 1 other file skipped; 3 error bytes in all."
// with the cancelled, the banks not started and the unreadable names where there are any.
std::string runTotals(const RunCounts &counts);

// Why an output was kept to its owner with mode 0600 (see the files' ReplacementFile): the
// user who would get it may not read the bank, or whether they may could not be checked.
enum class KeptPrivate { No, ReaderMayNotRead, NotChecked };

// What follows the message of an output kept private, for why it was.
std::string keptPrivateNote(KeptPrivate why = KeptPrivate::ReaderMayNotRead);

// A message with each CR LF turned into a plain line break, as a terminal or a label shows it.
std::string withPlainLineBreaks(std::string_view message);

// The failures' texts.

// The failures of the stream-style file operations: "Cannot {action} file \"{path}\". {reason}",
// with `path` in absolute form and the system's description of `error`. `action` is "open" or
// "read" for the bank, "create" for an output file, which the failure then names.
// The text of such a failure, for a `reason` given in words (a browser's, say).
std::string streamFailureText(std::string_view action, std::string_view shownPath,
                              std::string_view reason);

// Why a read that delivered fewer bytes than the bank held when it was chosen failed.
std::string shortReadReason();
// Why a bank read in full is not copied: it was written to while it was read (the page tells by
// reading its first and last bytes again; the files by the bank's size and times as well).
std::string changedWhileReadReason();

// The text of an input/output error code: "File not found", ..., "I/O error {code}".
std::string inOutErrorText(int code);

// A failure's text as the error box shows it: with a full stop added when its last character's
// code is above that of the full stop (so not after '.', '!', '"', a blank and the like).
std::string withFullStop(std::string text);

// The system's description of an error, without trailing blanks, control characters and full stops.
std::string systemErrorReason(int error);
// Why a folder that the command line walks was left out: "cannot read this folder: {reason}".
std::string folderNotReadText(int error);

// The command line's own lines.

// Its name, before each of its failure lines, as GNU tools do.
inline constexpr std::string_view CommandLineName = "brindle-fixer-cli";
// The summary line of a checked bank: "{bank}: no errors", "1 error", "{n} errors".
std::string checkSummary(std::string_view bankPath, int errorCount);
// The line for a bank that failed: "brindle-fixer-cli: {bank}: {text}." or, when the failure is
// about an output file, "brindle-fixer-cli: {bank}: cannot write \"{output}\": {text}.".
std::string failureLine(std::string_view bankPath, std::string_view failureText,
                        std::string_view outputPath);
// The last word when the command line's own output could not be written.
std::string standardOutputFailure(int error);

} // namespace bank
