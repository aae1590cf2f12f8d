#include "batch.h"

#include "failure.h"
#include "messages.h"

#include <functional>

namespace bank {

namespace {

// Where the batch writes a bank's copy: both of the bank's outputs are checked, against the
// run's names and by their sinks (a folder in the way, a name too long), before the copy is
// started, so that a refused bank leaves no file at all.
class CheckedSink : public OutputSink
{
public:
    CheckedSink(OutputSink &files, std::function<void()> check)
        : m_files(files), m_check(std::move(check))
    {
    }
    std::unique_ptr<OutputFile> create(const Output &output) override
    {
        m_check();
        return m_files.create(output);
    }

private:
    OutputSink &m_files;
    std::function<void()> m_check;
};

BatchRow rowOf(const std::string &path, BatchRow::Result result)
{
    BatchRow row;
    row.path = path;
    row.result = result;
    return row;
}

// The replacement character, which stands where a name could not be read in full.
constexpr std::string_view Replacement = "\xEF\xBF\xBD";

} // namespace

Batch::Batch(RunFiles &files, bool withLists, RepairSession::ShowName show)
    : m_files(files), m_withLists(withLists), m_show(show)
{
}

void Batch::checkOutput(const Output &output, bool isList)
{
    // Worded as the sink words the same refusal of that output (see refusedOutput()).
    if (const std::optional<int> refused = m_files.refusal(output.path))
        throw refusedOutput(output.path, *refused, isList);
    const auto written = m_written.find(m_files.key(output.path));
    if (written != m_written.end())
        // The same name again, or one that the files' key takes for it (another letter case,
        // another Unicode form).
        throw FileFailure(fileNamePart(written->second) == fileNamePart(output.path)
                              ? takenByAnotherBankReason()
                              : m_files.takenReason(written->second, output.path),
                          output.path);
}

const BatchRow &Batch::repair(const std::string &bankPath)
{
    if (!isBankFileName(fileNamePart(bankPath)))
        return skip(bankPath);
    BatchRow &row = m_rows.emplace_back(rowOf(bankPath, BatchRow::Result::Clean));
    RepairSession session{std::string(fileNamePart(bankPath)), m_show};
    const Outputs outputs = m_files.outputsOf(bankPath);
    CheckedSink sink(m_files.sink(), [&] {
        checkOutput(outputs.repaired, false);
        if (m_withLists) {
            checkOutput(outputs.errorList, true);
            // The copy's own sink refuses it as it is made, before anything is written; the
            // list, made after the copy, is asked about now.
            m_files.listSink().check(outputs.errorList);
        }
    });
    const RepairResult result =
        session.repair(session.newList(), m_files.source(bankPath), sink, outputs.repaired);
    row.errorCount = result.errorCount;
    if (result.errorCount)
        row.outcomes.push_back(
            {result.message, result.written.empty() ? std::string() : result.written[0]});
    for (const std::string &written : result.written)
        m_written.emplace(m_files.key(written), written);
    row.failure = result.failure;
    if (result.cancelled) {
        row.result = BatchRow::Result::Cancelled;
        return row;
    }
    if (result.failure) {
        row.result = BatchRow::Result::Failed;
        return row;
    }
    // A clean bank has nothing to save, which its one message has said already.
    if (result.written.empty())
        return row;
    row.result = BatchRow::Result::Written;
    if (!m_withLists)
        return row;
    const RepairResult exported =
        session.exportList(result.list, m_files.listSink(), outputs.errorList);
    if (exported.cancelled) {
        // The copy stands, whole, but the run was cancelled before its list was.
        row.result = BatchRow::Result::Cancelled;
        return row;
    }
    if (exported.failure) {
        // The copy stands, as it was written whole before the list.
        row.failure = exported.failure;
        row.result = BatchRow::Result::Failed;
        return row;
    }
    row.outcomes.push_back({exported.message, exported.written.at(0)});
    m_written.emplace(m_files.key(exported.written.at(0)), exported.written.at(0));
    return row;
}

const BatchRow &Batch::skip(const std::string &path)
{
    return m_rows.emplace_back(rowOf(path, BatchRow::Result::Skipped));
}

const BatchRow &Batch::unreadable(const std::string &path, std::string_view reason)
{
    BatchRow &row = m_rows.emplace_back(rowOf(path, BatchRow::Result::Failed));
    const FileFailure failure(streamFailureText("read", m_show(path), reason));
    row.failure = CommandFailure{failure.what(), {}, std::make_exception_ptr(failure)};
    return row;
}

const BatchRow &Batch::notStart(const std::string &bankPath)
{
    return m_rows.emplace_back(rowOf(bankPath, BatchRow::Result::NotStarted));
}

void Batch::notDelivered(std::string_view why)
{
    for (BatchRow &row : m_rows)
        if (row.result == BatchRow::Result::Written) {
            row.result = BatchRow::Result::Cancelled;
            row.notDelivered = why;
        }
}

std::string Batch::rowText(const BatchRow &row, bool inArchive) const
{
    switch (row.result) {
    case BatchRow::Result::Skipped:
        return skippedRow();
    case BatchRow::Result::NotStarted:
        return notStartedRow();
    case BatchRow::Result::Clean:
        return row.outcomes.empty() ? std::string() : row.outcomes.front().message;
    case BatchRow::Result::Cancelled:
        return notWrittenRow(row.notDelivered ? *row.notDelivered : cancelledReason());
    case BatchRow::Result::Written: {
        std::vector<std::string> shown;
        for (const Outcome &outcome : row.outcomes)
            shown.push_back(m_show(outcome.writtenPath));
        return writtenRow(shown, inArchive);
    }
    case BatchRow::Result::Failed:
        break;
    }
    // A bank that could not be read says so; an output, as a row of what was not written.
    if (row.failure->outputPath.empty())
        return withFullStop(row.failure->text);
    return notWrittenRow(cannotWriteText(m_show(row.failure->outputPath), row.failure->text));
}

std::string Batch::totals() const
{
    RunCounts counts;
    for (const BatchRow &row : m_rows) {
        counts.banks += row.result != BatchRow::Result::Skipped;
        counts.repaired += row.result == BatchRow::Result::Written;
        counts.clean += row.result == BatchRow::Result::Clean;
        counts.failed += row.result == BatchRow::Result::Failed;
        counts.cancelled += row.result == BatchRow::Result::Cancelled;
        counts.notStarted += row.result == BatchRow::Result::NotStarted;
        counts.skipped += row.result == BatchRow::Result::Skipped;
        counts.unreadableNames += row.path.find(Replacement) != std::string::npos;
        counts.errorBytes += row.errorCount.value_or(0);
    }
    return runTotals(counts);
}

} // namespace bank
