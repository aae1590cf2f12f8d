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

// The files of one run over many banks (the command line's call): each bank is named once,
// however often it is given; no output lands on any of the banks (also not through a link);
// outputs go into `outputFolder`, or beside each bank when that is empty. Two outputs are one
// when their folders are one folder, however spelt, and their names are the same.
class BatchFiles : public RunFiles
{
public:
    BatchFiles(std::span<const std::string> banks, std::string outputFolder);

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
    OutputSink &sink() override { return m_repair; }
    OutputSink &listSink() override;
    std::string outputPath(const std::string &bankPath, const std::string &name) override;
    // The sink refuses an output on a bank itself, by the file's identity.
    std::string key(const std::string &outputPath) override;

private:
    std::vector<std::string> m_banks;
    std::vector<FileIdentity> m_identities;
    std::string m_outputFolder;
    BankFile m_repair; // its buffers serve every bank of the call; the one read of a bank
    std::optional<TextFileSink> m_lists; // of the bank read last, as readable as it
    std::map<std::string, std::optional<FileIdentity>> m_folders; // identities looked up so far
};

} // namespace bank
