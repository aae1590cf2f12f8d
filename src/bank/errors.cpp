/*
 * Turns an error number, either an errno or one of the negative values, into the text and code
 * that an exception carries. InOutError looks the number up in inOutErrorCode() and words the
 * code, or falls back on systemErrorReason(); the stream-style failures put action, path and
 * reason into one sentence. errorBoxText() prepares the finished text for display.
 */
#include "errors.h"

#include "names.h"
#include "text_controls.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace bank {

namespace {

// An errno that the table does not map keeps its own number as the code, but is shown with
// the system's description, so that it never reads as one of the table's texts.
int codeOf(int error)
{
    const int code = inOutErrorCode(error);
    return code != 0 ? code : error;
}

std::string textOf(int error)
{
    const int code = inOutErrorCode(error);
    if (code == 0)
        return systemErrorReason(error);
    // The program's own refusals say why, after the code's text.
    if (error == SameAsBank || error == FolderTakesNoFiles) {
        std::string reason = systemErrorReason(error);
        // Lowered because it follows in brackets: "File access denied (it is a bank, which is
        // never written over)". front() needs a non-empty reason, which both of these values have.
        reason.front() =
            static_cast<char>(std::tolower(static_cast<unsigned char>(reason.front())));
        return inOutErrorText(code) + " (" + reason + ")";
    }
    return inOutErrorText(code);
}

} // namespace

InOutError::InOutError(int error, std::string outputPath)
    : FileError(textOf(error), std::move(outputPath)), m_code(codeOf(error))
{
}

namespace {

std::string streamFailure(const char *action, const std::string &path, int error)
{
    return streamFailureText(action, absolutePath(path), systemErrorReason(error));
}

} // namespace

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

FileError cannotOpen(const std::string &path, int error)
{
    return FileError(streamFailure("open", path, error));
}

FileError cannotRead(const std::string &path, int error)
{
    return FileError(streamFailure("read", path, error));
}

FileError cannotCreate(const std::string &path, int error)
{
    // The text shows the absolute path, while outputPath() keeps the path as the caller gave it.
    return FileError(streamFailure("create", path, error), path);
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
        // Keeps the number visible for a code without a text, so 7 gives "I/O error 7".
        return "I/O error " + std::to_string(code);
    }
}

int inOutErrorCode(int error)
{
    // The negative values cannot collide with an errno, which is positive. AccessListUnreadable is
    // not listed, so it gives 0 and InOutError shows its own wording with -4 as the code.
    switch (error) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: // a folder in the way is refused as "access denied", as on the reference system
    case NotRegularFile:
    case SameAsBank:
    case FolderTakesNoFiles:
        return 5;
    case ENOSPC:
    // A used-up quota is reported as a full disk.
    case EDQUOT:
        return 101;
    default:
        return 0;
    }
}

std::string withFullStop(std::string text)
{
    // Compared as unsigned, so that a byte from 0x80 up, such as the end of a UTF-8 letter, counts
    // as above the full stop. "Disk full" gains one, but a text ending in ')' (41, below 46) does
    // not.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

std::string errorBoxText(const std::exception &failure)
{
    // A failure's text is one line; whatever control it holds comes from a name.
    std::string text = visibleText(withFullStop(failure.what()));
    // Only InOutError needs the extra line, since the text of cannotCreate() already holds the
    // path. The CR LF is added outside visibleText(), so it stays a real line break while controls
    // in the path are made visible.
    if (const auto *failed = dynamic_cast<const InOutError *>(&failure);
        failed && !failed->outputPath().empty())
        text.append("\r\n").append(visibleText(absolutePath(failed->outputPath())));
    return text;
}

std::string systemErrorReason(int error)
{
    std::string reason;
    // The program's own values are worded before strerror() is asked, as the system has no
    // description for them.
    if (error == NotRegularFile)
        reason = "Not a regular file";
    else if (error == SameAsBank)
        reason = "It is a bank, which is never written over";
    else if (error == FolderTakesNoFiles)
        reason = "The folder takes no new files";
    else if (error == AccessListUnreadable)
        reason = "The bank's access control list could not be read";
    else
        reason = std::strerror(error);
    // Strips from the end one byte at a time, so mixed endings go too: "Failed. ." becomes
    // "Failed". The unsigned byte keeps non-ASCII letters from being taken for control characters.
    while (!reason.empty()) {
        const auto last = static_cast<unsigned char>(reason.back());
        if (last > ' ' && last != '.')
            break;
        reason.pop_back();
    }
    return reason;
}

} // namespace bank
