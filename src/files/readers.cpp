#include "readers.h"

#include "file_operations.h"
#include <bank/names.h>

#include <acl/libacl.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bank {

namespace {

// The groups of `user`, the first its own; where the system lists no such user, `group` alone.
std::vector<gid_t> groupsOf(uid_t user, gid_t group)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {group};
    std::vector<gid_t> groups(64);
    int count = static_cast<int>(groups.size());
    if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0)
            return {entry.pw_gid};
    }
    groups.resize(static_cast<std::size_t>(count));
    // getgrouplist() puts the user's own group among the others; it goes first.
    groups.erase(std::remove(groups.begin(), groups.end(), entry.pw_gid), groups.end());
    groups.insert(groups.begin(), entry.pw_gid);
    return groups;
}

// Asks the kernel whether `user` with `groups` (and no other) may open `path` for reading: a
// child takes that identity and tries. The child calls nothing but system calls, as is safe
// after fork() in a program with threads. A child that cannot be started, or cannot take the
// identity, answers nothing.
ReadVerdict kernelLetsRead(uid_t user, const std::vector<gid_t> &groups, const std::string &path)
{
    const pid_t child = fileOperations().fork();
    if (child < 0)
        return ReadVerdict::NotChecked;
    if (child == 0) {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(groups.front()) != 0 ||
            ::setuid(user) != 0)
            ::_exit(2);
        const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        ::_exit(file >= 0 ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return ReadVerdict::NotChecked;
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return ReadVerdict::NotChecked;
    return WEXITSTATUS(status) == 0 ? ReadVerdict::May : ReadVerdict::MayNot;
}

ReadVerdict bitsLetRead(uid_t reader, gid_t readerGroup, const ReadAccess &access)
{
    if (reader == 0)
        return ReadVerdict::May;
    const mode_t bits = effectiveBits(access);
    auto verdict = [](bool may) {
        return may ? ReadVerdict::May : ReadVerdict::MayNot;
    };
    if (reader == access.owner)
        return verdict((bits & S_IRUSR) != 0);
    const std::vector<gid_t> groups = groupsOf(reader, readerGroup);
    if (std::find(groups.begin(), groups.end(), access.group) != groups.end())
        return verdict((bits & S_IRGRP) != 0);
    return verdict((bits & S_IROTH) != 0);
}

// Whether the folders on the way to `path` (an absolute path), each looked at as it is, let
// the bank's group and everybody else search them.
void narrowByFolders(const std::string &path, ReadAccess &access)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        struct stat folder
        {
        };
        if (::stat(path.substr(0, slash).c_str(), &folder) != 0) {
            access.groupReaches = access.othersReach = false;
            return;
        }
        access.othersReach = access.othersReach && (folder.st_mode & S_IXOTH) != 0;
        // A member of the bank's group searches a folder of another group as one of its group
        // or as anybody, whichever they are: both must let them.
        const mode_t groupNeeds = folder.st_gid == access.group ? S_IXGRP : S_IXGRP | S_IXOTH;
        access.groupReaches = access.groupReaches && (folder.st_mode & groupNeeds) == groupNeeds;
    }
}

// The permissions of the entry of `tag` in `acl`, as the three bits rwx; `fallback` where it
// has none.
mode_t entryBits(acl_t acl, acl_tag_t tag, mode_t fallback)
{
    acl_entry_t entry = nullptr;
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t entryTag = ACL_UNDEFINED_TAG;
        if (::acl_get_tag_type(entry, &entryTag) != 0 || entryTag != tag)
            continue;
        acl_permset_t permissions = nullptr;
        if (::acl_get_permset(entry, &permissions) != 0)
            return 0;
        return permissionBits(permissions);
    }
    return fallback;
}

