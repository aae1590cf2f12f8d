#include "batch.h"

#include "error_list.h"
#include "errors.h"
#include "names.h"
#include "scan.h"
#include "workflow.h"

#include <algorithm>
#include <filesystem>

namespace bank {

namespace {

// The same file by whichever path it is named: folders resolved, links in them followed.
std::string fullPath(const std::string &path)
{
    std::error_code ignored;
    const auto resolved = std::filesystem::weakly_canonical(absolutePath(path), ignored);
    return resolved.empty() ? absolutePath(path) : resolved.string();
}

} // namespace

Batch::Batch(std::span<const std::string> banks, std::string outputFolder, bool report)
    : m_identities(identitiesOf(banks)), m_outputFolder(std::move(outputFolder)), m_report(report)
{
    std::vector<FileIdentity> seen;
    std::set<std::string> seenMissing;
    for (const std::string &bankPath : banks) {
        const std::vector<FileIdentity> identity = identitiesOf(std::span(&bankPath, 1));
        const bool again =
            identity.empty() ? !seenMissing.insert(fullPath(bankPath)).second
                             : std::find(seen.begin(), seen.end(), identity.front()) != seen.end();
        if (again)
            continue;
        seen.insert(seen.end(), identity.begin(), identity.end());
        m_banks.push_back(bankPath);
    }
}

void Batch::refuseWrittenNames(const std::vector<std::string> &outputs) const
{
    for (const std::string &output : outputs)
        if (m_written.count(fullPath(output)))
            throw FileError("Another bank in this call was saved under that name", output);
}

std::string Batch::remember(const Outcome &outcome)
{
    if (!outcome.writtenPath.empty())
        m_written.insert(fullPath(outcome.writtenPath));
    return outcome.message;
}

std::vector<std::string> Batch::repair(const std::string &bankPath, const std::string &codePageName)
{
    BankImage image{};
    const ScanResult scan = scanBank(bankPath, image);
    std::vector<std::string> messages;
    if (!scan.clean()) {
        std::vector<std::string> outputs{
            outputPath(bankPath, m_outputFolder, repairedFileName(bankPath))};
        if (m_report)
            outputs.push_back(outputPath(bankPath, m_outputFolder, errorListFileName(bankPath)));
        // Checked before anything is written, so that a refused bank leaves no file at all.
        refuseWrittenNames(outputs);
    }
    messages.push_back(
        remember(repairAfterScan(bankPath, scan.errorCount(), m_outputFolder, m_identities)));
    if (m_report)
        messages.push_back(
            remember(saveErrorList(bankPath, scan.errorCount(), errorListText(codePageName, scan),
                                   m_outputFolder, m_identities)));
    return messages;
}

} // namespace bank
