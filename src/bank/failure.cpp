#include "failure.h"
#include "messages.h"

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
    if (error == SameAsBank || error == FolderTakesNoFiles || error == FileSystemGivesMore) {
        std::string reason = systemErrorReason(error);
        reason.front() =
            static_cast<char>(std::tolower(static_cast<unsigned char>(reason.front())));
        return inOutErrorText(code) + " (" + reason + ")";
    }
    return inOutErrorText(code);
}

} // namespace

InOutError::InOutError(int error, std::string outputPath)
    : FileFailure(textOf(error), std::move(outputPath)), m_code(codeOf(error))
{
}

namespace {

std::string streamFailure(const char *action, const std::string &path, int error)
{
    return streamFailureText(action, absolutePath(path), systemErrorReason(error));
}

} // namespace

FileFailure cannotOpen(const std::string &path, int error)
{
    return FileFailure(streamFailure("open", path, error));
}

FileFailure cannotRead(const std::string &path, int error)
{
    return FileFailure(streamFailure("read", path, error));
}

FileFailure cannotCreate(const std::string &path, int error)
{
    return FileFailure(streamFailure("create", path, error), path);
}

FileFailure refusedOutput(const std::string &path, int error, bool isList)
{
    if (isList || error == ENAMETOOLONG)
        return FileFailure(streamFailureText("create", path, systemErrorReason(error)), path);
    return InOutError(error, path);
}

std::string errorBoxText(const std::exception &failure)
{
    // A failure's text is one line; whatever control it holds comes from a name.
    std::string text = visibleText(withFullStop(failure.what()));
    if (const auto *failed = dynamic_cast<const InOutError *>(&failure);
        failed && !failed->outputPath().empty())
        text.append("\r\n").append(visibleText(absolutePath(failed->outputPath())));
    return text;
}

int inOutErrorCode(int error)
{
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
    case FileSystemGivesMore:
        return 5;
    case ENOSPC:
    case EDQUOT:
        return 101;
    default:
        return 0;
    }
}

} // namespace bank
