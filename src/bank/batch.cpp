#include "batch.h"

#include "failure.h"
#include "messages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace bank {

namespace {

// A command that has ended before it asked for anything.
class Ended : public Command
{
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

// The parts of a path in the run, its folders and its name.
std::vector<std::string> pathParts(const std::string &path)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', from)) {
        parts.push_back(path.substr(from, slash - from));
        from = slash + 1;
    }
    parts.push_back(path.substr(from));
    return parts;
}

// `name` as an archive's entry may hold it: a folder separator of any system, an ASCII control
// or a C1 control (U+0080 to U+009F, two bytes in UTF-8) becomes "_".
std::string entryPart(const std::string &name)
{
    std::string part;
    part.reserve(name.size());
    for (std::size_t at = 0; at < name.size(); ++at) {
        const auto byte = static_cast<unsigned char>(name[at]);
        const bool c1 = byte == 0xC2 && at + 1 < name.size() &&
                        static_cast<unsigned char>(name[at + 1]) >= 0x80 &&
                        static_cast<unsigned char>(name[at + 1]) <= 0x9F;
        if (c1)
            ++at;
        part += c1 || byte < 0x20 || byte == 0x7F || byte == '/' || byte == '\\' || byte == ':'
                    ? '_'
                    : name[at];
    }
    return part;
}

bool isDigit(char byte)
{
    return byte >= '0' && byte <= '9';
}

// Compares two texts as a file manager orders names: a run of digits by its value, anything
// else byte by byte.
int naturalCompare(std::string_view one, std::string_view other)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < one.size() && j < other.size()) {
        if (isDigit(one[i]) && isDigit(other[j])) {
            const std::size_t iEnd =
                std::find_if_not(one.begin() + i, one.end(), isDigit) - one.begin();
            const std::size_t jEnd =
                std::find_if_not(other.begin() + j, other.end(), isDigit) - other.begin();
            // The value, leading zeros aside: the longer run is larger, else the first digit
            // that differs says.
            while (i + 1 < iEnd && one[i] == '0')
                ++i;
            while (j + 1 < jEnd && other[j] == '0')
                ++j;
            if (iEnd - i != jEnd - j)
                return iEnd - i < jEnd - j ? -1 : 1;
            if (const int order = one.substr(i, iEnd - i).compare(other.substr(j, jEnd - j)))
                return order;
            i = iEnd;
            j = jEnd;
            continue;
        }
        const auto a = static_cast<unsigned char>(one[i++]);
        const auto b = static_cast<unsigned char>(other[j++]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return (i < one.size()) - (j < other.size());
}

} // namespace

std::string lettersAtoZ(const std::string &path)
{
    std::string plain = path;
    for (char &byte : plain)
        if (byte >= 'A' && byte <= 'Z')
            byte = char(byte - 'A' + 'a');
    return plain;
}

Outputs RunFiles::outputsOf(const std::string &bankPath)
{
    const std::string repaired = outputPath(bankPath, repairedFileName(bankPath));
    const std::string errorList = outputPath(bankPath, errorListFileName(bankPath));
    return {{repaired, repaired}, {errorList, errorList}};
}

std::string ArchiveFiles::key(const std::string &outputPath)
{
    return lowered(composed(outputPath));
}

std::string ArchiveFiles::takenReason(const std::string &earlier, const std::string &outputPath)
{
    return composed(earlier) == composed(outputPath) ? takenInOtherFormReason()
                                                     : takenInOtherCaseReason();
}

int ArchiveFiles::refusedName(const std::string &outputPath) const
{
    for (const std::string &part : pathParts(outputPath))
        if (part.size() > NameLimit)
            return ENAMETOOLONG;
    return 0;
}

std::string TreeFiles::outputPath(const std::string &bankPath, const std::string &name)
{
    return bank::outputPath(bankPath, "", name);
}

void inRunOrder(std::vector<RunFile> &files,
                const std::function<std::string(const std::string &)> &plainLetters)
{
    std::vector<std::string> plain;
    plain.reserve(files.size());
    for (const RunFile &file : files)
        plain.push_back(plainLetters(file.path));
    std::vector<std::size_t> order(files.size());
    for (std::size_t index = 0; index < order.size(); ++index)
        order[index] = index;
    // Files of one path (which only a drop from several places makes) keep the order given.
    std::sort(order.begin(), order.end(), [&](std::size_t one, std::size_t other) {
        if (const int byName = naturalCompare(plain[one], plain[other]))
            return byName < 0;
        if (const int byPath = files[one].path.compare(files[other].path))
            return byPath < 0;
        return one < other;
    });
    std::vector<RunFile> ordered;
    ordered.reserve(files.size());
    for (const std::size_t index : order)
        ordered.push_back(std::move(files[index]));
    files = std::move(ordered);
}

std::string ArchiveFiles::outputPath(const std::string &bankPath, const std::string &name)
{
    std::vector<std::string> folders = pathParts(bankPath);
    folders.pop_back();
    std::string entry;
    for (const std::string &folder : folders)
        if (!folder.empty() && folder != "." && folder != "..")
            entry += entryPart(folder) + "/";
    return entry + entryPart(name);
}

