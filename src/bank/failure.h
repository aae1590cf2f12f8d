#pragma once

#include "error_codes.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

// What went wrong with a file: the core's one exception type and the failures of the file
// operations. Its text is exactly what the user is shown (worded in messages.h); the window
// program adds the closing full stop in its error box.
namespace bank {

class FileFailure : public std::runtime_error
{
public:
    // `outputPath` names the output file the failure is about, for the command line's failure
    // line; empty when the failure concerns the bank.
    explicit FileFailure(const std::string &text, std::string outputPath = {})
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
class InOutError : public FileFailure
{
public:
    // From the errno of a failed operation (or one of the values below).
    explicit InOutError(int error, std::string outputPath = {});
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

// The failures of opening and reading the bank and of creating an output, worded by
// streamFailureText() with the system's description of `error`; the last names its output.
FileFailure cannotOpen(const std::string &path, int error);
FileFailure cannotRead(const std::string &path, int error);
FileFailure cannotCreate(const std::string &path, int error);
// An output refused before anything of it was made, worded as its sink refuses it: the list as a
// text file that cannot be created, the copy by its input/output error, but a name too long as
// the list's, which names it ("Invalid filename" would not); `path` as the run names it.
FileFailure refusedOutput(const std::string &path, int error, bool isList);

// A failure as the window's error box shows it: its text with a full stop (withFullStop()),
// and for a failed input/output operation on an output file, whose table text does not say
// which file ("File access denied."), that file's path in absolute form on a line of its own;
// names in both with their controls made visible (visibleText()).
std::string errorBoxText(const std::exception &failure);

// Maps a Linux errno (or one of the values above) onto the input/output error codes:
// ENOENT 2, ENOTDIR/ENAMETOOLONG 3, EMFILE/ENFILE 4, EACCES/EPERM/EROFS/EISDIR and refused
// non-files 5, ENOSPC/EDQUOT 101. Any other errno maps onto no code: 0.
int inOutErrorCode(int error);

} // namespace bank
