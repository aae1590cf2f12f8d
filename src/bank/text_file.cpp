/*
 * Writes the text through a ReplacementFile in three steps: create, write, commit. Each step
 * reports failure by a nonzero result, which is turned into a FileError here; a failed write
 * throws before commit() is reached.
 */
#include "text_file.h"

#include "errors.h"
#include "names.h"
#include "replacement_file.h"

namespace bank {

void saveTextFile(const std::string &path, std::string_view bytes,
                  std::span<const FileIdentity> protectedFiles)
{
    auto cannotCreate = [&path](int error) {
        return FileError(
            "Cannot create file \"" + absolutePath(path) + "\". " + systemErrorReason(error), path);
    };
    ReplacementFile file;
    if (const int error = ReplacementFile::create(path, protectedFiles, file))
        throw cannotCreate(error);
    const auto data =
        std::span(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    // Empty text skips the write but is still committed.
    if (!bytes.empty() && file.write(data) != 0)
        throw FileError("Stream write error", path);
    // Syncing, closing or naming the complete file can fail too; the earlier file then stays.
    if (const int error = file.commit())
        throw cannotCreate(error);
}

} // namespace bank
