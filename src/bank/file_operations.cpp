/*
 * Passes each operation straight to the system call of the same name, and keeps the one pointer
 * that decides which object callers get. Short counts and errors, EINTR included, reach the caller
 * as they are, with no retry here.
 */
#include "file_operations.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace bank {

int FileOperations::open(const char *path, int flags, mode_t mode)
{
    // The leading :: matters: without it the name would find this member and call itself.
    return ::open(path, flags, mode);
}

ssize_t FileOperations::read(int descriptor, void *buffer, std::size_t size)
{
    return ::read(descriptor, buffer, size);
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

int FileOperations::close(int descriptor)
{
    return ::close(descriptor);
}

int FileOperations::linkat(int fromFolder, const char *from, int toFolder, const char *to,
                           int flags)
{
    return ::linkat(fromFolder, from, toFolder, to, flags);
}

int FileOperations::rename(const char *from, const char *to)
{
    return ::rename(from, to);
}

namespace {

FileOperations *replacement = nullptr;

} // namespace

FileOperations &fileOperations()
{
    static FileOperations system;
    // Chosen anew at each call, so a reference kept from earlier does not follow a later switch.
    return replacement ? *replacement : system;
}

FileOperations *setFileOperations(FileOperations *operations)
{
    // The object is not owned and must outlive its use here. The returned pointer is null if the
    // system's were in place, so passing it back restores the former state.
    return std::exchange(replacement, operations);
}

} // namespace bank
