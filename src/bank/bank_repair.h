#pragma once

#include "posix_file.h"
#include "repair_copy.h"
#include "scan.h"
#include "workflow.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bank {

// The repair command for one bank at a time, reading each bank only once: the scan takes its
// image from the start of the first read, and the repaired copy goes on from that very read.
// The buffers are kept from bank to bank, so a batch allocates nothing per bank, and a bank of
// any size needs no more memory than one read's worth.
class BankRepair
{
public:
    BankRepair();

    // Opens the bank at `bankPath`, reads its start into `image` (every image byte past the
    // bank's end is zero) and scans it. Throws FileError "Cannot open file \"{path}\". {reason}"
    // or "Cannot read file \"{path}\". {reason}", `path` shown in absolute form.
    ScanResult scan(const std::string &bankPath, BankImage &image);

    // The rest of the repair command for the bank scanned last: a clean bank is only reported;
    // otherwise "corr-{name}" is written into `outputFolder`, or beside the bank when that is
    // empty, and never over the bank or any of `otherBanks`. Throws InOutError.
    Outcome finish(std::string_view outputFolder = {},
                   std::span<const FileIdentity> otherBanks = {});

    // Writes the repaired copy of the bank at `bankPath` to `outputPath` (see finish()). Its
    // failures, opening and reading the bank included, throw InOutError.
    void writeCopy(const std::string &bankPath, const std::string &outputPath,
                   std::span<const FileIdentity> otherBanks = {});

private:
    // Opens the bank and makes the first read; returns the error of the failed step, and
    // which step it was.
    int open(const std::string &bankPath, bool &opened);
    void copyTo(const std::string &outputPath, std::span<const FileIdentity> otherBanks);

    std::string m_bankPath;
    PosixFile m_bank;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_buffered = 0; // bytes of the last read in m_buffer
    bool m_atEnd = false;       // the last read reached the bank's end
    int m_errorCount = 0;
    Pieces m_pieces;
    std::vector<FileIdentity> m_protected;
};

// The repaired copy of one bank on its own (see BankRepair::writeCopy()).
void writeRepairedCopy(const std::string &bankPath, const std::string &outputPath,
                       std::span<const FileIdentity> otherBanks = {});

} // namespace bank
