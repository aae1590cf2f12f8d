#include "readers.h"

#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <vector>

namespace bank {

namespace {

bool isInGroup(uid_t user, gid_t group)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false; // a user the system does not list belongs to no group
    if (entry.pw_gid == group)
        return true;
    std::vector<gid_t> groups(64);
    int count = static_cast<int>(groups.size());
    if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0)
            return false;
    }
    groups.resize(static_cast<std::size_t>(count));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

} // namespace

std::optional<ReadAccess> readAccessOf(const std::string &path)
{
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return ReadAccess{status.st_uid, status.st_gid, status.st_mode};
}

bool mayRead(uid_t reader, const ReadAccess &access)
{
    if (reader == 0)
        return true;
    if (reader == access.owner)
        return (access.mode & S_IRUSR) != 0;
    if (isInGroup(reader, access.group))
        return (access.mode & S_IRGRP) != 0;
    return (access.mode & S_IROTH) != 0;
}

} // namespace bank
