#include "replacement_file.h"

#include "errors.h"
#include "file_operations.h"
#include "names.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace bank {

namespace {

FileIdentity identityOf(const struct stat &status)
{
    return {status.st_dev, status.st_ino};
}

bool isProtected(const struct stat &status, std::span<const FileIdentity> protectedFiles)
{
    return std::find(protectedFiles.begin(), protectedFiles.end(), identityOf(status)) !=
           protectedFiles.end();
}

// Whether `path` may be given a new file, and whether one stands there already.
int checkFinalName(const std::string &path, std::span<const FileIdentity> protectedFiles,
                   bool &exists, std::optional<mode_t> &keptMode)
{
    exists = false;
    keptMode.reset();
    struct stat status
    {
    };
    if (::lstat(path.c_str(), &status) != 0)
        return errno == ENOENT ? 0 : errno;
    exists = true;
    if (S_ISLNK(status.st_mode)) {
        // The link itself is replaced, but never when it leads to a bank.
        struct stat target
        {
        };
        if (::stat(path.c_str(), &target) == 0 && isProtected(target, protectedFiles))
            return SameAsBank;
        return 0;
    }
    if (S_ISDIR(status.st_mode))
        return EISDIR;
    if (!S_ISREG(status.st_mode))
        return NotRegularFile;
    if (isProtected(status, protectedFiles))
        return SameAsBank;
    // A file the user may not write stays refused, although a rename could replace it.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    keptMode = status.st_mode & 07777; // the new file keeps the permissions of the one it replaces
    return 0;
}

// A hidden name beside `path`: ".{name}.{six random letters}".
std::string hiddenNameFor(const std::string &path)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string suffix(6, ' ');
    for (char &letter : suffix)
        letter = Letters[random() % (sizeof Letters - 1)];
    std::string hidden(1, '.');
    hidden.append(fileNamePart(path)).append(1, '.').append(suffix);
    return joinPath(folderPart(path), hidden);
}

// Tries `attempt` with new hidden names while the name it drew was taken.
template <typename Attempt>
int underHiddenName(const std::string &path, std::string &name, Attempt attempt)
{
    for (int tries = 0; tries < 100; ++tries) {
        name = hiddenNameFor(path);
        if (attempt(name))
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// O_TMPFILE needs a file system that supports it, and giving the file a name needs /proc.
bool unnamedFilesPossible()
{
    static const bool possible = ::access("/proc/self/fd", F_OK) == 0;
    return possible;
}

bool refusedUnnamed(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

} // namespace

ReplacementFile::ReplacementFile(ReplacementFile &&other) noexcept
    : m_path(std::move(other.m_path)), m_temporaryName(std::exchange(other.m_temporaryName, {})),
      m_file(std::move(other.m_file)), m_replaces(other.m_replaces)
{
}

ReplacementFile &ReplacementFile::operator=(ReplacementFile &&other) noexcept
{
    if (this != &other) {
        discard();
        m_path = std::move(other.m_path);
        m_temporaryName = std::exchange(other.m_temporaryName, {});
        m_file = std::move(other.m_file);
        m_replaces = other.m_replaces;
    }
    return *this;
}

ReplacementFile::~ReplacementFile()
{
    discard();
}

int ReplacementFile::create(const std::string &path, std::span<const FileIdentity> protectedFiles,
                            ReplacementFile &file) noexcept
{
    ReplacementFile created;
    created.m_path = path;
    std::optional<mode_t> keptMode;
    if (const int error = checkFinalName(path, protectedFiles, created.m_replaces, keptMode))
        return error;
    const mode_t mode = keptMode.value_or(0666);

    const std::string folder = folderPart(path).empty() ? "." : folderPart(path);
    FileOperations &operations = fileOperations();
    if (unnamedFilesPossible()) {
        created.m_file =
            PosixFile(operations.open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (!created.m_file.isOpen() && !refusedUnnamed(errno))
            return errno;
    }
    if (!created.m_file.isOpen()) {
        const int error =
            underHiddenName(path, created.m_temporaryName, [&](const std::string &name) {
                created.m_file = PosixFile(operations.open(
                    name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
                return created.m_file.isOpen();
            });
        if (error != 0) {
            created.m_temporaryName.clear(); // nothing was created under it
            return error;
        }
    }
    // The umask applies at creation; a replaced file's own permissions are kept as they were.
    if (keptMode && ::fchmod(created.m_file.descriptor(), *keptMode) != 0)
        return errno;
    file = std::move(created);
    return 0;
}

int ReplacementFile::write(std::span<const unsigned char> bytes) noexcept
{
    return m_file.writeAll(bytes);
}

int ReplacementFile::write(std::span<iovec> pieces) noexcept
{
    return m_file.writeAll(pieces);
}

int ReplacementFile::commit() noexcept
{
    FileOperations &operations = fileOperations();
    auto fail = [this](int error) {
        discard();
        return error;
    };
    if (m_replaces && operations.fdatasync(m_file.descriptor()) != 0)
        return fail(errno);

    if (m_temporaryName.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(m_file.descriptor());
        auto linkAs = [&](const std::string &name) {
            return operations.linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(),
                                     AT_SYMLINK_FOLLOW) == 0;
        };
        if (!m_replaces) {
            // A new name: the link makes the complete file appear at once.
            if (linkAs(m_path)) {
                if (const int error = m_file.close()) {
                    ::unlink(m_path.c_str());
                    return error;
                }
                return 0;
            }
            if (errno != EEXIST)
                return fail(errno);
            // The name was taken meanwhile: replace that file like any earlier one.
            m_replaces = true;
            if (operations.fdatasync(m_file.descriptor()) != 0)
                return fail(errno);
        }
        if (const int error = underHiddenName(m_path, m_temporaryName, linkAs)) {
            m_temporaryName.clear();
            return fail(error);
        }
    }
    if (const int error = m_file.close())
        return fail(error);
    if (operations.rename(m_temporaryName.c_str(), m_path.c_str()) != 0)
        return fail(errno);
    m_temporaryName.clear();
    return 0;
}

void ReplacementFile::discard() noexcept
{
    m_file.close();
    if (!m_temporaryName.empty())
        ::unlink(m_temporaryName.c_str());
    m_temporaryName.clear();
}

} // namespace bank
