/*
 * Makes text fit for a terminal by walking it from the front, one character per step. Each step
 * decodes a character, then copies it, or escapes its bytes if it is a control or not valid UTF-8.
 * The view shrinks by the length handled, at least one byte, so the loop ends.
 */
#include "terminal_text.h"

#include <cstdint>
#include <cstdio>

namespace bank {

namespace {

// The length of the valid UTF-8 character at the start of `text`, or 0.
std::size_t characterLength(std::string_view text, char32_t &character)
{
    // Reads the first byte unchecked, so `text` must not be empty; the loop in terminalText() sees
    // to that.
    const auto lead = static_cast<std::uint8_t>(text[0]);
    std::size_t length = 0;
    if (lead < 0x80) {
        character = lead;
        return 1;
    }
    // C0 and C1 could begin only overlong forms of ASCII, so two-byte leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        character = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        character = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        character = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t index = 1; index < length; ++index) {
        const auto next = static_cast<std::uint8_t>(text[index]);
        if ((next & 0xC0) != 0x80)
            return 0;
        character = (character << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
    const bool overlong = (length == 3 && character < 0x800) || (length == 4 && character < 0x10000);
    if (overlong || (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF)
        return 0;
    return length;
}

bool isControl(char32_t character)
{
    return character < 0x20 || (character >= 0x7F && character <= 0x9F) ||
           (character >= 0x202A && character <= 0x202E) ||
           (character >= 0x2066 && character <= 0x2069);
}

void escape(std::string_view bytes, std::string &shown)
{
    for (const char byte : bytes) {
        char escaped[5];
        // The cast keeps bytes from 0x80 up from being sign-extended into eight digits where char
        // is signed. The buffer holds the four characters and the closing zero.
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
        std::size_t length = characterLength(text, character);
        if (length == 0) {
            // Just one byte is given up, so that a good character right behind a broken start
            // survives: E2 82 41 becomes \xE2\x82A.
            escape(text.substr(0, 1), shown);
            length = 1;
        } else if (isControl(character)) {
            escape(text.substr(0, length), shown);
        } else {
            shown.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return shown;
}

} // namespace bank
