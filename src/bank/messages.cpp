/*
 * Turns names, counts and error codes into the finished texts, without keeping any state of its
 * own between calls. Longer texts are built from shorter ones, so a wording shared by several
 * messages is changed in one place. A failure code goes through systemErrorReason, which strips
 * the ending, and then through withFullStop, which puts one stop back; cannotWriteText and
 * failureLine add the file concerned. The reasons carry no final stop, so that they can stand
 * inside a row or a longer sentence. CR LF stays in the messages until withPlainLineBreaks takes
 * it out.
 */
#include "messages.h"

#include "error_codes.h"
#include "layout.h"
#include "names.h"
#include "text_controls.h"

#include <cerrno>
#include <cstring>

namespace bank {

std::string quoted(std::string_view text)
{
    // The text goes in unescaped: a quote character inside a name is shown as it is.
    std::string result(1, '"');
    result.append(text).push_back('"');
    return result;
}

namespace {

// `number` with its thousands grouped by commas, as people write sizes: "29,441".
std::string grouped(std::uint64_t number)
{
    std::string digits = std::to_string(number);
    // Working from the right keeps the positions still to come valid, as an insertion moves only
    // the digits after it. 1234567 becomes 1234,567 with `at` 7, then 1,234,567 with `at` 4, and
    // stops at 1. The test is above 3, not from 3, so that 441 gets no leading comma.
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, ',');
    return digits;
}

} // namespace

std::string bankSizeNote(std::uint64_t size)
{
    // A size of exactly ImageSize would get the second wording, so this is meant to be asked only
    // about files of another length.
    return (size < ImageSize ? "The file is only " : "The file is ") + grouped(size) +
           " bytes long; a whole bank has " + grouped(ImageSize) + ".";
}

std::string noErrorsMessage(std::string_view name)
{
    return "File " + quoted(name) + " has no errors.";
}

std::string errorsFoundMessage(std::string_view name, int errorCount)
{
    // "1 errors." too: the count is never put into the singular.
    return "File " + quoted(name) + " has " + std::to_string(errorCount) + " errors.";
}

std::string repairedMessage(std::string_view name, int errorCount, std::string_view savedAs)
{
    // The first line is the same text as the message for errors found, so the two cannot drift
    // apart; the count is "1 errors" here too.
    return errorsFoundMessage(name, errorCount) + "\r\nCorrected file was saved as " +
           quoted(savedAs) + " !!!";
}

std::string nothingToSaveMessage(std::string_view name)
{
    return "Nothing to save.\r\n" + noErrorsMessage(name);
}

std::string notCheckedMessage(std::string_view name)
{
    return "Nothing to save.\r\nFile " + quoted(name) + " has not been checked yet.";
}

std::optional<std::string> whyNothingToSave(std::string_view name,
                                            std::optional<int> checkedErrorCount)
{
    // An empty count and a count of zero are different answers: not checked yet, and checked
    // without errors. The empty case has to go first, because the next test reads the value.
    if (!checkedErrorCount)
        return notCheckedMessage(name);
    if (*checkedErrorCount == 0)
        return nothingToSaveMessage(name);
    return std::nullopt;
}

std::string listSavedMessage(std::string_view listName)
{
    return "Error list was saved to file " + quoted(listName) + " .";
}

std::string cannotWriteText(std::string_view output, std::string_view failure)
{
    // The failure may come with or without its own full stop: "Disk full" gets one, while a text
    // already ending in a stop is left alone.
    return "cannot write " + quoted(output) + ": " + withFullStop(std::string(failure));
}

std::string takenByAnotherBankReason()
{
    // No full stop here or in the two reasons below: cannotWriteText adds it when the reason
    // becomes part of its sentence.
    return "Another bank in this call was saved under that name";
}

std::string takenInOtherCaseReason()
{
    return "Another bank in this call was saved under that name in other letter case, which "
           "Windows and macOS take for the same name";
}

std::string takenInOtherFormReason()
{
    return "Another bank in this call was saved under that name with its accented letters "
           "written another way (another Unicode form), which macOS takes for the same name";
}