Batch::Batch(RunFiles &files, bool withLists, RepairSession::ShowName show)
    : m_files(files), m_withLists(withLists), m_show(std::move(show))
{
}

void Batch::refuse(const std::string &outputPath, int refusal)
{
    m_refused.emplace(m_files.key(outputPath), refusal);
}

void Batch::checkOutput(const Output &output, bool isList)
{
    // Worded as the sink words the same refusal of that output (see refusedOutput()).
    if (const int refusal = m_files.refusedName(output.path))
        throw refusedOutput(output.path, refusal, isList);
    if (const auto refused = m_refused.find(m_files.key(output.path)); refused != m_refused.end())
        throw refusedOutput(output.path, refused->second, isList);
    const auto written = m_written.find(m_files.key(output.path));
    if (written != m_written.end())
        // The same name again, or one that the files' key takes for it (another letter case,
        // another Unicode form).
        throw FileFailure(fileNamePart(written->second) == fileNamePart(output.path)
                              ? takenByAnotherBankReason()
                              : m_files.takenReason(written->second, output.path),
                          output.path);
}

// The command of one bank of a run: the repair command, with both names of the bank's outputs
// checked before the copy is started, so that a refused bank leaves no file at all, and the
// export of its list after the copy; once it has ended, its row. Cancelled as it begins, it is
// not started.
//
// Its bank's session is made before the command that it serves.
struct BankSession
{
    RepairSession own;
};

class BankCommand : private BankSession, public RepairCommand
{
public:
    BankCommand(Batch &batch, const std::string &bankPath, Outputs outputs)
        : BankSession{RepairSession(std::string(fileNamePart(bankPath)), batch.m_show)},
          RepairCommand(BankSession::own, BankSession::own.newList(), Mode::Repair,
                        outputs.repaired, bankPath),
          m_batch(batch), m_outputs(std::move(outputs))
    {
        // The bank is begun before it is read.
        ask(Request(Request::Kind::Begin, bankPath));
    }

protected:
    void copyWanted() override
    {
        try {
            m_batch.checkOutput(m_outputs.repaired, false);
            if (m_batch.m_withLists)
                m_batch.checkOutput(m_outputs.errorList, true);
        } catch (const FileFailure &) {
            return endFor(std::current_exception());
        }
        if (!m_batch.m_withLists)
            return RepairCommand::copyWanted();
        // The copy's own sink refuses it as it is made, before anything is written; the list,
        // made after the copy, is asked about now.
        ask(Request(Request::Kind::Check, bank(), &m_outputs.errorList, true));
    }

    void copySaved() override
    {
        if (!m_batch.m_withLists)
            return end();
        runPart(session().exportList(m_result.list, m_outputs.errorList));
    }

    void partEnded(const RepairResult &exported) override
    {
        m_batch.record(bank(), m_result, &exported);
        ask(Request(Request::Kind::Done));
    }

    void onDone() override
    {
        switch (request().kind) {
        case Request::Kind::Begin:
            if (cancelled()) {
                m_batch.notStart(bank());
                return ask(Request(Request::Kind::Done));
            }
            return askRead(bank());
        case Request::Kind::Check:
            return RepairCommand::copyWanted();
        default:
            return RepairCommand::onDone();
        }
    }

    // The bank's row is the run's result of it.
    void onEnded() override { m_batch.record(bank(), m_result, nullptr); }

private:
    Batch &m_batch;
    Outputs m_outputs;
};

std::unique_ptr<Command> Batch::repair(const std::string &bankPath)
{
    if (!isBankFileName(fileNamePart(bankPath))) {
        skip(bankPath);
        return std::make_unique<Ended>();
    }
    return std::make_unique<BankCommand>(*this, bankPath, m_files.outputsOf(bankPath));
}

