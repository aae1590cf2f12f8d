#pragma once

#include <string>
#include <string_view>

// What the command line alone says: its summary and failure lines, and its own name.
namespace cli {

// The command line's summary line of a checked bank: "{bank}: no errors", "1 error", "{n}
// errors".
std::string checkSummary(std::string_view bankPath, int errorCount);

// The command line's line for a bank that failed: "brindle-fixer-cli: {bank}: {text}." or,
// when the failure is about an output file, "brindle-fixer-cli: {bank}: cannot write
// \"{output}\": {text}.".
std::string failureLine(std::string_view bankPath, std::string_view failureText,
                        std::string_view outputPath);

// The command line's name, before each of its failure lines, as GNU tools do.
inline constexpr std::string_view CommandLineName = "brindle-fixer-cli";

// The command line's last word when its own output could not be written.
std::string standardOutputFailure(int error);

} // namespace cli
