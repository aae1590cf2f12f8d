#pragma once

#include "scan.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace bank {

// What a command did: the message for the user, and the file it wrote (empty when none).
struct Outcome
{
    std::string message;
    std::string writtenPath;
};

// Why a command stopped: its text as the user is shown it, and the output it was about (empty:
// the bank itself). `thrown` is the failure itself, for a front end that shows failures at
// one boundary.
struct CommandFailure
{
    std::string text;
    std::string outputPath;
    std::exception_ptr thrown;
};

// The whole result of the repair command (and of the check, its scan alone): the list as it
// then shows, and whether it shows (once an error byte is listed); the count of error bytes once
// the scan completed, and the error bytes found; the message, with its notes (where the copy
// could not be written, the count in words); the outputs written; and the failure that stopped
// it, or the Cancel.
struct RepairResult
{
    std::string list;
    bool listShows = false;
    std::optional<int> errorCount;
    std::vector<FoundError> found;
    std::string message;
    std::vector<std::string> written;
    std::optional<CommandFailure> failure;
    // The user cancelled the command while it wrote its output, which was given up.
    bool cancelled = false;
};

} // namespace bank