void Batch::record(const std::string &bankPath, const RepairResult &result,
                   const RepairResult *exported)
{
    BatchRow &row = m_rows.emplace_back(rowOf(bankPath, BatchRow::Result::Clean));
    row.errorCount = result.errorCount;
    if (result.errorCount)
        row.outcomes.push_back(
            {result.message, result.written.empty() ? std::string() : result.written[0]});
    for (const std::string &written : result.written)
        m_written.emplace(m_files.key(written), written);
    row.failure = result.failure;
    if (result.cancelled) {
        row.result = BatchRow::Result::Cancelled;
        return;
    }
    if (result.failure) {
        row.result = BatchRow::Result::Failed;
        return;
    }
    // A clean bank has nothing to save, which its one message has said already.
    if (result.written.empty())
        return;
    row.result = BatchRow::Result::Written;
    if (!exported)
        return;
    if (exported->cancelled) {
        // The copy stands, whole, but the run was cancelled before its list was.
        row.result = BatchRow::Result::Cancelled;
        return;
    }
    if (exported->failure) {
        // The copy stands, as it was written whole before the list.
        row.failure = exported->failure;
        row.result = BatchRow::Result::Failed;
        return;
    }
    row.outcomes.push_back({exported->message, exported->written.at(0)});
    row.listWritten = exported->written.at(0);
    m_written.emplace(m_files.key(exported->written.at(0)), exported->written.at(0));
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

RunCommand::RunCommand(Batch &batch, RunFiles &files, std::vector<RunFile> runFiles, bool inArchive)
    : m_batch(batch), m_inArchive(inArchive), m_files(std::move(runFiles))
{
    inRunOrder(m_files, [&files](const std::string &path) { return files.plainLetters(path); });
    // Room for every copy and list, and the archive's own records; files that are no banks are
    // not read.
    std::uint64_t room = 1 << 20;
    for (const RunFile &file : m_files) {
        // No output lands on a bank of the run, nor on a folder of it.
        if (isBank(file)) {
            ++m_bankCount;
            room += file.size + (64 << 10);
            batch.refuse(files.outputPath(file.path, std::string(fileNamePart(file.path))),
                         SameAsBank);
        }
        for (std::size_t slash = file.path.find('/'); slash != std::string::npos;
             slash = file.path.find('/', slash + 1)) {
            const std::string folder = file.path.substr(0, slash);
            const std::string above = folderPart(folder);
            batch.refuse(files.outputPath((above.empty() ? "" : above + "/") + "-",
                                          std::string(fileNamePart(folder))),
                         EISDIR);
        }
    }
    if (m_bankCount == 0) {
        // Nothing to repair: the files are listed, and nothing is made.
        for (const RunFile &file : m_files)
            if (file.unreadable)
                m_batch.unreadable(file.path, *file.unreadable);
            else
                m_batch.skip(file.path);
        m_result.message = m_files.empty() ? noFilesText() : noBankText(int(m_files.size()));
        ask(Request(Request::Kind::Done));
        return;
    }
    Request create(Request::Kind::Create, {}, &m_runOutput);
    create.isRun = true;
    create.size = room;
    askCreate(std::move(create));
}

bool RunCommand::isBank(const RunFile &file)
{
    return !file.unreadable && isBankFileName(fileNamePart(file.path));
}

std::vector<std::string> RunCommand::banks() const
{
    std::vector<std::string> paths;
    for (const RunFile &file : m_files)
        if (isBank(file))
            paths.push_back(file.path);
    return paths;
}

void RunCommand::onDone()
{
    switch (request().kind) {
    case Request::Kind::Create:
        m_started = true;
        return follow();
    case Request::Kind::Abort:
        // The run's own output given up: cancelled, or nothing to put into an archive.
        if (cancelled() && m_inArchive)
            m_batch.notDelivered(notInArchiveReason());
        m_result.message = cancelled() ? runCancelledText(m_inArchive) : nothingToArchiveText();
        return ask(Request(Request::Kind::Done));
    default:
        return Command::onDone();
    }
}

void RunCommand::follow()
{
    while (m_next < m_files.size()) {
        const RunFile &file = m_files[m_next++];
        if (file.unreadable)
            m_batch.unreadable(file.path, *file.unreadable);
        else if (!isBankFileName(fileNamePart(file.path)))
            m_batch.skip(file.path);
        else if (cancelled())
            m_batch.notStart(file.path);
        else
            return runPart(m_batch.repair(file.path));
    }
    finish();
}

void RunCommand::partEnded(const RepairResult &)
{
    // A bank cancelled as it began was not started, nor done.
    m_banksDone += m_batch.rows().back().result != BatchRow::Result::NotStarted;
    follow();
}

bool RunCommand::anyWritten() const
{
    return std::any_of(m_batch.rows().begin(), m_batch.rows().end(),
                       [](const BatchRow &row) { return row.result == BatchRow::Result::Written; });
}

void RunCommand::finish()
{
    Request request(cancelled() || (m_inArchive && !anyWritten()) ? Request::Kind::Abort
                                                                  : Request::Kind::Commit,
                    {}, &m_runOutput);
    request.isRun = true;
    ask(std::move(request));
}

void RunCommand::onCommitted(const Committed &where)
{
    if (!m_inArchive)
        m_result.message = anyWritten() ? writtenInPlaceText() : nothingInPlaceText();
    else if (where.handedOver)
        m_result.message = archiveHandedOverText();
    else
        m_result.message = archiveSavedAsText(
            m_batch.m_show(where.savedAs.empty() ? m_runOutput.named : where.savedAs));
    ask(Request(Request::Kind::Done));
}

void RunCommand::onEnded()
{
    // What failed is the run's own output: not begun, or not made at the end.
    if (!m_result.failure)
        return;
    const std::string &failure = m_result.failure->text;
    if (!m_started) {
        m_result.message =
            m_result.failure->outputPath.empty() ? failure : archiveNotWrittenText(failure);
        return;
    }
    m_batch.notDelivered(archiveFailedReason());
    m_result.message = archiveNotSavedText(failure);
}

} // namespace bank
