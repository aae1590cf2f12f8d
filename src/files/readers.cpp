#include "readers.h"

#include <bank/names.h>

#include <algorithm>
#include <cerrno>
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

// Asks the kernel whether `user` with `groups` may open `path` for reading: a child takes that
// identity and tries. The child calls nothing but system calls, as is safe after fork() in a
// program with threads. Anything that goes wrong counts as "may not".
bool kernelLetsRead(uid_t user, const std::vector<gid_t> &groups, const std::string &path)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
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
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool bitsLetRead(uid_t reader, gid_t readerGroup, const ReadAccess &access)
{
    if (reader == 0)
        return true;
    if (reader == access.owner)
        return (access.mode & S_IRUSR) != 0;
    const std::vector<gid_t> groups = groupsOf(reader, readerGroup);
    if (std::find(groups.begin(), groups.end(), access.group) != groups.end())
        return (access.mode & S_IRGRP) != 0;
    return (access.mode & S_IROTH) != 0;
}

} // namespace

ReadAccess readAccessOf(int descriptor, const struct stat &status, const std::string &path)
{
    ReadAccess access{status.st_uid, status.st_gid, status.st_mode, {}, absolutePath(path)};
    if (const acl_t acl = ::acl_get_fd(descriptor))
        access.acl.reset(acl, [](acl_t held) { ::acl_free(held); });
    return access;
}

bool mayRead(uid_t reader, gid_t readerGroup, const ReadAccess &access)
{
    if (::geteuid() == 0)
        return kernelLetsRead(reader, groupsOf(reader, readerGroup), access.path);
    return bitsLetRead(reader, readerGroup, access);
}

} // namespace bank