namespace {

// `count` and its noun, in the plural but for one.
std::string counted(int count, std::string_view one, std::string_view many)
{
    // Zero takes the plural as well: "0 banks", "1 bank", "2 banks".
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace

std::string notABankReason()
{
    return "not a .d10 bank file";
}

std::string skippedRow()
{
    return "skipped: " + notABankReason();
}

std::string writtenRow(const std::vector<std::string> &outputs, bool inArchive)
{
    // One output gives `beside the bank as "a"`, two are joined by "and". An empty list would
    // leave the opening words with nothing after them, so a row without outputs needs another
    // text.
    std::string row = inArchive ? "in the archive as " : "beside the bank as ";
    for (std::size_t index = 0; index < outputs.size(); ++index)
        row.append(index == 0 ? "" : " and ").append(quoted(outputs[index]));
    return row;
}

std::string notWrittenRow(std::string_view why)
{
    return "not written: " + std::string(why);
}

std::string cancelledReason()
{
    return "cancelled";
}

std::string notStartedRow()
{
    return "not started: " + cancelledReason();
}

std::string copyCancelledText()
{
    return "Cancelled: no repaired copy was made.";
}

std::string noFilesText()
{
    return "No bank was repaired: the browser handed over no file. The folder may be empty, or "
           "this browser could not read the names of the files in it; choose the banks "
           "themselves with Load several banks instead.";
}

std::string noBankText(int fileCount)
{
    // Only the middle of the sentence changes with the count; both forms end in "is" or "is not",
    // so the same closing words fit. With 3 files it reads "none of the 3 files you chose is a
    // .d10 bank file."
    return std::string("No bank was repaired: ") +
           (fileCount == 1 ? "the file you chose is not"
                           : "none of the " + std::to_string(fileCount) + " files you chose is") +
           " a .d10 bank file.";
}

std::string runCancelledText(bool inArchive)
{
    return inArchive ? "Cancelled: no archive was made."
                     : "Cancelled: the files written before stay complete; the bank being "
                       "repaired got none.";
}

std::string nothingToArchiveText()
{
    return "No archive was made: no bank needed a file written.";
}

std::string archiveHandedOverText()
{
    return "Closing this message hands the archive brindle-fixer-outputs.zip, with every file "
           "written, to your browser's downloads.";
}

std::string archiveSavedAsText(std::string_view shownName)
{
    return "The archive, with every file written, was saved as \"" + std::string(shownName) + "\".";
}

std::string handedOverNote()
{
    return "Closing this message hands it to your browser's downloads.";
}

namespace {

std::string whatIsSaved(bool isArchive)
{
    // The subject of the sentences below, which therefore have to read well after either wording.
    return isArchive ? "The archive" : "The repaired copy";
}

} // namespace

std::string noFileChosenText(bool isArchive)
{
    return whatIsSaved(isArchive) + " was not saved: no file was chosen for it.";
}

std::string notSavedText(std::string_view failure, bool isArchive)
{
    return whatIsSaved(isArchive) + " could not be saved: " + std::string(failure);
}

std::string sameAsBankText(std::string_view name)
{
    return "The repaired copy was not saved: " + quoted(name) +
           " is the bank's own name, and the bank is never replaced.";
}

std::string sizeText(std::uint64_t size)
{
    constexpr std::uint64_t MiB = 1 << 20;
    constexpr std::uint64_t GiB = 1 << 30;
    // Adding MiB - 1 before dividing rounds up, so a single byte shows as 1 MiB and zero as 0 MiB.
    // One byte short of a GiB still belongs here and shows as 1024 MiB.
    if (size < GiB)
        return std::to_string((size + MiB - 1) / MiB) + " MiB";
    // Tenths of a GiB, a half rounded up.
    const std::uint64_t tenths = (size / GiB) * 10 + ((size % GiB) * 10 + GiB / 2) / GiB;
    // For 1.5 GiB the whole part gives 10 tenths and the remainder (5 + 0.5) cut to 5, so 15
    // prints as "1.5". A remainder of 0.96 GiB gives 10 tenths and carries over by itself: 1.96
    // GiB prints as "2.0". Splitting the size first also keeps the multiplication by ten within 64
    // bits for the largest sizes.
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " GiB";
}

std::string tooLargeText(std::uint64_t size, bool isArchive)
{
    if (!isArchive)
        return "A repaired copy of " + sizeText(size) +
               " is more than this browser can save from a page, so none was made. Repair the "
               "bank with the command line program brindle-fixer-cli instead.";
    return "The archive of these banks' outputs could come to " + sizeText(size) +
           ", more than this browser can save from a page, so none was made. Choose fewer banks "
           "at a time, or repair them with the command line program brindle-fixer-cli.";
}

std::string noRoomText(std::uint64_t size, std::uint64_t room, bool isArchive)
{
    if (!isArchive)
        return "A repaired copy of " + sizeText(size) +
               " needs more room than this browser has left for the page (" + sizeText(room) +
               "), so none was made. Make room, or repair the bank with the command line "
               "program brindle-fixer-cli.";
    return "The archive of these banks' outputs could come to " + sizeText(size) +
           ", more room than this browser has left for the page (" + sizeText(room) +
           "), so none was made. Make room, choose fewer banks at a time, or repair them with "
           "the command line program brindle-fixer-cli.";
}

std::string summaryHandedOverText()
{
    return "Closing this message hands the summary, brindle-fixer-summary.txt, to your browser's "
           "downloads.";
}

std::string repairAllCaption(int bankCount)
{
    return bankCount == 1 ? "Repair the bank and save"
                          : "Repair all " + std::to_string(bankCount) + " banks and save";
}

std::string runProgressSpoken(int done, int total)
{
    // `done` counts the banks already finished, so the one beginning is the next: 0 of 5 reads
    // "Bank 1 of 5". Called with `done` equal to `total` it would read "Bank 6 of 5".
    return "Bank " + std::to_string(done + 1) + " of " + std::to_string(total);
}

std::string runProgressText(int done, int total, std::string_view path)
{
    return runProgressSpoken(done, total) + ": " + std::string(path);
}

std::string dropNotReadText(std::string_view failure)
{
    return "No bank was repaired: what was dropped could not be read (" + std::string(failure) +
           "). Choose the banks with Load several banks, or their folder with Load a folder of "
           "banks, instead.";
}

std::string notABankText(std::string_view name)
{
    return quoted(name) + " is not a bank file: only .d10 files can be loaded.";
}

std::string writtenInPlaceText()
{
    return "Every file written is in the folder you chose, beside its bank.";
}

std::string nothingInPlaceText()
{
    return "No file was written into the folder you chose: no bank needed one.";
}

std::string archiveNotWrittenText(std::string_view failure)
{
    return "The archive could not be saved: " + std::string(failure);
}

std::string archiveNotSavedText(std::string_view failure)
{
    return "No archive was saved: " + std::string(failure);
}

std::string notInArchiveReason()
{
    return "cancelled, so no archive was made";
}

std::string archiveFailedReason()
{
    return "the archive could not be saved";
}

std::string runTotals(const RunCounts &counts)
{
    // Repaired, without errors and failed are shown even when zero; cancelled and not started
    // appear only above zero. Commas join the ways a bank ended, semicolons set off the counts of
    // other things. The numbers are printed as given: nothing here checks that they add up to
    // `banks`.
    std::string totals = counted(counts.banks, "bank", "banks") + ": " +
                         std::to_string(counts.repaired) + " repaired, " +
                         std::to_string(counts.clean) + " without errors, " +
                         std::to_string(counts.failed) + " failed";
    if (counts.cancelled > 0)
        totals += ", " + std::to_string(counts.cancelled) + " cancelled";
    if (counts.notStarted > 0)
        totals += ", " + std::to_string(counts.notStarted) + " not started";
    totals += "; " + counted(counts.skipped, "other file", "other files") + " skipped";
    if (counts.unreadableNames > 0)
        totals += "; " + counted(counts.unreadableNames, "file", "files") +
                  " with a name this browser could not read in full";
    return totals + "; " + counted(counts.errorBytes, "error byte", "error bytes") + " in all.";
}

std::string keptPrivateNote(KeptPrivate why)
{
    // Each note begins with its own CR LF, so it can be appended straight to a finished message,
    // and No adds nothing at all.
    switch (why) {
    case KeptPrivate::No:
        return {};
    case KeptPrivate::ReaderMayNotRead:
        return "\r\nIt is kept private (mode 0600): the owner of the file it replaces, or of "
               "its folder, may not read the bank.";
    case KeptPrivate::NotChecked:
        return "\r\nIt is kept private (mode 0600): whether the owner of the file it replaces, "
               "or of its folder, may read the bank could not be checked.";
    }
    // Reached only by a value that is none of the enumerators; each of the cases above returns.
    return {};
}

std::string withPlainLineBreaks(std::string_view message)
{
    std::string shown;
    shown.reserve(message.size());
    // Only a CR directly before an LF is dropped; the LF is copied on the next round, and a lone
    // CR stays. At the last character compare sees just one byte, which cannot equal the pair, so
    // nothing is read past the end. "a\r\nb" comes out one byte shorter.
    for (std::size_t index = 0; index < message.size(); ++index)
        if (message.compare(index, 2, "\r\n") != 0)
            shown += message[index];
    return shown;
}

// Failures' texts.

std::string streamFailureText(std::string_view action, std::string_view shownPath,
                              std::string_view reason)
{
    return "Cannot " + std::string(action) + " file \"" + std::string(shownPath) + "\". " +
           std::string(reason);
}

std::string shortReadReason()
{
    return "The file was changed or removed after it was chosen";
}

std::string changedWhileReadReason()
{
    // Taken from the code's own text, so a bank that changed while it was read is described alike
    // whether the failure arrives as a code or in words.
    return systemErrorReason(BankChanged);
}

std::string inOutErrorText(int code)
{
    switch (code) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        // A code without words of its own keeps its number: 103 gives "I/O error 103".
        return "I/O error " + std::to_string(code);
    }
}

std::string withFullStop(std::string text)
{
    // The test is by character code: letters and digits lie above '.', while ')', '!' and '"' lie
    // below and get no stop. The cast matters where char is signed: the last byte of an accented
    // letter in UTF-8 would be negative there, and its text would go without the stop. Empty text
    // stays empty.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

std::string folderNotReadText(int error)
{
    return "cannot read this folder: " + systemErrorReason(error);
}

std::string systemErrorReason(int error)
{
    // The program's own codes are matched by name first, and only what is left goes to strerror. A
    // new code of the program needs a branch here, or it would be looked up as a system error.
    std::string reason;
    if (error == NotRegularFile)
        reason = "Not a regular file";
    else if (error == SameAsBank)
        reason = "It is a bank, which is never written over";
    else if (error == FolderTakesNoFiles)
        reason = "The folder takes no new files";
    else if (error == AccessListUnreadable)
        reason = "The bank's access control list could not be read";
    else if (error == ENAMETOOLONG) // as glibc words it; the page's C library says "Filename"
        reason = "File name too long";
    else if (error == BankChanged)
        reason = "It was changed while it was read, so no repaired copy was made";
    else if (error == FileSystemGivesMore)
        reason = "Its file system gives every file the same permissions (a FAT stick does), and "
                 "they let more users read it than may read the bank";
    else
        reason = std::strerror(error);
    // Blanks, control characters and stops are taken off in any mixture, so "Access denied. \r\n"
    // becomes "Access denied", and text made only of these ends empty. As unsigned values, UTF-8
    // bytes count as above the blank and are kept.
    while (!reason.empty()) {
        const auto last = static_cast<unsigned char>(reason.back());
        if (last > ' ' && last != '.')
            break;
        reason.pop_back();
    }
    return reason;
}

// The command line's own lines.

std::string checkSummary(std::string_view bankPath, int errorCount)
{
    // Unlike errorsFoundMessage, this line does use the singular. The local string hides the
    // helper function of the same name within this body.
    const std::string counted = errorCount == 0   ? "no errors"
                                : errorCount == 1 ? "1 error"
                                                  : std::to_string(errorCount) + " errors";
    return std::string(bankPath) + ": " + counted;
}

std::string failureLine(std::string_view bankPath, std::string_view failureText,
                        std::string_view outputPath)
{
    // Each branch ends the text with its full stop itself, cannotWriteText doing so inside, so
    // none is added below. An empty output path means that the failure is not about an output
    // file.
    const std::string what = outputPath.empty() ? withFullStop(std::string(failureText))
                                                : cannotWriteText(outputPath, failureText);
    return std::string(CommandLineName) + ": " + std::string(bankPath) + ": " + what;
}

std::string standardOutputFailure(int error)
{
    return std::string(CommandLineName) +
           ": cannot write to standard output: " + withFullStop(systemErrorReason(error));
}

} // namespace bank
