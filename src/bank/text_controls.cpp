/*
 * Decodes, checks and encodes UTF-8 by hand, and builds on that the readable form of a name.
 * visibleText() takes one character at a time: utf8CharacterLength() decodes it, and where that
 * returns 0, invalidUtf8Length() says how many bytes to replace together. Both expect text that is
 * not empty, which the loops here check before each call.
 */
#include "text_controls.h"

#include <cstdint>

namespace bank {

bool isTextControl(char32_t character)
{
    return character < 0x20 || (character >= 0x7F && character <= 0x9F) || character == 0x061C ||
           character == 0x200E || character == 0x200F ||
           (character >= 0x2028 && character <= 0x202E) ||
           (character >= 0x2066 && character <= 0x2069);
}

std::size_t utf8CharacterLength(std::string_view text, char32_t &character)
{
    const auto lead = static_cast<std::uint8_t>(text[0]);
    std::size_t length = 0;
    if (lead < 0x80) {
        character = lead;
        return 1;
    }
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
        // Each continuation byte adds six bits: E2 82 AC starts as 0x02, becomes 0x82 and ends as
        // 0x20AC.
        character = (character << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
    const bool overlong =
        (length == 3 && character < 0x800) || (length == 4 && character < 0x10000);
    // `character` may already hold a partial or rejected value when 0 is returned, so callers test
    // the length first.
    if (overlong || (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF)
        return 0;
    return length;
}

std::size_t invalidUtf8Length(std::string_view text)
{
    const auto lead = static_cast<std::uint8_t>(text[0]);
    // The bytes that may follow the lead: narrower for the first continuation after E0, ED, F0
    // and F4, which keeps out overlong forms, surrogates and values past U+10FFFF.
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        // A byte that cannot begin a sequence is replaced alone.
        return 1;
    }
    // Counts the lead and the continuations that fit. F0 9F 98 followed by a letter gives 3, so
    // those three bytes become one U+FFFD and the letter is kept.
    std::size_t index = 1;
    for (; index < length && index < text.size(); ++index) {
        const auto next = static_cast<std::uint8_t>(text[index]);
        if (next < low || next > high)
            break;
        // The narrowed range holds for the first continuation alone; later ones may be anything
        // from 80 to BF.
        low = 0x80;
        high = 0xBF;
    }
    return index;
}

bool isValidUtf8(std::string_view text)
{
    // Empty text passes as valid, and the first bad sequence ends the check.
    while (!text.empty()) {
        char32_t character = 0;
        const std::size_t length = utf8CharacterLength(text, character);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

void appendUtf8(std::string &out, char32_t character)
{
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        // Three bytes are the longest form written: U+202E becomes E2 80 AE. A larger character
        // would need a fourth byte, hence the limit on the argument.
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

std::string visibleText(std::string_view name)
{
    std::string shown;
    shown.reserve(name.size());
    while (!name.empty()) {
        char32_t character = 0;
        std::size_t length = utf8CharacterLength(name, character);
        if (length == 0) {
            appendUtf8(shown, 0xFFFD);
            // Replaces the 0 with at least 1, without which the loop would not advance.
            length = invalidUtf8Length(name);
        } else if (character < 0x20) {
            // The pictures lie in the order of the controls, so a line feed, 0x0A, becomes U+240A.
            // This test and the one for DEL come before isTextControl(), which would also match
            // both.
            appendUtf8(shown, 0x2400 + character);
        } else if (character == 0x7F) {
            appendUtf8(shown, 0x2421);
        } else if (isTextControl(character)) {
            // Every such control lies below U+10000: four hexadecimal digits.
            constexpr std::string_view Digits = "0123456789ABCDEF";
            shown += "<U+";
            // Takes the digits from the highest down, leading zeros included: U+0085 gives 0, 0,
            // 8, 5.
            for (const int shift : {12, 8, 4, 0})
                shown += Digits[(character >> shift) & 0xF];
            shown += '>';
        } else {
            // Copies the original bytes, so four-byte characters pass although appendUtf8() cannot
            // write them.
            shown.append(name.substr(0, length));
        }
        name.remove_prefix(length);
    }
    return shown;
}

} // namespace bank
