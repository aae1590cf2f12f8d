#pragma once

#include <bank/file_operations.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// File operations for tests: the system's own, except that one chosen call of one chosen
// operation fails with a chosen error. Reads can be cut into small pieces, and unnamed files
// (O_TMPFILE) refused as by a file system that cannot make them. In place while it lives.
class FaultyFiles : public bank::FileOperations
{
public:
    enum Operation { Read, Write, Fdatasync, Close, Linkat, Rename, OperationCount };

    FaultyFiles() : m_previous(bank::setFileOperations(this)) {}
    ~FaultyFiles() override { bank::setFileOperations(m_previous); }
    FaultyFiles(const FaultyFiles &) = delete;
    FaultyFiles &operator=(const FaultyFiles &) = delete;

    // The `call`-th call (from 0) of `operation` fails with `error`.
    void failAt(Operation operation, int call, int error)
    {
        m_operation = operation;
        m_call = call;
        m_error = error;
    }
    bool fired() const { return m_fired; }
    std::size_t readLimit = 0; // the most one read delivers; 0: no limit
    bool refuseUnnamedFiles = false;

    int open(const char *path, int flags, mode_t mode) override
    {
        if (refuseUnnamedFiles && (flags & O_TMPFILE) == O_TMPFILE) {
            errno = EOPNOTSUPP;
            return -1;
        }
        return FileOperations::open(path, flags, mode);
    }
    ssize_t read(int descriptor, void *buffer, std::size_t size) override
    {
        if (fails(Read))
            return -1;
        return FileOperations::read(descriptor, buffer,
                                    readLimit ? std::min(size, readLimit) : size);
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
    int close(int descriptor) override
    {
        // A close that reports an error has still released the descriptor.
        const int result = FileOperations::close(descriptor);
        return fails(Close) ? -1 : result;
    }
    int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags) override
    {
        return fails(Linkat) ? -1 : FileOperations::linkat(fromFolder, from, toFolder, to, flags);
    }
    int rename(const char *from, const char *to) override
    {
        return fails(Rename) ? -1 : FileOperations::rename(from, to);
    }

private:
    bool fails(Operation operation)
    {
        if (operation != m_operation || m_calls[operation]++ != m_call)
            return false;
        m_fired = true;
        errno = m_error;
        return true;
    }

    bank::FileOperations *m_previous;
    std::array<int, OperationCount> m_calls{};
    Operation m_operation = OperationCount;
    int m_call = -1;
    int m_error = 0;
    bool m_fired = false;
};
