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

// One call of the command line over many banks. Each bank is handled once, however often it
// is named; no output lands on any of the banks (also not through a link); and no bank's
// output replaces a file that an earlier bank of the same call has written.
class Batch
{
public:
    Batch(std::span<const std::string> banks, std::string outputFolder, bool report);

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

    // The repair command for one bank, with the export after it when the call asks for the
    // report; `codePageName` is the bank's file name in the error list's code page. Returns
    // the messages in order. Throws FileError, naming the output it could not write.
    std::vector<std::string> repair(const std::string &bankPath, const std::string &codePageName);

private:
    // An output file by its folder's identity and its name, however the folder is spelt.
    using OutputKey = std::pair<std::optional<FileIdentity>, std::string>;

    OutputKey keyOf(const std::string &outputPath);
    void refuseWrittenNames(const std::vector<std::string> &outputs);
    std::string remember(const Outcome &outcome);

    std::vector<std::string> m_banks;
    std::vector<FileIdentity> m_identities;
    std::string m_outputFolder;
    bool m_report;
    BankRepair m_repair; // its buffers serve every bank of the call; the one read of a bank
    std::map<std::string, std::optional<FileIdentity>> m_folders; // identities looked up so far
    std::set<OutputKey> m_written;                                // outputs of this call
};

} // namespace bank
