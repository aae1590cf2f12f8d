#pragma once

#include "bank_repair.h"
#include "posix_file.h"
#include <bank/outcome.h>
#include <bank/scan.h>

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace bank {

// One run over many banks (the command line's call). Each bank is handled once, however often
// it is named; no output lands on any of the banks (also not through a link); and no bank's
// output replaces a file that an earlier bank of the same run has written. It returns what
// happened to each bank as plain values, which a front end renders; names in its messages are
// shown by that front end's rule, `show`.
class Batch
{
public:
    Batch(std::span<const std::string> banks, std::string outputFolder, bool report,
          RepairSession::ShowName show);

    // The banks in the order named, each once.
    const std::vector<std::string> &banks() const { return m_banks; }

    // What `check` finds of one bank: its error bytes, its size, and the line on a file
    // shorter than a whole bank.
    struct Checked
    {
        ScanResult scan;
        std::uint64_t size = 0;
        std::optional<std::string> shortBankNote;
    };
    // The scan of one bank, as `check` runs it. Throws FileError.
    Checked check(const std::string &bankPath);

    // What the repair of one bank came to: its count (nothing when it could not be read), the
    // outcomes in order (each message, and the file it wrote; where the copy could not be
    // written, the count in words), and the failure that stopped it, with the output it was
    // about (empty: the bank itself).
    struct Repaired
    {
        std::optional<int> errorCount;
        std::vector<Outcome> outcomes;
        std::optional<std::string> failure;
        std::string failedOutput;
    };
    // The repair command for one bank, with the export after it when the run asks for the
    // report. A failure ends this bank alone.
    Repaired repair(const std::string &bankPath);

private:
    // An output file by its folder's identity and its name, however the folder is spelt.
    using OutputKey = std::pair<std::optional<FileIdentity>, std::string>;

    OutputKey keyOf(const std::string &outputPath);
    void refuseWrittenNames(const std::vector<std::string> &outputs);
    Outcome remember(Outcome outcome);

    std::vector<std::string> m_banks;
    std::vector<FileIdentity> m_identities;
    std::string m_outputFolder;
    bool m_report;
    RepairSession::ShowName m_show;
    BankRepair m_repair; // its buffers serve every bank of the call; the one read of a bank
    std::map<std::string, std::optional<FileIdentity>> m_folders; // identities looked up so far
    std::set<OutputKey> m_written;                                // outputs of this call
};

} // namespace bank
