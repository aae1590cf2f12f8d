#pragma once

#include <files/file_operations.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

// File operations for tests: the system's own, except that chosen calls of chosen operations
// fail with chosen errors. Reads can be cut into small pieces, unnamed files (O_TMPFILE)
// refused as by a file system that cannot make them, and write access refused as for a file
// the user may not write (root included). In place while it lives.
class FaultyFiles : public bank::FileOperations
{
public:
    enum Operation {
        Open,
        Read,
        Write,
        Fdatasync,
        Ftruncate,
        Fchmod,
        Fchown,
        SetAcl,
        GetAcl,
        Fork,
        Close,
        Fstatat,
        Faccessat,
        Linkat,
        Renameat,
        Unlinkat,
        OperationCount
    };

    FaultyFiles() : m_previous(bank::setFileOperations(this)) {}
    ~FaultyFiles() override { bank::setFileOperations(m_previous); }
    FaultyFiles(const FaultyFiles &) = delete;
    FaultyFiles &operator=(const FaultyFiles &) = delete;

    // The `call`-th call (from 0) of `operation` fails with `error`; each call adds a failure.
    void failAt(Operation operation, int call, int error)
    {
        m_failures.push_back({operation, call, error});
    }
    bool fired() const { return m_fired; }
    std::size_t readLimit = 0; // the most one read delivers; 0: no limit
    bool refuseUnnamedFiles = false;
    bool refuseWriteAccess = false; // every file looks read-only to the program
    // A file system that keeps no permissions of a file's own, as FAT: setting a list, bits or
    // an owner fails with this error (ENOSYS through FUSE, EPERM in the kernel's FAT), and every
    // plain file stands with `mountMode`, the mount's. 0: permissions are kept.
    int keepsNoPermissions = 0;
    mode_t mountMode = 0;
    // Called before each read with its number (from 0): a test changes a bank part-way there.
    std::function<void(int call)> beforeRead;
    // A folder (its canonical path) on read-only media: nothing in it is opened for writing.
    std::string readOnlyFolder;

    int openat(int folder, const char *path, int flags, mode_t mode) override
    {
        if (refuseUnnamedFiles && (flags & O_TMPFILE) == O_TMPFILE) {
            errno = EOPNOTSUPP;
            return -1;
        }
        if (!readOnlyFolder.empty() && (flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0 &&
            folderOf(folder, path) == readOnlyFolder)
            return refused(EROFS);
        return fails(Open) ? -1 : FileOperations::openat(folder, path, flags, mode);
    }
    ssize_t read(int descriptor, void *buffer, std::size_t size) override
    {
        if (beforeRead)
            beforeRead(m_calls[Read]);
        if (fails(Read))
            return -1;
        return FileOperations::read(descriptor, buffer,
                                    readLimit ? std::min(size, readLimit) : size);
    }
    ssize_t pread(int descriptor, void *buffer, std::size_t size, off_t offset) override
    {
        if (fails(Read))
            return -1;
        return FileOperations::pread(descriptor, buffer,
                                     readLimit ? std::min(size, readLimit) : size, offset);
    }
    ssize_t write(int descriptor, const void *bytes, std::size_t size) override
    {
        return fails(Write) ? -1 : FileOperations::write(descriptor, bytes, size);
    }
    ssize_t writev(int descriptor, const iovec *pieces, int count) override
    {
        return fails(Write) ? -1 : FileOperations::writev(descriptor, pieces, count);
    }
    int fdatasync(int descriptor) override
    {
        return fails(Fdatasync) ? -1 : FileOperations::fdatasync(descriptor);
    }
    int ftruncate(int descriptor, off_t length) override
    {
        return fails(Ftruncate) ? -1 : FileOperations::ftruncate(descriptor, length);
    }
    int fchmod(int descriptor, mode_t mode) override
    {
        if (keepsNoPermissions)
            return refused(keepsNoPermissions);
        return fails(Fchmod) ? -1 : FileOperations::fchmod(descriptor, mode);
    }
    int fchown(int descriptor, uid_t owner, gid_t group) override
    {
        if (keepsNoPermissions)
            return refused(keepsNoPermissions);
        return fails(Fchown) ? -1 : FileOperations::fchown(descriptor, owner, group);
    }
    int aclSetFd(int descriptor, acl_t acl) override
    {
        if (keepsNoPermissions)
            return refused(EOPNOTSUPP);
        return fails(SetAcl) ? -1 : FileOperations::aclSetFd(descriptor, acl);
    }
    acl_t aclGetFd(int descriptor) override
    {
        return fails(GetAcl) ? nullptr : FileOperations::aclGetFd(descriptor);
    }
    pid_t fork() override { return fails(Fork) ? -1 : FileOperations::fork(); }
    int close(int descriptor) override
    {
        // A close that reports an error has still released the descriptor.
        const int result = FileOperations::close(descriptor);
        return fails(Close) ? -1 : result;
    }
    int fstatat(int folder, const char *path, struct stat *status, int flags) override
    {
        if (fails(Fstatat) || FileOperations::fstatat(folder, path, status, flags) != 0)
            return -1;
        if (keepsNoPermissions && S_ISREG(status->st_mode))
            status->st_mode = (status->st_mode & ~mode_t(07777)) | mountMode;
        return 0;
    }
    int faccessat(int folder, const char *path, int mode, int flags) override
    {
        if (refuseWriteAccess && (mode & W_OK)) {
            errno = EACCES;
            return -1;
        }
        return fails(Faccessat) ? -1 : FileOperations::faccessat(folder, path, mode, flags);
    }
    int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags) override
    {
        return fails(Linkat) ? -1 : FileOperations::linkat(fromFolder, from, toFolder, to, flags);
    }
    int renameat(int fromFolder, const char *from, int toFolder, const char *to) override
    {
        return fails(Renameat) ? -1 : FileOperations::renameat(fromFolder, from, toFolder, to);
    }
    int unlinkat(int folder, const char *path, int flags) override
    {
        return fails(Unlinkat) ? -1 : FileOperations::unlinkat(folder, path, flags);
    }

private:
    // The canonical path of the folder that `path`, opened relative to `folder`, lands in.
    static std::string folderOf(int folder, const char *path)
    {
        std::string where;
        if (path[0] == '/' || folder == AT_FDCWD) {
            where = path;
        } else {
            char linked[4096];
            const std::string link = "/proc/self/fd/" + std::to_string(folder);
            const ssize_t length = ::readlink(link.c_str(), linked, sizeof linked);
            if (length <= 0)
                return {};
            where = std::string(linked, std::size_t(length)) + "/" + path;
        }
        std::error_code ignored;
        const auto canonical = std::filesystem::weakly_canonical(where, ignored);
        // O_TMPFILE names the folder itself.
        return std::filesystem::is_directory(canonical, ignored) ? canonical.string()
                                                                 : canonical.parent_path().string();
    }

    static int refused(int error)
    {
        errno = error;
        return -1;
    }

    struct Failure
    {
        Operation operation;
        int call;
        int error;
    };

    bool fails(Operation operation)
    {
        const int call = m_calls[operation]++;
        for (const Failure &failure : m_failures)
            if (failure.operation == operation && failure.call == call) {
                m_fired = true;
                errno = failure.error;
                return true;
            }
        return false;
    }

    bank::FileOperations *m_previous;
    std::array<int, OperationCount> m_calls{};
    std::vector<Failure> m_failures;
    bool m_fired = false;
};
