#include "text_file.h"

#include "replacement_file.h"
#include <bank/errors.h>

namespace bank {

KeptPrivate saveTextFile(const std::string &path, std::string_view bytes,
                         std::span<const FileIdentity> protectedFiles,
                         const std::optional<ReadAccess> &source)
{
    ReplacementFile file;
    if (const int error = ReplacementFile::create(path, protectedFiles, source, file))
        throw cannotCreate(path, error);
    const auto data =
        std::span(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    if (!bytes.empty() && file.write(data) != 0)
        throw FileError("Stream write error", path);
    // Syncing, closing or naming the complete file can fail too; the earlier file then stays.
    if (const int error = file.commit())
        throw cannotCreate(path, error);
    return file.keptPrivate();
}

} // namespace bank
