#include "text_file.h"

#include "errors.h"
#include "names.h"
#include "posix_file.h"

namespace bank {

void saveTextFile(const std::string &path, std::string_view bytes,
                  std::span<const FileIdentity> protectedFiles)
{
    PosixFile file;
    if (const int error = PosixFile::createForWriting(path, protectedFiles, file))
        throw FileError("Cannot create file \"" + absolutePath(path) + "\". " +
                        systemErrorReason(error));
    const auto data =
        std::span(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    // A close that fails may have lost what the write handed over, so it fails the save too.
    const bool written = bytes.empty() || file.writeAll(data) == 0;
    if (file.close() != 0 || !written)
        throw FileError("Stream write error");
}

} // namespace bank
