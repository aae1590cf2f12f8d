/*
 * Wraps open folders and files so that each descriptor has one owner, and reads and writes them to
 * the end despite short transfers and interrupts. Failures come back as error numbers, with 0 for
 * success, and nothing here throws them. openForReading() records a file's identity, size and
 * times when it opens it; identity() and changedSinceOpened() later rely on that record. The free
 * functions look files up by path, for comparing them with open ones.
 */
#include "posix_file.h"

#include "file_operations.h"
#include <bank/failure.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace bank {

OpenFolder::OpenFolder(OpenFolder &&other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
{
}

OpenFolder &OpenFolder::operator=(OpenFolder &&other) noexcept
{
    if (this != &other) {
        // `old` takes the descriptor held so far and closes it at the end of this block.
        OpenFolder old(std::move(*this));
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

OpenFolder::~OpenFolder()
{
    // Nothing was written through this descriptor, so its close has nothing to report.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

int OpenFolder::open(const std::string &path, OpenFolder &folder) noexcept
{
    // O_PATH gives a descriptor that only serves as a starting point for calls such as openat(),
    // so the folder need not be readable. O_DIRECTORY makes anything but a folder fail, and an
    // empty path means the current folder.
    const int descriptor = fileOperations().openat(AT_FDCWD, path.empty() ? "." : path.c_str(),
                                                   O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    if (descriptor < 0)
        return errno;
    // Closes what `folder` held before. A failed open has returned by now and left it as it was.
    folder = OpenFolder();
    folder.m_descriptor = descriptor;
    return 0;
}

// The file moved from is left closed, with size 0 and no identity, so its destructor closes
// nothing.
PosixFile::PosixFile(PosixFile &&other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)),
      m_identity(std::exchange(other.m_identity, std::nullopt)),
      m_access(std::exchange(other.m_access, std::nullopt)), m_size(std::exchange(other.m_size, 0)),
      m_modified(other.m_modified), m_changed(other.m_changed)
{
}

PosixFile &PosixFile::operator=(PosixFile &&other) noexcept
{
    if (this != &other) {
        // The result of this close is lost, as in the destructor; code that must know whether its
        // writes arrived calls close() itself first.
        close();
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_identity = std::exchange(other.m_identity, std::nullopt);
        m_access = std::exchange(other.m_access, std::nullopt);
        m_size = std::exchange(other.m_size, 0);
        m_modified = other.m_modified;
        m_changed = other.m_changed;
    }
    return *this;
}

PosixFile::~PosixFile()
{
    close();
}

// The end of the file is no error: with a buffer of 100 and a file of 60 bytes it returns 0 and
// sets `bytesRead` to 60. After a failure, `bytesRead` still tells how much arrived.
int PosixFile::readFully(std::span<unsigned char> buffer, std::size_t &bytesRead) noexcept
{
    bytesRead = 0;
    while (bytesRead < buffer.size()) {
        const ssize_t got = fileOperations().read(m_descriptor, buffer.data() + bytesRead,
                                                  buffer.size() - bytesRead);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytesRead += static_cast<std::size_t>(got);
    }
    return 0;
}

int PosixFile::writeAll(std::span<const unsigned char> bytes) noexcept
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put =
            fileOperations().write(m_descriptor, bytes.data() + written, bytes.size() - written);
        // Nothing written and no error would repeat forever, so it is reported as a full disk.
        if (put == 0)
            return ENOSPC;
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        written += static_cast<std::size_t>(put);
    }
    return 0;
}

// Uses up the caller's pieces: their pointers and lengths are moved on as bytes are written, so
// the array cannot be written a second time.
int PosixFile::writeAll(std::span<iovec> pieces) noexcept
{
    std::size_t first = 0;
    // Each call has to start at a piece with bytes in it; otherwise a group of empty pieces would
    // write 0 bytes and be taken for a full disk.
    auto skipEmpty = [&] {
        while (first < pieces.size() && pieces[first].iov_len == 0)
            ++first;
    };
    for (skipEmpty(); first < pieces.size(); skipEmpty()) {
        // writev() refuses more than IOV_MAX pieces in one call; the rest follow in later turns.
        const int count = static_cast<int>(std::min<std::size_t>(pieces.size() - first, IOV_MAX));
        ssize_t put = fileOperations().writev(m_descriptor, &pieces[first], count);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (put == 0)
            return ENOSPC;
        // Past the pieces written whole, and into the one written in part.
        while (put > 0) {
            iovec &piece = pieces[first];
            // With pieces of 4, 0 and 10 bytes and 9 written, the first turn takes 4, the second
            // passes the empty piece, and the third takes 5, leaving the last piece with its final
            // 5 bytes.
            const std::size_t taken = std::min(piece.iov_len, static_cast<std::size_t>(put));
            piece.iov_base = static_cast<char *>(piece.iov_base) + taken;
            piece.iov_len -= taken;
            put -= static_cast<ssize_t>(taken);
            if (piece.iov_len == 0)
                ++first;
        }
    }
    return 0;
}

int PosixFile::close() noexcept
{
    if (m_descriptor < 0)
        return 0;
    // The descriptor is given up before the call, so a second close() returns 0 and cannot hit a
    // file that has since been given the same number. For that reason EINTR is not retried either:
    // Linux has already released the descriptor by then.
    const int result = fileOperations().close(std::exchange(m_descriptor, -1));
    return result == 0 || errno == EINTR ? 0 : errno;
}

namespace {

// O_NONBLOCK keeps the open itself from waiting for the other end of a FIFO; it is cleared
// again once the file has been seen to be a plain file. The file was opened with no other
// flag that F_SETFL changes.
int clearNonBlocking(int descriptor)
{
    return ::fcntl(descriptor, F_SETFL, 0) == 0 ? 0 : errno;
}

} // namespace

int PosixFile::openForReading(const std::string &path, PosixFile &file,
                              FolderReaches *reaches) noexcept
{
    // Held in a local file so that each early return closes it, and `file` changes only when all
    // has succeeded. O_NOCTTY keeps a terminal named by mistake from becoming the controlling one.
    PosixFile opened(fileOperations().openat(AT_FDCWD, path.c_str(),
                                             O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0));
    if (!opened.isOpen())
        return errno;
    struct stat status
    {
    };
    // Asks the open descriptor, not the path, so what is judged here is the very file that will be
    // read, even if the name is given to another meanwhile.
    if (::fstat(opened.m_descriptor, &status) != 0)
        return errno;
    if (S_ISDIR(status.st_mode))
        return EISDIR;
    if (!S_ISREG(status.st_mode))
        return NotRegularFile;
    if (const int error = clearNonBlocking(opened.m_descriptor))
        return error;
    opened.m_identity = FileIdentity{status.st_dev, status.st_ino};
    opened.m_access = readAccessOf(opened.m_descriptor, status, path, reaches);
    // Size and times come from the same fstat() and form the state that changedSinceOpened()
    // compares with.
    opened.m_size = static_cast<std::uint64_t>(status.st_size);
    opened.m_modified = status.st_mtim;
    opened.m_changed = status.st_ctim;
    file = std::move(opened);
    return 0;
}

namespace {

bool sameTime(const timespec &one, const timespec &other)
{
    return one.tv_sec == other.tv_sec && one.tv_nsec == other.tv_nsec;
}

} // namespace

bool PosixFile::changedSinceOpened() const noexcept
{
    struct stat status
    {
    };
    // A file that can no longer be looked at counts as changed.
    if (::fstat(m_descriptor, &status) != 0)
        return true;
    // The change time is compared as well because a program can set the modification time back,
    // but doing so moves the change time.
    return static_cast<std::uint64_t>(status.st_size) != m_size ||
           !sameTime(status.st_mtim, m_modified) || !sameTime(status.st_ctim, m_changed);
}

// Reads at a given place without moving the file's own position, so it does not disturb
// readFully(). From offset 900 of a 1000-byte file, a buffer of 256 gets 100 bytes and the result
// is 0.
int PosixFile::readFullyAt(std::uint64_t offset, std::span<unsigned char> buffer,
                           std::size_t &bytesRead) noexcept
{
    bytesRead = 0;
    while (bytesRead < buffer.size()) {
        const ssize_t count = fileOperations().pread(m_descriptor, buffer.data() + bytesRead,
                                                     buffer.size() - bytesRead,
                                                     static_cast<off_t>(offset + bytesRead));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (count == 0)
            break;
        bytesRead += static_cast<std::size_t>(count);
    }
    return 0;
}

std::optional<FileIdentity> identityOf(const std::string &path)
{
    struct stat status
    {
    };
    // stat() follows links, so a link to a bank has the bank's identity.
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

// Paths that cannot be looked up are left out, so the result may be shorter than `paths` and its
// positions need not match.
std::vector<FileIdentity> identitiesOf(std::span<const std::string> paths)
{
    std::vector<FileIdentity> identities;
    for (const std::string &path : paths)
        if (const std::optional<FileIdentity> identity = identityOf(path))
            identities.push_back(*identity);
    return identities;
}

int PosixFile::identity(FileIdentity &identity) const noexcept
{
    // The identity recorded at opening saves a call; a file without one is asked now, and
    // `identity` stays as it was if that fails.
    if (m_identity) {
        identity = *m_identity;
        return 0;
    }
    struct stat status
    {
    };
    if (::fstat(m_descriptor, &status) != 0)
        return errno;
    identity = {status.st_dev, status.st_ino};
    return 0;
}

} // namespace bank
