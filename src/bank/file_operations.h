#pragma once

#include <cstddef>
#include <sys/types.h>
#include <sys/uio.h>

// The system calls through which the program reads banks and writes its files. They go through
// this one small interface so that a test can make any of them fail at any call and check what
// the failure leaves behind. Each returns what the system call returns and sets errno likewise.
namespace bank {

class FileOperations
{
public:
    virtual ~FileOperations() = default;

    virtual int open(const char *path, int flags, mode_t mode);
    virtual ssize_t read(int descriptor, void *buffer, std::size_t size);
    virtual ssize_t write(int descriptor, const void *bytes, std::size_t size);
    virtual ssize_t writev(int descriptor, const iovec *pieces, int count);
    virtual int fdatasync(int descriptor);
    virtual int close(int descriptor);
    virtual int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags);
    virtual int rename(const char *from, const char *to);
};

// The operations in use: the system's own unless a test has put others in place.
FileOperations &fileOperations();

// Puts `operations` in place; a null argument brings back the system's. Returns the old ones.
FileOperations *setFileOperations(FileOperations *operations);

} // namespace bank
