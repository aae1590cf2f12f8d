#pragma once

#include "posix_file.h"
#include "readers.h"
#include <bank/messages.h>

#include <span>
#include <string>
#include <string_view>

namespace bank {

// Writes `bytes` unchanged as the file at `path`, replacing an earlier file of that name only
// once the new one is complete (see ReplacementFile). `protectedFiles` are the banks, which are
// never written over, also not through a link. Throws FileError "Cannot create file
// \"{path}\". {reason}" (path in absolute form) when the file cannot be created or put in
// place, and "Stream write error" when the write fails; an earlier file then stays as it was.
// `source` tells who may read the bank the text comes from (see ReplacementFile::create).
// Returns whether the file was kept private.
KeptPrivate saveTextFile(const std::string &path, std::string_view bytes,
                         std::span<const FileIdentity> protectedFiles,
                         const std::optional<ReadAccess> &source);

} // namespace bank
