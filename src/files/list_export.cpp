#include "list_export.h"

#include "text_file.h"
#include <bank/messages.h>
#include <bank/names.h>

namespace bank {

Outcome saveErrorList(const std::string &bankPath, const RepairSession &session,
                      std::string_view listText, const Output &errorList,
                      const std::optional<ReadAccess> &source, std::span<const FileIdentity> banks)
{
    if (std::optional<std::string> why = session.whyNothingToSave())
        return {std::move(*why), {}};
    const KeptPrivate keptPrivate =
        saveTextFile(errorList.path, listText,
                     banks.empty() ? identitiesOf(std::span(&bankPath, 1))
                                   : std::vector<FileIdentity>(banks.begin(), banks.end()),
                     source);
    return {session.listSavedMessage(errorList.named, keptPrivate), errorList.path};
}

} // namespace bank
