#pragma once

#include "bank_io.h"
#include "command.h"
#include "failure.h"
#include "names.h"
#include "outcome.h"
#include "repair_session.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bank {

// `path` with the letter case of A to Z set aside.
std::string lettersAtoZ(const std::string &path);

// Where a run over many banks reads its banks and writes their outputs: a front end's files
// (the command line's folders, the page's archive or chosen folder).
class RunFiles
{
public:
    virtual ~RunFiles() = default;
    // The outputs of the bank at `bankPath`, where this run puts them; by default at their
    // outputPath(), shown as that path.
    virtual Outputs outputsOf(const std::string &bankPath);
    // The bank at `bankPath`, to be read from its start.
    virtual BankSource &source(const std::string &bankPath) = 0;
    // Where the copy of the bank read last goes, never over a bank of the run.
    virtual OutputSink &sink() = 0;
    // Where the list of the bank read last goes.
    virtual OutputSink &listSink() = 0;
    // The path in the run of an output named `name` beside the bank at `bankPath`, or in the
    // output folder; also of a bank or a folder named `name` there, which no output may take.
    virtual std::string outputPath(const std::string &bankPath, const std::string &name) = 0;
    // What two outputs of the run must not share: one file of the disk, or one entry of an
    // archive that is unpacked where letter case makes no difference.
    virtual std::string key(const std::string &outputPath) = 0;
    // Why `outputPath` counts as `earlier`, an output an earlier bank of the run wrote, where
    // their names differ: what makes them one for these files (letter case, Unicode form).
    virtual std::string takenReason(const std::string &earlier, const std::string &outputPath)
    {
        (void)earlier;
        (void)outputPath;
        return takenInOtherCaseReason();
    }
    // Why no output may take `outputPath`, known from the name alone, as an errno; 0 where none.
    virtual int refusedName(const std::string &outputPath) const
    {
        (void)outputPath;
        return 0;
    }
    // `path` with letter case and accents set aside, by the platform's own text tables where it
    // has them, for the order of a run's rows; here the letter case of A to Z alone.
    virtual std::string plainLetters(const std::string &path) const { return lettersAtoZ(path); }
};

// The outputs of a run in one archive, which may be unpacked on any system. An entry is the
// bank's path in the run with its output's name: a character that some system takes for a
// folder separator or a control is written as "_", so that no entry climbs out of its folder or
// lands elsewhere when unpacked, and folders named "", "." or ".." are left out. Two entries
// that differ in letter case or Unicode form alone are one name on the disks of Windows and
// macOS; a name of more than 255 bytes is one no disk takes. The reads and writes are the front
// end's, as the run's command asks them; the platform gives its Unicode tables.
class ArchiveFiles : public RunFiles
{
public:
    std::string outputPath(const std::string &bankPath, const std::string &name) override;
    std::string key(const std::string &outputPath) override;
    std::string takenReason(const std::string &earlier, const std::string &outputPath) override;
    int refusedName(const std::string &outputPath) const override;

    // The most bytes a disk takes in one name (ext4, NTFS and APFS alike).
    static constexpr std::size_t NameLimit = 255;

protected:
    // `text` in its composed Unicode form (NFC), and in lower case.
    virtual std::string composed(const std::string &text) const = 0;
    virtual std::string lowered(const std::string &text) const = 0;
};

// The outputs of a run beside each bank, in a folder tree that the front end writes as the
// run's command asks: an output's path is its bank's folder and its name, and the disk decides
// which names are one.
class TreeFiles : public RunFiles
{
public:
    std::string outputPath(const std::string &bankPath, const std::string &name) override;
    std::string key(const std::string &outputPath) override { return outputPath; }
};

// One file of a run as the front end found it: its path in the run (its folders within what
// was chosen, and its name, joined by "/"), and why it could not be read at all, if so.
struct RunFile
{
    std::string path;
    std::uint64_t size = 0;
    std::optional<std::string> unreadable;
};

// `files` in the order of a run's rows, the order a file manager shows: "bank2" before
// "bank10", letter case and accents aside (as `plainLetters` sets them aside); paths that
// differ in those alone keep an order of their own.
void inRunOrder(std::vector<RunFile> &files,
                const std::function<std::string(const std::string &)> &plainLetters = lettersAtoZ);

// What became of one file of a run.
struct BatchRow
{
    enum class Result { Clean, Written, Failed, Cancelled, NotStarted, Skipped };
    std::string path;
    Result result = Result::Clean;
    std::optional<int> errorCount; // once the bank's scan completed
    std::vector<Outcome> outcomes; // each message, and the file it wrote
    std::string listWritten;       // the bank's error list, once written whole
    std::optional<CommandFailure> failure;
    std::optional<std::string> notDelivered; // why what it wrote went nowhere
};

