#pragma once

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
// Stands for "the output's file system sets no permissions of a file's own (FAT, say), and those
// it gives every file let more users read it than may read the bank".
inline constexpr int FileSystemGivesMore = -5;
// Stands for "the bank was written to while it was read", so its copy would be of neither
// version.
inline constexpr int BankChanged = -6;

// The failures of opening and reading the bank and of creating an output, worded by
// streamFailureText() with the system's description of `error`; the last names its output.
FileFailure cannotOpen(const std::string &path, int error);
FileFailure cannotRead(const std::string &path, int error);
FileFailure cannotCreate(const std::string &path, int error);
// An output refused before anything of it was made, worded as its sink refuses it: the list as a
// text file that cannot be created, the copy by its input/output error, but a name too long as
// the list's, which names it ("Invalid filename" would not); `path` as the run names it.
FileFailure refusedOutput(const std::string &path, int error, bool isList);

// Maps a Linux errno (or one of the values above) onto the input/output error codes:
// ENOENT 2, ENOTDIR/ENAMETOOLONG 3, EMFILE/ENFILE 4, EACCES/EPERM/EROFS/EISDIR and refused
// non-files 5, ENOSPC/EDQUOT 101. Any other errno maps onto no code: 0.
int inOutErrorCode(int error);

} // namespace bank
