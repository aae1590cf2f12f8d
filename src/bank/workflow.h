#pragma once

#include "posix_file.h"

#include <span>
#include <string>
#include <string_view>

// The program's two commands after the scan, as both the window and the command line run them.
// Names and messages use the bank's path as bytes; the front ends only show what comes back.
namespace bank {

// What a command did: the message for the user, and the file it wrote (empty when none).
struct Outcome
{
    std::string message;
    std::string writtenPath;
};

// The repair command once its scan has found `errorCount` error bytes: a clean bank is only
// reported; otherwise the repaired copy "corr-{name}" is written into `outputFolder`, or beside
// the bank when that is empty. No output lands on the bank or on any of `otherBanks`. Throws
// InOutError when the copy fails.
Outcome repairAfterScan(const std::string &bankPath, int errorCount,
                        std::string_view outputFolder = {},
                        std::span<const FileIdentity> otherBanks = {});

// The export of the error list: with an error count of 0 there is nothing to save and no file
// is touched; otherwise `listText` is saved as "err-{base}.txt" into `outputFolder`, or beside
// the bank. Throws FileError when the save fails.
Outcome saveErrorList(const std::string &bankPath, int errorCount, std::string_view listText,
                      std::string_view outputFolder = {},
                      std::span<const FileIdentity> otherBanks = {});

} // namespace bank
