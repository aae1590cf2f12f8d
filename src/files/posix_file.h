#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "readers.h"

#include <sys/types.h>
#include <sys/uio.h>

// Plain POSIX file access. Each operation reports an errno value (0 for success) instead of
// throwing, so that the callers can turn it into the text their command shows. The system calls
// go through fileOperations(), but for those its comment names.
namespace bank {

// What makes a file the same file, whatever links lead to it.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const FileIdentity &) const = default;
};

// The identities of those `paths` that exist; taken once, before a batch writes anything.
std::vector<FileIdentity> identitiesOf(std::span<const std::string> paths);
// The identity of the file at `path`, links followed; nothing when there is none or it cannot
// be looked up (a plain stat(), not through fileOperations(): a failure only means that there
// is no such file to keep apart from the others).
std::optional<FileIdentity> identityOf(const std::string &path);

// A folder held open (O_PATH) so that files are named relative to it: the folder is looked up
// once, and a name never fails for the length of the path that leads to it.
class OpenFolder
{
public:
    OpenFolder() = default;
    OpenFolder(OpenFolder &&other) noexcept;
    OpenFolder &operator=(OpenFolder &&other) noexcept;
    OpenFolder(const OpenFolder &) = delete;
    OpenFolder &operator=(const OpenFolder &) = delete;
    ~OpenFolder();

    // Opens `path`, "." when it is empty.
    static int open(const std::string &path, OpenFolder &folder) noexcept;
    int descriptor() const noexcept { return m_descriptor; }

private:
    int m_descriptor = -1;
};

class PosixFile
{
public:
    PosixFile() = default;
    explicit PosixFile(int descriptor) : m_descriptor(descriptor) {}
    PosixFile(PosixFile &&other) noexcept;
    PosixFile &operator=(PosixFile &&other) noexcept;
    PosixFile(const PosixFile &) = delete;
    PosixFile &operator=(const PosixFile &) = delete;
    ~PosixFile();

    bool isOpen() const noexcept { return m_descriptor >= 0; }
    int descriptor() const noexcept { return m_descriptor; }

    // Reads until `buffer` is full or the file ends; `bytesRead` is what arrived before an error.
    int readFully(std::span<unsigned char> buffer, std::size_t &bytesRead) noexcept;
    // The same from `offset`, leaving the position where it was.
    int readFullyAt(std::uint64_t offset, std::span<unsigned char> buffer,
                    std::size_t &bytesRead) noexcept;
    // Writes all of `bytes`; a write that stores nothing more is reported as ENOSPC.
    int writeAll(std::span<const unsigned char> bytes) noexcept;
    // The same for pieces gathered from several places, with as few calls as the system
    // allows; `pieces` is used up on the way.
    int writeAll(std::span<iovec> pieces) noexcept;
    int close() noexcept;

    // Opens an existing plain file for reading. A folder, FIFO, socket or device is refused
    // (without ever blocking on it), since reading one would hang or never end. The folders on
    // its way are looked at through `reaches` where there is one (see FolderReaches).
    static int openForReading(const std::string &path, PosixFile &file,
                              FolderReaches *reaches = nullptr) noexcept;

    // The identity of the open file.
    int identity(FileIdentity &identity) const noexcept;
    // Who may read the file opened for reading, as it was when it was opened.
    const std::optional<ReadAccess> &readAccess() const noexcept { return m_access; }
    // Its size, likewise.
    std::uint64_t size() const noexcept { return m_size; }
    // Whether the file opened for reading was written to since it was opened (its size or its
    // times moved), as far as the system tells; a file that cannot be looked at counts as changed.
    bool changedSinceOpened() const noexcept;

private:
    int m_descriptor = -1;
    std::optional<FileIdentity> m_identity; // as seen when it was opened for reading
    std::optional<ReadAccess> m_access;     // likewise
    std::uint64_t m_size = 0;               // likewise
    timespec m_modified{};                  // likewise
    timespec m_changed{};                   // likewise
};

} // namespace bank
