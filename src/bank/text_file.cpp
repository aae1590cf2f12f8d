#include "text_file.h"

#include "bank_image.h"
#include "errors.h"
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
    if (!bytes.empty() && file.writeAll(data) != 0)
        throw FileError("Stream write error"); // `file` closes on the way out
    file.close();
}

} // namespace bank
