#include "batch.h"

#include "list_export.h"
#include <bank/error_list.h>
#include <bank/errors.h>
#include <bank/messages.h>
#include <bank/names.h>
#include <bank/scan.h>

#include <algorithm>

namespace bank {

Batch::Batch(std::span<const std::string> banks, std::string outputFolder, bool report,
             RepairSession::ShowName show)
    : m_outputFolder(std::move(outputFolder)), m_report(report), m_show(show)
{
    std::set<std::string> missing;
    for (const std::string &bankPath : banks) {
        const std::optional<FileIdentity> identity = identityOf(bankPath);
        const bool again = identity ? std::find(m_identities.begin(), m_identities.end(),
                                                *identity) != m_identities.end()
                                    : !missing.insert(absolutePath(bankPath)).second;
        if (again)
            continue;
        if (identity)
            m_identities.push_back(*identity);
        m_banks.push_back(bankPath);
    }
}

Batch::OutputKey Batch::keyOf(const std::string &outputPath)
{
    const std::string folder = folderPart(outputPath).empty() ? "." : folderPart(outputPath);
    auto known = m_folders.find(folder);
    if (known == m_folders.end())
        known = m_folders.emplace(folder, identityOf(folder)).first;
    // A folder that cannot be looked up is told apart by its spelling alone.
    const std::string name(fileNamePart(outputPath));
    return {known->second, known->second ? name : absolutePath(outputPath)};
}

void Batch::refuseWrittenNames(const std::vector<std::string> &outputs)
{
    for (const std::string &output : outputs)
        if (m_written.count(keyOf(output)))
            throw FileError(takenByAnotherBankReason(), output);
}

Outcome Batch::remember(Outcome outcome)
{
    if (!outcome.writtenPath.empty())
        m_written.insert(keyOf(outcome.writtenPath));
    return outcome;
}

Batch::Checked Batch::check(const std::string &bankPath)
{
    RepairSession session(std::string(fileNamePart(bankPath)), m_show);
    ScanResult scan = m_repair.scan(bankPath, session);
    return {std::move(scan), m_repair.bankSize(), session.shortBankNote()};
}

Batch::Repaired Batch::repair(const std::string &bankPath, const std::string &codePageName)
{
    Repaired repaired;
    try {
        RepairSession session{std::string(fileNamePart(bankPath)), m_show};
        const ScanResult scan = m_repair.scan(bankPath, session);
        repaired.errorCount = scan.errorCount();
        const Outputs outputs = outputsFor(bankPath, m_outputFolder);
        if (!scan.clean()) {
            // Checked before anything is written, so that a refused bank leaves no file at all.
            std::vector<std::string> written{outputs.repaired.path};
            if (m_report)
                written.push_back(outputs.errorList.path);
            refuseWrittenNames(written);
        }
        repaired.outcomes.push_back(
            remember(m_repair.writeRepairedCopy(session, outputs.repaired, m_identities)));
        // A clean bank has nothing to save, which its one message has said already.
        if (m_report && !scan.clean())
            repaired.outcomes.push_back(
                remember(saveErrorList(bankPath, session, errorListText(codePageName, scan),
                                       outputs.errorList, m_repair.bankAccess(), m_identities)));
    } catch (const FileError &failure) {
        repaired.failure = failure.what();
        repaired.failedOutput = failure.outputPath();
    }
    return repaired;
}

} // namespace bank
