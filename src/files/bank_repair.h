#pragma once

#include "page_aligned.h"
#include "posix_file.h"
#include <bank/names.h>
#include <bank/outcome.h>
#include <bank/repair_copy.h>
#include <bank/repair_session.h>
#include <bank/scan.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bank {

// The repair command on a bank file, the one way the program reads a bank: it feeds the
// bank's session from the file. scan() opens the bank and makes its first read, which the
// session's scan takes its bytes from, and writeRepairedCopy() goes on from that very read, so
// a bank is read only once. The window, the command line's repair and its
// check all come through here. The buffers are kept from bank to bank, so a batch allocates
// nothing per bank, and a bank of any size needs no more memory than one read's worth.
class BankRepair
{
public:
    BankRepair();

    // Opens the bank at `bankPath` and lists the error bytes of its 64 examined ranges through
    // `session`, the bank's own. The bank stays open for writeRepairedCopy() until the next
    // scan. Throws FileError "Cannot open file \"{path}\". {reason}" or "Cannot read file
    // \"{path}\". {reason}", `path` shown in absolute form: a scan never goes on with part of
    // a bank, and `session` then knows nothing of it.
    ScanResult scan(const std::string &bankPath, RepairSession &session);

    // The rest of the repair command for the bank scanned last, through the same `session`: a
    // clean bank is only reported; otherwise the copy is written as `repaired` (the bank's
    // "corr-" output, see outputsFor()), never over the bank or any of `otherBanks`. Throws
    // InOutError, or FileError "Cannot create file ..." for a name longer than the file system
    // takes.
    Outcome writeRepairedCopy(RepairSession &session, const Output &repaired,
                              std::span<const FileIdentity> otherBanks = {});

    // Who may read the bank scanned last, as it was when it was opened; nothing before a scan
    // opened one.
    const std::optional<ReadAccess> &bankAccess() const noexcept { return m_bank.readAccess(); }
    // The size of the bank scanned last, as it was when it was opened.
    std::uint64_t bankSize() const noexcept { return m_bank.size(); }

private:
    // Returns whether, and why, the copy was kept private.
    KeptPrivate copyTo(RepairSession &session, const std::string &outputPath,
                       std::span<const FileIdentity> otherBanks);

    PosixFile m_bank;
    std::vector<std::uint8_t, PageAligned<std::uint8_t>> m_buffer; // one read of the bank
    std::size_t m_buffered = 0; // bytes of the last read in m_buffer
    bool m_atEnd = false;       // the last read reached the bank's end
    Pieces m_pieces;
    std::vector<FileIdentity> m_protected;
};

} // namespace bank
