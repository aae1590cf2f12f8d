/*
 * Saves an error list by running the session's export command through perform(), with a text file
 * sink made for this one save.
 */
#include "list_export.h"

#include "perform.h"
#include "text_file.h"
#include <bank/messages.h>
#include <bank/names.h>

namespace bank {

RepairResult saveErrorList(const std::string &bankPath, const RepairSession &session,
                           std::string_view listText, const Output &errorList,
                           const std::optional<ReadAccess> &source,
                           std::span<const FileIdentity> banks)
{
    // With no banks given, the bank's own identity is looked up now, so the list still cannot
    // replace it.
    TextFileSink sink(banks.empty() ? identitiesOf(std::span(&bankPath, 1))
                                    : std::vector<FileIdentity>(banks.begin(), banks.end()),
                      source);
    return perform(*session.exportList(listText, errorList), sink);
}

} // namespace bank
