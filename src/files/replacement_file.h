#pragma once

#include "posix_file.h"
#include "readers.h"
#include <bank/messages.h>
#include <bank/repair_copy.h>

#include <span>
#include <string>
#include <vector>

#include <sys/uio.h>

namespace bank {

// A new file that takes the place of `path` only once it is complete. It is written in the
// same folder as an unnamed file (O_TMPFILE), or where the file system cannot do that under a
// hidden temporary name, and commit() gives it the final name: by a link for a new name, by a
// rename over an earlier file (from a hidden name, which an unnamed file is first linked to).
// Until then, and after any failure or an interruption, the earlier file of that name is as it
// was. A failure leaves nothing else behind; an interruption leaves at most the hidden file.
//
// Every name is taken relative to the folder, which is opened once: so an output never fails
// for the length of the path that leads to it, and the hidden name is shortened to fit the
// file system's limit on names.
class ReplacementFile
{
public:
    ReplacementFile() = default;
    ReplacementFile(ReplacementFile &&other) noexcept;
    ReplacementFile &operator=(ReplacementFile &&other) noexcept;
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;
    // Without commit(), the new file is thrown away.
    ~ReplacementFile();

    // Starts a new file for `path`. Refused: a name longer than the file system allows
    // (ENAMETOOLONG), a folder (EISDIR) or another kind of non-file (NotRegularFile) in that
    // place, one of `protectedFiles` there, also through a link (SameAsBank), and an existing
    // file that the user may not write (as the system says). A symbolic link in that place is
    // replaced itself; its target is never touched.
    //
    // Over an earlier file the new one takes its permissions, less the setuid, setgid and
    // sticky bits, and, where the process may give files away, its owner and group: a file of
    // the user's stays the user's, also when root repairs. A new name follows the umask.
    //
    // The new file's data comes from a bank that `source` tells who may read (nothing: it
    // could not be looked up). Whoever would get the file (the earlier file's owner, or for a
    // new name the folder's owner) must be allowed to read that bank, or be the process's own
    // user; otherwise (or where that could not be checked) the file stays the process's own and
    // private (mode 0600), and keptPrivate() says why. So root never hands a user a copy of what
    // the user could not read.
    //
    // Whatever the file's owner, it lets nobody do more than the bank does: its owner, group and
    // others get the bank's bits as its access list narrows them (nothing for whom the folders on
    // the bank's way shut out), its group nothing beyond others' where it is not the bank's
    // group; on a file system that keeps access lists it gets a list that says so, with the
    // bank's named entries where they may stand, in place of whatever a folder's default list
    // would give it. A bank whose access list could not be read gives no file at all
    // (AccessListUnreadable), and a list that cannot be set fails the file, unless the file
    // system keeps none.
    static int create(const std::string &path, std::span<const FileIdentity> protectedFiles,
                      const std::optional<ReadAccess> &source, ReplacementFile &file) noexcept;

    // What create() would refuse of `path` before it makes anything, as it refuses it: a name
    // too long, a folder or non-file in that place, one of `protectedFiles`, an existing file
    // the user may not write. Makes nothing.
    static int check(const std::string &path,
                     std::span<const FileIdentity> protectedFiles) noexcept;

    // Whether, and why, the file is kept private: see create().
    KeptPrivate keptPrivate() const noexcept { return m_keptPrivate; }

    int write(std::span<const unsigned char> bytes) noexcept;
    // The repair copy's pieces, with as few gathering writes as the system allows.
    int write(std::span<const Piece> pieces) noexcept;

    // Puts the complete file in place. Over an earlier file its data is synced first, so that
    // a crash never leaves an empty file where a good one stood.
    int commit() noexcept;

private:
    void discard() noexcept;
    // Removes `name`, which this file was written under, from the folder; where the removal
    // is refused (a full file system), it empties the file first and tries again.
    void removeName(const std::string &name) noexcept;
    // Tries `attempt` with new hidden names while the name it drew was taken.
    template <typename Attempt> int underHiddenName(Attempt attempt);

    OpenFolder m_folder;
    std::string m_name;          // the final name, in m_folder
    std::string m_temporaryName; // the hidden name, in m_folder, while the file has one
    std::size_t m_nameLimit =
        0; // the longest name the folder's file system takes; 0: not known yet
    PosixFile m_file;
    std::vector<iovec> m_gathered; // the pieces of the last write, as writev() takes them
    bool m_replaces = false;       // a file of the final name exists
    KeptPrivate m_keptPrivate = KeptPrivate::No;
};

} // namespace bank
