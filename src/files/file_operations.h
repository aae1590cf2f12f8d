#pragma once

#include <cstddef>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

// The system calls through which the program reads banks and writes its files. They go through
// this one small interface so that a test can make any of them fail at any call and check what
// the failure leaves behind. Each returns what the system call returns and sets errno likewise.
//
// Not here, and so never failed by a test, are only these calls, none of which can fail in a
// way that would change a file: fstat() of a bank the program holds open and fcntl() clearing
// O_NONBLOCK on it (PosixFile), the close of a folder opened only to name files in it
// (OpenFolder), stat() in identityOf(), whose failure only means "no such file to protect",
// stat() and realpath() of the folders on the way to a bank, whose failure only narrows who may
// read its outputs, fpathconf() for the longest name (a failure falls back to 255),
// access("/proc/self/fd"), which only chooses between unnamed and hidden files, and getcwd()
// behind absolutePath().
namespace bank {

class FileOperations
{
public:
    virtual ~FileOperations() = default;

    virtual int openat(int folder, const char *path, int flags, mode_t mode);
    virtual ssize_t read(int descriptor, void *buffer, std::size_t size);
    virtual ssize_t pread(int descriptor, void *buffer, std::size_t size, off_t offset);
    virtual ssize_t write(int descriptor, const void *bytes, std::size_t size);
    virtual ssize_t writev(int descriptor, const iovec *pieces, int count);
    virtual int fdatasync(int descriptor);
    virtual int ftruncate(int descriptor, off_t length);
    virtual int fchmod(int descriptor, mode_t mode);
    virtual int fchown(int descriptor, uid_t owner, gid_t group);
    virtual int aclSetFd(int descriptor, acl_t acl);
    // The access control list of an open file: null, with errno, where it has none to give.
    virtual acl_t aclGetFd(int descriptor);
    // The child that checks, as another user, whether that user may read a bank.
    virtual pid_t fork();
    virtual int close(int descriptor);
    virtual int fstatat(int folder, const char *path, struct stat *status, int flags);
    virtual int faccessat(int folder, const char *path, int mode, int flags);
    virtual int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags);
    virtual int renameat(int fromFolder, const char *from, int toFolder, const char *to);
    virtual int unlinkat(int folder, const char *path, int flags);
};

// The operations in use: the system's own unless a test has put others in place.
FileOperations &fileOperations();

// Puts `operations` in place; a null argument brings back the system's. Returns the old ones.
FileOperations *setFileOperations(FileOperations *operations);

} // namespace bank
