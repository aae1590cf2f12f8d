/*
 * Builds the error list by appending one line at a time, each through listAppendPiece(), which
 * looks at how the text so far ends to choose the side the CR LF goes on. The header comes first,
 * then one line per error found.
 */
#include "error_list.h"

namespace bank {

std::string_view beforeFirstZero(std::string_view line)
{
    // Without a zero byte find() gives npos, and substr() then keeps the whole line.
    return line.substr(0, line.find('\0'));
}

std::string listAppendPiece(bool emptyOrEndsWithBreak, std::string_view line)
{
    // The whole piece is cut at the zero byte, so a cut line also loses its trailing CR LF.
    const std::string piece = emptyOrEndsWithBreak ? std::string(line) + std::string(LineBreak)
                                                   : std::string(LineBreak) + std::string(line);
    return std::string(beforeFirstZero(piece));
}

void appendListLine(std::string &text, std::string_view line)
{
    // After a line cut to "ab" the text has no closing break, so the next line "cd" goes in as CR
    // LF "cd", again without one after it.
    text += listAppendPiece(text.empty() || text.ends_with(LineBreak), line);
}

std::array<std::string, 3> headerLines(std::string_view bankName)
{
    return {"Brindle Sound bank \"" + std::string(bankName) + "\".",
            "LIST OF SOUNDS with ERRORS:", ""};
}

std::string newErrorList(std::string_view bankName)
{
    std::string text;
    for (const std::string &line : headerLines(bankName))
        appendListLine(text, line);
    return text;
}

std::string withErrorLines(std::string list, const ScanResult &scan)
{
    for (const FoundError &error : scan.found)
        appendListLine(list, errorLine(error));
    return list;
}

bool listShows(const ScanResult &scan)
{
    return !scan.clean();
}

std::string errorListText(std::string_view bankName, const ScanResult &scan)
{
    return withErrorLines(newErrorList(bankName), scan);
}

} // namespace bank