// Others reach the bank through the folders of its real path, whatever links led here.
void narrowByRealPath(ReadAccess &access)
{
    if (char *real = ::realpath(access.path.c_str(), nullptr)) {
        narrowByFolders(real, access);
        std::free(real);
    } else {
        access.groupReaches = access.othersReach = false;
    }
}

} // namespace

void FolderReaches::narrow(ReadAccess &access, const struct stat &status)
{
    const std::size_t slash = access.path.rfind('/');
    const std::string folder = slash == 0 ? std::string("/") : access.path.substr(0, slash);
    struct stat named
    {
    };
    struct stat folderStatus
    {
    };
    // The bank as named, no link, is the file opened, in the folder as named now.
    const bool plain = ::lstat(access.path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
                       named.st_dev == status.st_dev && named.st_ino == status.st_ino &&
                       ::stat(folder.c_str(), &folderStatus) == 0;
    if (plain) {
        const auto known = m_known.find(folder);
        if (known != m_known.end() && known->second.device == folderStatus.st_dev &&
            known->second.inode == folderStatus.st_ino && known->second.group == access.group) {
            access.groupReaches = access.groupReaches && known->second.groupReaches;
            access.othersReach = access.othersReach && known->second.othersReach;
            return;
        }
    }
    ReadAccess walked;
    walked.path = access.path;
    walked.group = access.group;
    narrowByRealPath(walked);
    access.groupReaches = access.groupReaches && walked.groupReaches;
    access.othersReach = access.othersReach && walked.othersReach;
    if (plain)
        m_known[folder] = {folderStatus.st_dev, folderStatus.st_ino, access.group,
                           walked.groupReaches, walked.othersReach};
}

ReadAccess readAccessOf(int descriptor, const struct stat &status, const std::string &path,
                        FolderReaches *reaches)
{
    ReadAccess access;
    access.owner = status.st_uid;
    access.group = status.st_gid;
    access.mode = status.st_mode;
    access.path = absolutePath(path);
    errno = 0;
    if (const acl_t acl = fileOperations().aclGetFd(descriptor))
        access.acl.reset(acl, [](acl_t held) { ::acl_free(held); });
    else if (errno != EOPNOTSUPP)
        access.aclError = errno != 0 ? errno : EIO;
    if (reaches)
        reaches->narrow(access, status);
    else
        narrowByRealPath(access);
    return access;
}

mode_t permissionBits(acl_permset_t permissions)
{
    static_assert(ACL_READ == S_IROTH && ACL_WRITE == S_IWOTH && ACL_EXECUTE == S_IXOTH);
    mode_t bits = 0;
    for (const acl_perm_t permission : {ACL_READ, ACL_WRITE, ACL_EXECUTE})
        if (::acl_get_perm(permissions, permission) == 1)
            bits |= mode_t(permission);
    return bits;
}

mode_t effectiveBits(const ReadAccess &access)
{
    mode_t owner = (access.mode >> 6) & 7;
    mode_t group = (access.mode >> 3) & 7;
    mode_t others = access.mode & 7;
    if (const acl_t acl = access.acl.get()) {
        owner = entryBits(acl, ACL_USER_OBJ, owner);
        // The mode's group bits are the mask where the list has named entries; the owning
        // group gets its own entry, within the mask.
        group = entryBits(acl, ACL_GROUP_OBJ, group) & entryBits(acl, ACL_MASK, 7);
        others = entryBits(acl, ACL_OTHER, others);
    }
    if (!access.groupReaches)
        group = 0;
    if (!access.othersReach)
        others = 0;
    return (owner << 6) | (group << 3) | others;
}

bool namedEntriesReach(const ReadAccess &access)
{
    return access.othersReach && access.groupReaches;
}

ReadVerdict mayRead(uid_t reader, gid_t readerGroup, const ReadAccess &access)
{
    if (::geteuid() == 0)
        return kernelLetsRead(reader, groupsOf(reader, readerGroup), access.path);
    return bitsLetRead(reader, readerGroup, access);
}

} // namespace bank
