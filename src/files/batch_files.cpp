/*
 * Finds where the outputs of a run over many banks go, and hands the running command a source and
 * sinks for the bank it is at. The constructor drops repeated banks and gathers the identities of
 * those that exist; these go along with a bank's read and into its list sink, as the files no
 * output may land on. Outputs pass through a FoldersFirst, which makes missing folders before the
 * real sink is asked. source() has to come before listSink(), which takes over the access of the
 * bank read last.
 */
#include "batch_files.h"

#include <bank/names.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include <sys/stat.h>

namespace bank {

std::unique_ptr<OutputFile> FoldersFirst::create(const Output &output)
{
    makeFolders(output);
    return m_sink->create(output);
}

void FoldersFirst::check(const Output &output)
{
    // Made for a check as well, so that the sink judges the output in a folder that is there.
    makeFolders(output);
    m_sink->check(output);
}

void FoldersFirst::makeFolders(const Output &output) const
{
    const std::string folder = folderPart(output.path);
    // The output folder itself is not made here: if it is missing, the first mkdir() below it
    // fails and the output is refused.
    if (m_outputFolder.empty() || folder.size() <= m_outputFolder.size() ||
        folder.compare(0, m_outputFolder.size(), m_outputFolder) != 0)
        return;
    // Each folder below the output folder, from the top down; one that is there already is
    // taken as it is.
    for (std::size_t slash = folder.find('/', m_outputFolder.size() + 1);;
         slash = folder.find('/', slash + 1)) {
        // With "out" as the output folder and "out/a/b" to be made, the first turn makes "out/a";
        // the second finds no further slash, so substr() takes the whole path and the loop ends
        // after it.
        const std::string made = folder.substr(0, slash);
        if (::mkdir(made.c_str(), 0777) != 0 && errno != EEXIST)
            throw cannotCreate(output.path, errno);
        if (slash == std::string::npos)
            return;
    }
}

BatchFiles::BatchFiles(std::span<const std::string> banks, std::string outputFolder,
                       std::map<std::string, std::string> treeFolders)
    : m_outputFolder(std::move(outputFolder)), m_treeFolders(std::move(treeFolders))
{
    std::set<std::string> missing;
    for (const std::string &bankPath : banks) {
        // Two spellings of one file, or a link and its target, share an identity, and the first
        // one named is kept. A path that cannot be looked up is compared by its absolute form and
        // stays in the list, so that its read reports the failure.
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

std::string BatchFiles::outputFolderOf(const std::string &bankPath) const
{
    const auto inTree = m_treeFolders.find(bankPath);
    // The tree's folder counts only below an output folder; without one, outputs go beside the
    // bank whatever the map says.
    if (m_outputFolder.empty() || inTree == m_treeFolders.end() || inTree->second.empty())
        return m_outputFolder;
    return joinPath(m_outputFolder, inTree->second);
}

Outputs BatchFiles::outputsOf(const std::string &bankPath)
{
    return outputsFor(bankPath, outputFolderOf(bankPath));
}

std::string BatchFiles::outputPath(const std::string &bankPath, const std::string &name)
{
    return bank::outputPath(bankPath, outputFolderOf(bankPath), name);
}

OutputSink &BatchFiles::sink()
{
    m_copies.sendTo(m_repair);
    return m_copies;
}

BankSource &BatchFiles::source(const std::string &bankPath)
{
    return m_repair.read(bankPath, m_identities);
}

OutputSink &BatchFiles::listSink()
{
    // emplace() destroys the list sink of the bank before, so the forwarding sink is pointed at
    // the new one in the same step.
    m_listFolders.sendTo(m_lists.emplace(m_identities, m_repair.bankAccess()));
    return m_listFolders;
}

std::string BatchFiles::key(const std::string &outputPath)
{
    const std::string folder = folderPart(outputPath).empty() ? "." : folderPart(outputPath);
    // A failed lookup is remembered too, so a folder spelt one way gives the same keys through the
    // whole run, even if it is made in between.
    auto known = m_folders.find(folder);
    if (known == m_folders.end())
        known = m_folders.emplace(folder, identityOf(folder)).first;
    // A folder that cannot be looked up is told apart by its spelling alone.
    const std::string name(fileNamePart(outputPath));
    if (!known->second)
        return absolutePath(outputPath);
    // Device 8, inode 42 and the name "x" give "8:42/x", however the folder was spelt.
    return std::to_string(known->second->device) + ':' + std::to_string(known->second->inode) +
           '/' + name;
}

} // namespace bank
