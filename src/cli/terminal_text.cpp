/*
 * Copies a text one UTF-8 character at a time, with control characters and stray bytes turned into
 * \xNN. Each pass takes at least one byte off the front, which is what ends the loop.
 */
#include "terminal_text.h"

#include <bank/text_controls.h>

#include <cstdio>

namespace cli {

namespace {

void escape(std::string_view bytes, std::string &shown)
{
    for (const char byte : bytes) {
        // Room for four characters, such as \x1B, and the closing zero.
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(byte));
        shown += escaped;
    }
}

} // namespace

std::string terminalText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        char32_t character = 0;
        std::size_t length = bank::utf8CharacterLength(text, character);
        if (length == 0) {
            escape(text.substr(0, 1), shown);
            // The stray byte alone is stepped over, so a valid character right behind it still
            // passes unchanged.
            length = 1;
        } else if (bank::isTextControl(character)) {
            escape(text.substr(0, length), shown);
        } else {
            shown.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return shown;
}

} // namespace cli
