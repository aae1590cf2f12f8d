#pragma once

#include "scan.h"

#include <array>
#include <string>
#include <string_view>

// The error list is one text whose lines are separated by CR LF, in a single-byte code page.
namespace bank {

inline constexpr std::string_view LineBreak = "\r\n";

// A line enters the list as a zero-terminated text: only what stands before its first zero byte.
std::string_view beforeFirstZero(std::string_view line);

// What adding `line` appends to the list: the line then CR LF when the list is empty or ends
// with a line break, otherwise CR LF then the line; in both cases only up to the first zero
// byte, so a line cut short by a zero byte goes in without its CR LF.
std::string listAppendPiece(bool emptyOrEndsWithBreak, std::string_view line);

void appendListLine(std::string &text, std::string_view line);

// The three lines that head every error list; `bankName` is the bank's file name in the code
// page. The third one is empty.
std::array<std::string, 3> headerLines(std::string_view bankName);

// The error list as the window holds it right after the repair command: the header lines,
// then one line per error byte found.
std::string errorListText(std::string_view bankName, const ScanResult &scan);

} // namespace bank
