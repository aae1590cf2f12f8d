/*
 * Carries out what follows a scan: writing the repaired copy or saving the error list. Both
 * functions return early on a count of 0, with a message and an empty path, before an output path
 * is built. Otherwise they write first and build the success message afterwards, so an exception
 * from the write leaves no Outcome.
 */
#include "workflow.h"

#include "messages.h"
#include "names.h"
#include "repair_copy.h"
#include "text_file.h"

namespace bank {

Outcome repairAfterScan(const std::string &bankPath, int errorCount, std::string_view outputFolder,
                        std::span<const FileIdentity> otherBanks)
{
    const std::string_view name = fileNamePart(bankPath);
    if (errorCount == 0)
        return {noErrorsMessage(name), {}};
    const std::string output = outputPath(bankPath, outputFolder, repairedFileName(bankPath));
    writeRepairedCopy(bankPath, output, otherBanks);
    return {repairedMessage(name, errorCount), output};
}

Outcome saveErrorList(const std::string &bankPath, int errorCount, std::string_view listText,
                      std::string_view outputFolder, std::span<const FileIdentity> otherBanks)
{
    if (errorCount == 0)
        return {nothingToSaveMessage(fileNamePart(bankPath)), {}};
    const std::string listName = errorListFileName(bankPath);
    const std::string output = outputPath(bankPath, outputFolder, listName);
    // saveTextFile() knows nothing of the bank the list came from, so its identity joins the
    // others as a file to protect.
    std::vector<FileIdentity> banks = identitiesOf(std::span(&bankPath, 1));
    banks.insert(banks.end(), otherBanks.begin(), otherBanks.end());
    saveTextFile(output, listText, banks);
    return {listSavedMessage(listName), output};
}

} // namespace bank
