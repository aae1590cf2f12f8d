#pragma once

#include "page_aligned.h"
#include "posix_file.h"
#include <bank/bank_io.h>
#include <bank/names.h>
#include <bank/outcome.h>
#include <bank/repair_copy.h>
#include <bank/repair_session.h>
#include <bank/scan.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bank {

// A bank file and its repaired copy, as the core's repair command reads and writes them: the
// one way the program reads a bank. The bank is opened by its first read, which the scan takes
// its bytes from, and the copy goes on from that very read, so a bank is read only once. The
// window, the command line's repair and its check all come through here. The read buffer is
// kept from bank to bank, so a batch reads every bank into the same memory, and a bank of any
// size needs no more memory than one read's worth.
class BankFile : public BankSource, public OutputSink
{
public:
    BankFile();

    // The repair command on the bank at `bankPath`, whole, through `session`, the bank's own
    // (see RepairSession::repair()): its error lines added to `list`, and where it has error
    // bytes its copy written as `repaired` (the bank's "corr-" output, see outputsFor()), never
    // over the bank or any of `otherBanks`. A failure is part of the result: "Cannot open file
    // \"{path}\". {reason}" or "Cannot read file \"{path}\". {reason}" (`path` shown in absolute
    // form) where the scan could not read the bank, an InOutError of the copy's, or "Cannot
    // create file ..." for a name longer than the file system takes.
    RepairResult repair(const std::string &bankPath, RepairSession &session, std::string_view list,
                        const Output &repaired, std::span<const FileIdentity> otherBanks = {});

    // The bank at `bankPath` as the source of a command (see RepairSession::repair()), read
    // from its start; no output of it lands on the bank or any of `otherBanks`.
    BankSource &read(const std::string &bankPath, std::span<const FileIdentity> otherBanks);

    // The check command on the bank at `bankPath` (see RepairSession::check()): the repair's
    // scan alone, its error lines added to `list`; the command line's check and the window's
    // scan step run it. A failure is part of the result, as for the repair.
    RepairResult check(const std::string &bankPath, RepairSession &session, std::string_view list);
    // The same, for its error bytes alone; throws the failures above: a scan never goes on
    // with part of a bank, and `session` then knows nothing of it.
    ScanResult scan(const std::string &bankPath, RepairSession &session);

    // Who may read the bank read last, as it was when it was opened; nothing before one was.
    const std::optional<ReadAccess> &bankAccess() const noexcept { return m_bank.readAccess(); }
    // The size of the bank read last, as it was when it was opened.
    std::uint64_t bankSize() const noexcept { return m_bank.size(); }

    // The bank's bytes, as the core reads them, and its size as it was when it was opened.
    std::span<const std::uint8_t> next() override;
    std::optional<std::uint64_t> size() const override;
    // The repaired copy, as the core writes it, and whether it could be.
    std::unique_ptr<OutputFile> create(const Output &output) override;
    void check(const Output &output) override;

private:
    // The files the copy never replaces: the bank read last and the other banks.
    std::span<const FileIdentity> protectedFiles();
    // Whether the bank, read to its end, was written to meanwhile: its size or times moved,
    // or its first bytes or those of the last read are no longer those that were read.
    bool changedWhileRead();
    // The bank at `bankPath` is read next, from its start.
    void startReading(const std::string &bankPath, std::span<const FileIdentity> otherBanks);

    std::string m_bankPath;
    PosixFile m_bank;
    FolderReaches m_reaches; // kept for every bank this object reads
    std::vector<std::uint8_t, PageAligned<std::uint8_t>> m_buffer; // one read of the bank
    std::size_t m_buffered = 0; // bytes of the last read in m_buffer
    bool m_opened = false;      // the bank was opened and read once
    bool m_atEnd = false;       // the last read reached the bank's end
    std::vector<FileIdentity> m_protected;
    std::vector<std::uint8_t> m_head; // the bytes the scan took, to be found again at the end
};

} // namespace bank
