#pragma once

#include "posix_file.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

// What the program's commands give back, and the export of the error list, as both the window
// and the command line run it (the repair command is BankRepair). Names and messages use the
// bank's path as bytes; the front ends only show what comes back.
namespace bank {

// What a command did: the message for the user, and the file it wrote (empty when none).
struct Outcome
{
    std::string message;
    std::string writtenPath;
};

// The export of the error list. `checkedErrorCount` is the error count of the completed scan
// of this bank that the list comes from; nothing when it does not come from one (no scan since
// the bank was chosen, or the last one failed), and then nothing is claimed about the bank.
// Without a count, or with a count of 0, there is nothing to save and no file is touched;
// otherwise `listText` is saved as "err-{base}.txt" into `outputFolder`, or beside the bank,
// and never over a bank: `banks` are those of the call, this one among them; when empty, this
// bank alone. Throws FileError when the save fails.
Outcome saveErrorList(const std::string &bankPath, std::optional<int> checkedErrorCount,
                      std::string_view listText, std::string_view outputFolder = {},
                      std::span<const FileIdentity> banks = {});

} // namespace bank
