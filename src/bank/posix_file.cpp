/*
 * Owns one POSIX descriptor, with -1 standing for none, and moves whole buffers through it.
 * Failures come back as an error number, with 0 for success. Opening, reading, writing and closing
 * go through fileOperations(), while stat, fstat and fcntl are called directly. A caller receives
 * an opened file only once it was seen to be a regular one and set back to blocking.
 */
#include "posix_file.h"

#include "errors.h"
#include "file_operations.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace bank {

PosixFile::PosixFile(PosixFile &&other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
{
}

PosixFile &PosixFile::operator=(PosixFile &&other) noexcept
{
    if (this != &other) {
        close();
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

PosixFile::~PosixFile()
{
    close();
}

// A result of 0 with bytesRead below the buffer's size means the file ended; on an error bytesRead
// still counts what arrived before it.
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
        // A write that takes nothing would repeat this loop forever, so it is reported as a full
        // disk.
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

int PosixFile::close() noexcept
{
    if (m_descriptor < 0)
        return 0;
    // The member becomes -1 before the call, so a second close does nothing. EINTR counts as
    // closed: on Linux the descriptor is already released, and a retry could close another file
    // given the same number.
    const int result = fileOperations().close(std::exchange(m_descriptor, -1));
    return result == 0 || errno == EINTR ? 0 : errno;
}

namespace {

// O_NONBLOCK keeps the open itself from waiting for the other end of a FIFO; it is cleared
// again once the file has been seen to be a plain file.
int clearNonBlocking(int descriptor)
{
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) < 0)
        return errno;
    return 0;
}

} // namespace

int PosixFile::openForReading(const std::string &path, PosixFile &file) noexcept
{
    PosixFile opened(
        fileOperations().open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0));
    if (!opened.isOpen())
        return errno;
    struct stat status
    {
    };
    // The checks ask the descriptor, not the path, so they hold for the very file opened. Each
    // early return closes it through the destructor of `opened`.
    if (::fstat(opened.m_descriptor, &status) != 0)
        return errno;
    if (S_ISDIR(status.st_mode))
        return EISDIR;
    if (!S_ISREG(status.st_mode))
        return NotRegularFile;
    if (const int error = clearNonBlocking(opened.m_descriptor))
        return error;
    file = std::move(opened);
    return 0;
}

std::vector<FileIdentity> identitiesOf(std::span<const std::string> paths)
{
    std::vector<FileIdentity> identities;
    for (const std::string &path : paths) {
        struct stat status
        {
        };
        // A path that cannot be examined is left out, so the result may be shorter than `paths`
        // and does not match it by index.
        if (::stat(path.c_str(), &status) == 0)
            identities.push_back({status.st_dev, status.st_ino});
    }
    return identities;
}

int PosixFile::identity(FileIdentity &identity) const noexcept
{
    struct stat status
    {
    };
    if (::fstat(m_descriptor, &status) != 0)
        return errno;
    identity = {status.st_dev, status.st_ino};
    return 0;
}

} // namespace bank
