#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>

#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace bank {

// Who may read a bank, as the file that its path leads to (every link followed) was when the
// program opened it: its owner, group and permission bits, its access control list, the
// absolute path by which another user would reach it, and whether its group and everybody else
// can reach it at all.
struct ReadAccess
{
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    // Nothing where the file system keeps none.
    std::shared_ptr<std::remove_pointer_t<acl_t>> acl;
    // The list could not be read (an error other than "this file system keeps none"): nothing
    // may then be said of who may read the bank, and no output is made of it.
    int aclError = 0;
    std::string path;
    // Every folder on the way to the bank (its real path, the one every other path leads to)
    // lets the bank's group, and everybody else, search it. Where the program cannot tell (a
    // folder it cannot look at), they cannot.
    bool groupReaches = true;
    bool othersReach = true;
};

// What the folders on the way to the banks of one folder let their group and everybody else do,
// kept by whoever reads many banks (a run) so that each folder is walked once: a bank's folder,
// named again, is looked at once more, and walked again only where it is no longer the same
// folder (its device and inode), or the bank is reached through a link.
class FolderReaches
{
public:
    // Sets `access.groupReaches` and `access.othersReach` for the bank at `access.path`
    // (absolute), opened as `status` describes.
    void narrow(ReadAccess &access, const struct stat &status);

private:
    struct Known
    {
        dev_t device = 0;
        ino_t inode = 0;
        gid_t group = 0;
        bool groupReaches = false;
        bool othersReach = false;
    };
    std::unordered_map<std::string, Known> m_known; // by the folder's path as named
};

// The read access of the bank open as `descriptor`, described by `status`, named `path`; the
// folders on its way are looked at through `reaches` where there is one.
ReadAccess readAccessOf(int descriptor, const struct stat &status, const std::string &path,
                        FolderReaches *reaches = nullptr);

// The most that an output of the bank may let its owner, its group and others do, as permission
// bits: the bank's bits as its access list narrows them (its owner's entry, its owning group's
// entry within the mask, its others' entry) or its bits alone where it has no list, and nothing
// for those who cannot reach the bank.
mode_t effectiveBits(const ReadAccess &access);

// The permissions of an access list's entry as the three bits rwx, as a class of the mode bits
// holds them.
mode_t permissionBits(acl_permset_t permissions);

// Whether the named users and groups of the bank's access list may keep their entries in an
// output's: only where they reach the bank as everybody else does, since the program cannot
// tell which folder on the way lets which of them through.
bool namedEntriesReach(const ReadAccess &access);

// Whether a user may read a bank: yes, no, or it could not be checked.
enum class ReadVerdict { May, MayNot, NotChecked };

// Whether `reader`, who would get an output of the bank, may read the bank. `readerGroup` is
// the group the output would have, which stands for the reader's own where the system lists no
// user of that number. Where this process may take any user's identity (run as root) the
// kernel answers: a short-lived child takes the reader's identity and groups and opens the
// bank's path for reading, which weighs the owner, the group, the permission bits, the access
// control list and every folder on the path alike. Elsewhere the permission bits answer: as
// the owner, as a member of the group, or as anybody. A check that could not be made (no child
// could be started) is not taken for an answer.
ReadVerdict mayRead(uid_t reader, gid_t readerGroup, const ReadAccess &access);

} // namespace bank
