/*
 * Passes each operation straight to the system call of the same purpose, and keeps the one pointer
 * that decides which object the program's calls reach. Callers ask fileOperations() for that
 * object at each call, so a replacement takes effect from the next call on. Results and errno come
 * through untouched, and retries after EINTR or short transfers are left to the callers.
 */
#include "file_operations.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace bank {

int FileOperations::openat(int folder, const char *path, int flags, mode_t mode)
{
    // The leading :: is needed here and in the methods below that share a system call's name:
    // without it the method would find itself and recurse.
    return ::openat(folder, path, flags, mode);
}

ssize_t FileOperations::read(int descriptor, void *buffer, std::size_t size)
{
    return ::read(descriptor, buffer, size);
}

ssize_t FileOperations::pread(int descriptor, void *buffer, std::size_t size, off_t offset)
{
    return ::pread(descriptor, buffer, size, offset);
}

ssize_t FileOperations::write(int descriptor, const void *bytes, std::size_t size)
{
    return ::write(descriptor, bytes, size);
}

ssize_t FileOperations::writev(int descriptor, const iovec *pieces, int count)
{
    return ::writev(descriptor, pieces, count);
}

int FileOperations::fdatasync(int descriptor)
{
    return ::fdatasync(descriptor);
}

int FileOperations::ftruncate(int descriptor, off_t length)
{
    return ::ftruncate(descriptor, length);
}

int FileOperations::fchmod(int descriptor, mode_t mode)
{
    return ::fchmod(descriptor, mode);
}

int FileOperations::fchown(int descriptor, uid_t owner, gid_t group)
{
    return ::fchown(descriptor, owner, group);
}

int FileOperations::aclSetFd(int descriptor, acl_t acl)
{
    return ::acl_set_fd(descriptor, acl);
}

acl_t FileOperations::aclGetFd(int descriptor)
{
    // The list returned is the caller's to release with acl_free().
    return ::acl_get_fd(descriptor);
}

pid_t FileOperations::fork()
{
    return ::fork();
}

int FileOperations::close(int descriptor)
{
    return ::close(descriptor);
}

int FileOperations::fstatat(int folder, const char *path, struct stat *status, int flags)
{
    return ::fstatat(folder, path, status, flags);
}

int FileOperations::faccessat(int folder, const char *path, int mode, int flags)
{
    return ::faccessat(folder, path, mode, flags);
}

int FileOperations::linkat(int fromFolder, const char *from, int toFolder, const char *to,
                           int flags)
{
    return ::linkat(fromFolder, from, toFolder, to, flags);
}

int FileOperations::renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    return ::renameat(fromFolder, from, toFolder, to);
}

int FileOperations::unlinkat(int folder, const char *path, int flags)
{
    return ::unlinkat(folder, path, flags);
}

namespace {

// Not owned: whoever puts an object in place keeps it alive until another, or null, has taken its
// place.
FileOperations *replacement = nullptr;

} // namespace

FileOperations &fileOperations()
{
    // Built at the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static FileOperations system;
    return replacement ? *replacement : system;
}

FileOperations *setFileOperations(FileOperations *operations)
{
    // Handing back the old pointer lets a test restore what it found, null included, by passing it
    // in again.
    return std::exchange(replacement, operations);
}

} // namespace bank
