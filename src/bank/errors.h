#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

// The one exception type of the core. Its text is exactly what the user is shown; the window
// program adds the closing full stop in its error box.
namespace bank {

class FileError : public std::runtime_error
{
public:
    // `outputPath` names the output file the failure is about, for the command line's failure
    // line; empty when the failure concerns the bank.
    explicit FileError(const std::string &text, std::string outputPath = {})
        : std::runtime_error(text), m_outputPath(std::move(outputPath))
    {
    }
    const std::string &outputPath() const noexcept { return m_outputPath; }

private:
    std::string m_outputPath;
};

// A failure of the repair copy's file operations. It carries the numeric code of the
// input/output errors the program has always shown ("File not found", "Disk full", ...); an
// error that none of those codes describes is shown with the system's own description.
class InOutError : public FileError
{
public:
    // From the errno of a failed operation (or one of the values below).
    explicit InOutError(int error, std::string outputPath = {});
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

// Stands for "this is not a plain file" (a FIFO, socket or device) where an errno would go.
inline constexpr int NotRegularFile = -1;
// Stands for "this would overwrite the bank itself, or another bank of the same call".
inline constexpr int SameAsBank = -2;
// Stands for "the folder takes no new file", where the system says there is no such file
// (as /proc does).
inline constexpr int FolderTakesNoFiles = -3;
// Stands for "the bank's access control list could not be read", so who may read an output of
// it could not be told.
inline constexpr int AccessListUnreadable = -4;

// The failures of the stream-style file operations: "Cannot {action} file \"{path}\". {reason}",
// with `path` in absolute form and the system's description of `error`. `action` is "open" or
// "read" for the bank, "create" for an output file, which the failure then names.
// The text of such a failure, for a `reason` given in words (a browser's, say).
std::string streamFailureText(std::string_view action, std::string_view shownPath,
                              std::string_view reason);

// Why a read that delivered fewer bytes than the bank held when it was chosen failed.
std::string shortReadReason();

FileError cannotOpen(const std::string &path, int error);
FileError cannotRead(const std::string &path, int error);
FileError cannotCreate(const std::string &path, int error);

// The text of an input/output error code: "File not found", ..., "I/O error {code}".
std::string inOutErrorText(int code);

// Maps a Linux errno (or one of the values above) onto the input/output error codes:
// ENOENT 2, ENOTDIR/ENAMETOOLONG 3, EMFILE/ENFILE 4, EACCES/EPERM/EROFS/EISDIR and refused
// non-files 5, ENOSPC/EDQUOT 101. Any other errno maps onto no code: 0.
int inOutErrorCode(int error);

// A failure's text as the error box shows it: with a full stop added when its last character's
// code is above that of the full stop (so not after '.', '!', '"', a blank and the like).
std::string withFullStop(std::string text);

// A failure as the window's error box shows it: its text with a full stop (withFullStop()),
// and for a failed input/output operation on an output file, whose table text does not say
// which file ("File access denied."), that file's path in absolute form on a line of its own;
// names in both with their controls made visible (visibleText()).
std::string errorBoxText(const std::exception &failure);

// The system's description of an error, without trailing blanks, control characters and full stops.
std::string systemErrorReason(int error);

} // namespace bank