// One run over many banks, the command line's call or the page's choice: each bank is repaired
// in turn by a command of its own (repair()), with its error list when the run asks for it; both
// names of a bank's outputs are decided before either is written, and no output replaces one that
// an earlier bank of the run wrote, nor one whose name differs from it in letter case alone where
// the files' key says they are one. A failure ends one bank alone. The rows and the totals are the
// core's, which every front end renders; names in them are shown by the front end's rule, `show`.
class Batch
{
public:
    Batch(RunFiles &files, bool withLists, RepairSession::ShowName show);

    // A path no output of the run may take, as `refusal` (SameAsBank, EISDIR): a bank or a
    // folder of the run, where the files' sink cannot tell by itself.
    void refuse(const std::string &outputPath, int refusal);

    // The command that repairs the bank at `bankPath` (see RepairSession::repair()), and
    // exports its list after it: it begins the bank (Request::Kind::Begin), then reads it from
    // the run's source of it; once it has ended, its row is the last of rows(). A file whose name
    // is not a bank's is skipped, never read: its command has ended already.
    std::unique_ptr<Command> repair(const std::string &bankPath);
    // A file of the run that is no bank, and a bank not started (the run was cancelled).
    const BatchRow &skip(const std::string &path);
    // A file the front end could not open at all, for `reason` (a browser that cannot hand over
    // a file whose name is not UTF-8): a failure of its own, whatever its name.
    const BatchRow &unreadable(const std::string &path, std::string_view reason);
    const BatchRow &notStart(const std::string &bankPath);
    // The run's outputs never reached the user (an archive not made, for `why`): the rows that
    // wrote them say so.
    void notDelivered(std::string_view why);

    const std::vector<BatchRow> &rows() const { return m_rows; }
    // A row as the page shows it: what was written and where, or why not; names shown.
    std::string rowText(const BatchRow &row, bool inArchive) const;
    // The run's totals in words.
    std::string totals() const;

private:
    friend class BankCommand;
    friend class RunCommand;

    // The row of the bank at `bankPath`, from its repair's result and its list's export's, if
    // that began.
    void record(const std::string &bankPath, const RepairResult &result,
                const RepairResult *exported);
    // Throws where the run refuses `output` (the list's worded as the list's sink words it).
    void checkOutput(const Output &output, bool isList);

    RunFiles &m_files;
    bool m_withLists;
    RepairSession::ShowName m_show;
    std::map<std::string, std::string> m_written; // by key, the output written
    std::map<std::string, int> m_refused;         // by key, why no output may go there
    std::vector<BatchRow> m_rows;
};

// A run over many banks whole, as the page makes one of what the user chose: each of `files`
// in turn (see Batch), a bank begun (Request::Kind::Begin) before it is read, a file that is
// no bank skipped, one that could not be read at all failed; after a Cancel, the output being
// written is given up and no further bank is started. No output takes the path of a bank or a
// folder of the run. The outputs go into the run's own (Request::isRun): the archive, made
// only where a bank needed an output and the run was not cancelled, or the folder the user
// chose (`inArchive` says which). The rows and totals are the batch's; the message says where
// the outputs went, or why none did.
class RunCommand : public Command
{
public:
    RunCommand(Batch &batch, RunFiles &files, std::vector<RunFile> runFiles, bool inArchive);

    // The run's files in the order it takes them.
    const std::vector<RunFile> &files() const { return m_files; }
    // The paths of the banks the run reads, in the order it takes them.
    std::vector<std::string> banks() const;
    // The banks among the files, and how many of them have ended.
    int bankCount() const { return m_bankCount; }
    int banksDone() const { return m_banksDone; }

    // The name of the archive of a run's outputs.
    static constexpr std::string_view ArchiveName = "brindle-fixer-outputs.zip";

protected:
    void partEnded(const RepairResult &) override;
    void onDone() override;
    void onCommitted(const Committed &where) override;
    void onEnded() override;

private:
    // Whether the run reads `file` as a bank.
    static bool isBank(const RunFile &file);
    // Starts the next file's bank, or ends the run.
    void follow();
    // The run's files are done with: its own output is made, or given up.
    void finish();
    bool anyWritten() const;

    Batch &m_batch;
    bool m_inArchive;
    std::vector<RunFile> m_files;
    std::size_t m_next = 0;
    int m_bankCount = 0;
    int m_banksDone = 0;
    // The archive; where the outputs go into a chosen folder, the folder, which takes no name.
    Output m_runOutput{std::string(ArchiveName), std::string(ArchiveName)};
    bool m_started = false; // the run's own output was made, and the banks began
};

} // namespace bank
