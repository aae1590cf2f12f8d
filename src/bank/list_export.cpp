/*
 * Saves the error list of a checked bank as a text file and returns the message to show with the
 * path written. When the session gives a reason why there is nothing to save, that reason comes
 * back with an empty path, before any file is written.
 */
#include "list_export.h"

#include "messages.h"
#include "names.h"
#include "text_file.h"

namespace bank {

Outcome saveErrorList(const std::string &bankPath, const RepairSession &session,
                      std::string_view listText, std::string_view outputFolder,
                      std::span<const FileIdentity> banks)
{
    if (std::optional<std::string> why = session.whyNothingToSave())
        return {std::move(*why), {}};
    const std::string listName = errorListFileName(bankPath);
    const std::string output = outputPath(bankPath, outputFolder, listName);
    // An empty `banks` means this bank's own identity is the only one handed to the writer.
    const bool keptPrivate =
        saveTextFile(output, listText,
                     banks.empty() ? identitiesOf(std::span(&bankPath, 1))
                                   : std::vector<FileIdentity>(banks.begin(), banks.end()),
                     readAccessOf(bankPath));
    return {session.listSavedMessage(outputFolder.empty() ? listName : output) +
                (keptPrivate ? keptPrivateNote() : std::string()),
            output};
}

} // namespace bank
