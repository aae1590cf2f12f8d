#include "batch_files.h"

#include <bank/names.h>

#include <algorithm>
#include <set>

namespace bank {

BatchFiles::BatchFiles(std::span<const std::string> banks, std::string outputFolder)
    : m_outputFolder(std::move(outputFolder))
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

BatchFiles::Checked BatchFiles::check(const std::string &bankPath, RepairSession::ShowName show)
{
    // A file that is no bank is refused as a run skips it, unread.
    if (!isBankFileName(fileNamePart(bankPath)))
        throw FileFailure(skippedRow());
    RepairSession session(std::string(fileNamePart(bankPath)), show);
    ScanResult scan = m_repair.scan(bankPath, session);
    return {std::move(scan), m_repair.bankSize(), session.bankSizeNote()};
}

Outputs BatchFiles::outputsOf(const std::string &bankPath)
{
    return outputsFor(bankPath, m_outputFolder);
}

std::string BatchFiles::outputPath(const std::string &bankPath, const std::string &name)
{
    return bank::outputPath(bankPath, m_outputFolder, name);
}

BankSource &BatchFiles::source(const std::string &bankPath)
{
    return m_repair.read(bankPath, m_identities);
}

OutputSink &BatchFiles::listSink()
{
    return m_lists.emplace(m_identities, m_repair.bankAccess());
}

std::string BatchFiles::key(const std::string &outputPath)
{
    const std::string folder = folderPart(outputPath).empty() ? "." : folderPart(outputPath);
    auto known = m_folders.find(folder);
    if (known == m_folders.end())
        known = m_folders.emplace(folder, identityOf(folder)).first;
    // A folder that cannot be looked up is told apart by its spelling alone.
    const std::string name(fileNamePart(outputPath));
    if (!known->second)
        return absolutePath(outputPath);
    return std::to_string(known->second->device) + ':' + std::to_string(known->second->inode) +
           '/' + name;
}

} // namespace bank
