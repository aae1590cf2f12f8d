#pragma once

#include "posix_file.h"
#include "readers.h"
#include <bank/bank_io.h>
#include <bank/messages.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bank {

// Writes `bytes` unchanged as the file at `path`, replacing an earlier file of that name only
// once the new one is complete (see ReplacementFile). `protectedFiles` are the banks, which are
// never written over, also not through a link. Throws FileFailure "Cannot create file
// \"{path}\". {reason}" (path in absolute form) when the file cannot be created or put in
// place, and "Stream write error" when the write fails; an earlier file then stays as it was.
// `source` tells who may read the bank the text comes from (see ReplacementFile::create).
// Returns whether the file was kept private.
// Where text files go, as saveTextFile() writes them: each output a replacement file, never over
// one of `protectedFiles`, readable by whom may read the bank that `source` describes.
class TextFileSink : public OutputSink
{
public:
    TextFileSink(std::span<const FileIdentity> protectedFiles, std::optional<ReadAccess> source);
    std::unique_ptr<OutputFile> create(const Output &output) override;
    void check(const Output &output) override;

private:
    std::vector<FileIdentity> m_protected;
    std::optional<ReadAccess> m_source;
};

KeptPrivate saveTextFile(const std::string &path, std::string_view bytes,
                         std::span<const FileIdentity> protectedFiles,
                         const std::optional<ReadAccess> &source);

} // namespace bank
