#pragma once

#include <optional>
#include <string>

#include <sys/types.h>

namespace bank {

// Who may read a bank: its owner, group and permission bits, as the file that its path leads
// to (every link followed) has them.
struct ReadAccess
{
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
};

// The read access of the file at `path`; nothing when it cannot be looked up.
std::optional<ReadAccess> readAccessOf(const std::string &path);

// Whether the user `reader` may read a file of `access` by its permission bits: as its owner,
// as a member of its group (the user's own group or one of the others the system lists for
// them), or as anybody. Root may read anything.
bool mayRead(uid_t reader, const ReadAccess &access);

} // namespace bank
