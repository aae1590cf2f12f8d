/*
 * Text output that takes its final name only at commit(). TextFileSink hands out one TextFile per
 * output, each owning the ReplacementFile that its pieces are written to, and turns the error
 * numbers coming back into exceptions. saveTextFile() takes the same path for a single text.
 */
#include "text_file.h"

#include "replacement_file.h"
#include <bank/failure.h>

namespace bank {

namespace {

// A text file on its way: its failures name it.
class TextFile : public OutputFile
{
public:
    TextFile(ReplacementFile file, std::string path)
        : m_file(std::move(file)), m_path(std::move(path))
    {
    }
    void write(std::span<const Piece> pieces) override
    {
        // The first piece that fails ends the loop by throwing, so commit() is not reached and the
        // new file is discarded with its owner.
        for (const Piece &piece : pieces)
            if (piece.size != 0 && m_file.write(std::span(piece.data, piece.size)) != 0)
                throw FileFailure("Stream write error", m_path);
    }
    Committed commit() override
    {
        // Syncing, closing or naming the complete file can fail too; the earlier file then stays.
        if (const int error = m_file.commit())
            throw cannotCreate(m_path, error);
        return {m_file.keptPrivate(), {}};
    }

private:
    ReplacementFile m_file;
    std::string m_path;
};

} // namespace

// The identities are copied out of the span, which owns nothing, so the sink may outlive the
// caller's list.
TextFileSink::TextFileSink(std::span<const FileIdentity> protectedFiles,
                           std::optional<ReadAccess> source)
    : m_protected(protectedFiles.begin(), protectedFiles.end()), m_source(std::move(source))
{
}

std::unique_ptr<OutputFile> TextFileSink::create(const Output &output)
{
    ReplacementFile file;
    if (const int error = ReplacementFile::create(output.path, m_protected, m_source, file))
        throw cannotCreate(output.path, error);
    return std::make_unique<TextFile>(std::move(file), output.path);
}

void TextFileSink::check(const Output &output)
{
    if (const int error = ReplacementFile::check(output.path, m_protected))
        throw cannotCreate(output.path, error);
}

KeptPrivate saveTextFile(const std::string &path, std::string_view bytes,
                         std::span<const FileIdentity> protectedFiles,
                         const std::optional<ReadAccess> &source)
{
    TextFileSink sink(protectedFiles, source);
    const std::unique_ptr<OutputFile> file = sink.create({path, path});
    // `whole` only points at the caller's bytes. An empty text gives a piece of size 0, which
    // write() skips, and commit() then puts an empty file in place.
    const Piece whole{reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()};
    file->write(std::span(&whole, 1));
    return file->commit().keptPrivate;
}

} // namespace bank
