/*
 * Puts together the lines the command line reports with and hands them back as strings, with the
 * bank's path copied in byte for byte.
 */
#include "terminal_messages.h"

#include <bank/errors.h>
#include <bank/messages.h>

namespace cli {

std::string checkSummary(std::string_view bankPath, int errorCount)
{
    // Only a count of 1 gets the singular: 0 gives "no errors" and 12 gives "12 errors".
    const std::string counted = errorCount == 0   ? "no errors"
                                : errorCount == 1 ? "1 error"
                                                  : std::to_string(errorCount) + " errors";
    return std::string(bankPath) + ": " + counted;
}

std::string failureLine(std::string_view bankPath, std::string_view failureText,
                        std::string_view outputPath)
{
    // An empty output path means that no output file is to blame.
    const std::string what = outputPath.empty() ? bank::withFullStop(std::string(failureText))
                                                : bank::cannotWriteText(outputPath, failureText);
    return std::string(CommandLineName) + ": " + std::string(bankPath) + ": " + what;
}

std::string standardOutputFailure(int error)
{
    return std::string(CommandLineName) + ": cannot write to standard output: " +
           bank::withFullStop(bank::systemErrorReason(error));
}

} // namespace cli
