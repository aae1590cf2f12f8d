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

// The lists are built here alone, whole, and every front end shows what it gets.
// The list of a newly chosen bank: its three header lines, each followed by CR LF.
std::string newErrorList(std::string_view bankName);
// `list` (as the user may have changed it) with one line for each error byte `scan` found.
std::string withErrorLines(std::string list, const ScanResult &scan);
// Whether the list shows after `scan`: once it lists an error byte. Before a scan, and after one
// that found none, nothing listed reads as no list at all, not as a list without errors.
bool listShows(const ScanResult &scan);
// The error list right after the repair command: the header lines, then one line per error
// byte found.
std::string errorListText(std::string_view bankName, const ScanResult &scan);

} // namespace bank
