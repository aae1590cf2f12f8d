#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace bank {

// Who may read a bank, as the file that its path leads to (every link followed) was when the
// program opened it: its owner, group and permission bits, its access control list, and the
// absolute path by which another user would reach it.
struct ReadAccess
{
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    // Nothing where the file system keeps none.
    std::shared_ptr<std::remove_pointer_t<acl_t>> acl;
    std::string path;
};

// The read access of the bank open as `descriptor`, described by `status`, named `path`.
ReadAccess readAccessOf(int descriptor, const struct stat &status, const std::string &path);

// Whether `reader`, who would get an output of the bank, may read the bank. `readerGroup` is
// the group the output would have, which stands for the reader's own where the system lists no
// user of that number. Where this process may take any user's identity (run as root) the
// kernel answers: a short-lived child takes the reader's identity and groups and opens the
// bank's path for reading, which weighs the owner, the group, the permission bits, the access
// control list and every folder on the path alike. Elsewhere the permission bits answer: as
// the owner, as a member of the group, or as anybody.
bool mayRead(uid_t reader, gid_t readerGroup, const ReadAccess &access);

} // namespace bank
