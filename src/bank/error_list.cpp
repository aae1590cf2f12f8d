#include "error_list.h"

namespace bank {

std::string_view beforeFirstZero(std::string_view line)
{
    return line.substr(0, line.find('\0'));
}

std::string listAppendPiece(bool emptyOrEndsWithBreak, std::string_view line)
{
    const std::string_view kept = beforeFirstZero(line);
    if (emptyOrEndsWithBreak)
        return std::string(kept) + std::string(LineBreak);
    return std::string(LineBreak) + std::string(kept);
}

void appendListLine(std::string &text, std::string_view line)
{
    text += listAppendPiece(text.empty() || text.ends_with(LineBreak), line);
}

} // namespace bank
