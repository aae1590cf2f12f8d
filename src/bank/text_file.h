#pragma once

#include "posix_file.h"

#include <span>
#include <string>
#include <string_view>

namespace bank {

// Creates or empties the file at `path` and writes `bytes` into it in one piece, unchanged.
// `protectedFiles` are the banks, which are never overwritten, also not through a link.
// Throws FileError "Cannot create file \"{path}\". {reason}" (path in absolute form) when the
// file cannot be created, and "Stream write error" when the write stores less than all bytes
// or the close fails;
// the file is closed in both cases.
void saveTextFile(const std::string &path, std::string_view bytes,
                  std::span<const FileIdentity> protectedFiles);

} // namespace bank
