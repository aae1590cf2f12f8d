#pragma once

#include "bank_file.h"
#include "posix_file.h"
#include "text_file.h"
#include <bank/batch.h>
#include <bank/scan.h>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bank {

// The outputs of one run go through this on their way to a sink: the folders that lead to an
// output below the run's output folder are made as the output is made, or checked.
class FoldersFirst : public OutputSink
{
public:
    explicit FoldersFirst(const std::string &outputFolder) : m_outputFolder(outputFolder) {}
    void sendTo(OutputSink &sink) { m_sink = &sink; }
    std::unique_ptr<OutputFile> create(const Output &output) override;
    void check(const Output &output) override;

private:
    void makeFolders(const Output &output) const;

    const std::string &m_outputFolder;
    OutputSink *m_sink = nullptr;
};

// The files of one run over many banks (the command line's call): each bank is named once,
// however often it is given; no output lands on any of the banks (also not through a link);
// outputs go into `outputFolder`, or beside each bank when that is empty; a bank with a folder
// in `treeFolders` (by its path) has its outputs in that folder below `outputFolder`, which is
// made when an output needs it. Two outputs are one when their folders are one folder, however
// spelt, and their names are the same.
class BatchFiles : public RunFiles
{
public:
    BatchFiles(std::span<const std::string> banks, std::string outputFolder,
               std::map<std::string, std::string> treeFolders = {});

    // The banks in the order named, each once.
    const std::vector<std::string> &banks() const { return m_banks; }

    // What `check` finds of one bank: its error bytes, its size, and the line on a file
    // shorter or longer than a whole bank.
    struct Checked
    {
        ScanResult scan;
        std::uint64_t size = 0;
        std::optional<std::string> bankSizeNote;
    };
    // The scan of one bank, as `check` runs it, its names shown by `show`. Throws FileFailure,
    // also for a file that is no bank.
    Checked check(const std::string &bankPath, RepairSession::ShowName show);

    Outputs outputsOf(const std::string &bankPath) override;
    BankSource &source(const std::string &bankPath) override;
    OutputSink &sink() override;
    OutputSink &listSink() override;
    std::string outputPath(const std::string &bankPath, const std::string &name) override;
    // The sink refuses an output on a bank itself, by the file's identity.
    std::string key(const std::string &outputPath) override;

private:
    std::vector<std::string> m_banks;
    std::vector<FileIdentity> m_identities;
    // The folder that the outputs of the bank at `bankPath` go into, "" beside the bank.
    std::string outputFolderOf(const std::string &bankPath) const;

    std::string m_outputFolder;
    std::map<std::string, std::string> m_treeFolders;
    FoldersFirst m_copies{m_outputFolder};
    FoldersFirst m_listFolders{m_outputFolder};
    BankFile m_repair; // its buffers serve every bank of the call; the one read of a bank
    std::optional<TextFileSink> m_lists; // of the bank read last, as readable as it
    std::map<std::string, std::optional<FileIdentity>> m_folders; // identities looked up so far
};

} // namespace bank
