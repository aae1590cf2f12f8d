/*
 * Checks or repairs the banks of one run, a bank per call, with a new session for each. The
 * constructor drops banks named twice and gathers the identities that repair() passes on as files
 * not to be replaced. repair() writes the copy first and then, if a report is wanted, the error
 * list. Names written earlier in the run stay in m_written, and a bank whose outputs would take
 * one of them is refused.
 */
#include "batch.h"

#include "list_export.h"
#include <bank/error_list.h>
#include <bank/errors.h>
#include <bank/messages.h>
#include <bank/names.h>
#include <bank/scan.h>

#include <algorithm>
#include <functional>

namespace bank {

Batch::Batch(std::span<const std::string> banks, std::string outputFolder, bool report,
             RepairSession::ShowName show)
    : m_outputFolder(std::move(outputFolder)), m_report(report), m_show(show)
{
    std::set<std::string> missing;
    for (const std::string &bankPath : banks) {
        const std::optional<FileIdentity> identity = identityOf(bankPath);
        // Two spellings of one file, such as "a" and "./a", share an identity, so the file is
        // taken once. A bank that cannot be looked up is compared by its absolute path instead and
        // still joins m_banks.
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
    // A bare name counts as one in ".", so that "x" and "./x" give the same key.
    const std::string folder = folderPart(outputPath).empty() ? "." : folderPart(outputPath);
    auto known = m_folders.find(folder);
    // The result is kept even when the lookup failed, so one spelling of a folder gives the same
    // kind of key for the whole run.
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
    // An empty path means that no file was written, so the name stays free for a later bank.
    if (!outcome.writtenPath.empty())
        m_written.insert(keyOf(outcome.writtenPath));
    return outcome;
}

Batch::Checked Batch::check(const std::string &bankPath)
{
    RepairSession session(std::string(fileNamePart(bankPath)), m_show);
    ScanResult scan = m_repair.scan(bankPath, session);
    // bankSize() speaks of the bank scanned last, so it is asked only once scan() has returned.
    return {std::move(scan), m_repair.bankSize(), session.shortBankNote()};
}

namespace {

// Where the batch writes a bank's copy: both names of the bank's outputs are checked against
// the run's before the copy is started, so that a refused bank leaves no file at all.
class RunOutputs : public OutputSink
{
public:
    RunOutputs(OutputSink &files, std::function<void()> refuse)
        : m_files(files), m_refuse(std::move(refuse))
    {
    }
    std::unique_ptr<OutputFile> create(const Output &output) override
    {
        m_refuse();
        return m_files.create(output);
    }

private:
    // Held by reference: the sink must outlive this object, as m_repair does in Batch::repair().
    OutputSink &m_files;
    std::function<void()> m_refuse;
};

} // namespace

Batch::Repaired Batch::repair(const std::string &bankPath)
{
    Repaired repaired;
    RepairSession session{std::string(fileNamePart(bankPath)), m_show};
    const Outputs outputs = outputsFor(bankPath, m_outputFolder);
    // The names are looked up when create() is called, within the repair call below, so the lambda
    // may hold `outputs` by reference.
    RunOutputs runOutputs(m_repair, [&] {
        std::vector<std::string> written{outputs.repaired.path};
        if (m_report)
            written.push_back(outputs.errorList.path);
        refuseWrittenNames(written);
    });
    const RepairResult result = m_repair.repair(bankPath, session, session.newList(),
                                                outputs.repaired, m_identities, &runOutputs);
    repaired.errorCount = result.errorCount;
    if (result.errorCount)
        repaired.outcomes.push_back(
            remember({result.message, result.written.empty() ? std::string() : result.written[0]}));
    // Looked at after the outcome is recorded, so a failed bank can still carry one.
    if (result.failure) {
        repaired.failure = result.failure->text;
        repaired.failedOutput = result.failure->outputPath;
        return repaired;
    }
    // A clean bank has nothing to save, which its one message has said already.
    if (!m_report || result.written.empty())
        return repaired;
    // A FileError from saving the list goes into the result beside the copy's outcome, which stays
    // as it is. An exception of another type leaves repair().
    try {
        repaired.outcomes.push_back(
            remember(saveErrorList(bankPath, session, result.list, outputs.errorList,
                                   m_repair.bankAccess(), m_identities)));
    } catch (const FileError &failure) {
        repaired.failure = failure.what();
        repaired.failedOutput = failure.outputPath();
    }
    return repaired;
}

} // namespace bank
