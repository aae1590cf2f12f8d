/*
 * Converts text between a single-byte code page and UTF-8, for plain text, file names and lists
 * edited on screen. Both directions share one table: decode() indexes it and encode() searches it,
 * so every byte decodes to a character that encodes back to the same byte. Characters the code
 * page lacks become "?", so the way from UTF-8 can lose text. The list functions also swap line
 * ends for display and restore them.
 */
#include "code_page.h"

#include "text_controls.h"

#include <array>
#include <cstdint>

namespace bank {

namespace {

// Bytes 0x80 to 0x9F; every other byte is the character of the same number.
constexpr std::array<char32_t, 32> High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t LoneCarriageReturn = 0x240D; // SYMBOL FOR CARRIAGE RETURN
constexpr char32_t LoneLineFeed = 0x240A;       // SYMBOL FOR LINE FEED

char32_t decode(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? High[byte - 0x80] : byte;
}

// Returns -1 for a character without a byte. U+20AC is found at index 0 and gives 0x80, while
// U+0080 is neither in the direct ranges nor in the table and gives -1.
int encode(char32_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<int>(character);
    for (std::size_t index = 0; index < High.size(); ++index)
        if (High[index] == character)
            return static_cast<int>(0x80 + index);
    return -1;
}

// The next character of `utf8` from `index`, which it moves past; U+FFFD for what does not
// belong to a valid character, as the one decoder (utf8CharacterLength() and
// invalidUtf8Length()) reads it for names on screen too.
char32_t nextCharacter(std::string_view utf8, std::size_t &index)
{
    char32_t character = 0;
    const std::size_t length = utf8CharacterLength(utf8.substr(index), character);
    if (length == 0) {
        // The callers' loops advance only through `index`, so invalid input must move it too.
        // U+FFFD has no byte, so each invalid stretch ends as one "?".
        index += invalidUtf8Length(utf8.substr(index));
        return 0xFFFD;
    }
    index += length;
    return character;
}

} // namespace

std::string codePageToUtf8(std::string_view bytes)
{
    std::string utf8;
    utf8.reserve(bytes.size());
    for (const char byte : bytes)
        appendUtf8(utf8, decode(static_cast<unsigned char>(byte)));
    return utf8;
}

std::string utf8ToCodePage(std::string_view utf8)
{
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t index = 0; index < utf8.size();) {
        const int byte = encode(nextCharacter(utf8, index));
        bytes += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return bytes;
}

std::string codePageFileName(std::string_view nativeFileName)
{
    // A name that is not valid UTF-8 keeps its bytes, since decoding would turn the invalid ones
    // into "?".
    if (!isValidUtf8(nativeFileName))
        return std::string(nativeFileName);
    return utf8ToCodePage(nativeFileName);
}

std::string listToDisplay(std::string_view listBytes)
{
    std::string display;
    display.reserve(listBytes.size());
    for (std::size_t index = 0; index < listBytes.size(); ++index) {
        const char byte = listBytes[index];
        // Only a full pair becomes a line break; "\r\r\n" shows as U+240D and then a break, which
        // listFromDisplay() turns back into the same three bytes.
        if (byte == '\r' && index + 1 < listBytes.size() && listBytes[index + 1] == '\n') {
            display += '\n';
            ++index;
        } else if (byte == '\r') {
            appendUtf8(display, LoneCarriageReturn);
        } else if (byte == '\n') {
            appendUtf8(display, LoneLineFeed);
        } else {
            appendUtf8(display, decode(static_cast<unsigned char>(byte)));
        }
    }
    return display;
}

std::string listFromDisplay(std::string_view display)
{
    std::string bytes;
    // Each line break grows by one byte; the extra sixteenth is only a guess, and the string grows
    // further if needed.
    bytes.reserve(display.size() + display.size() / 16);
    for (std::size_t index = 0; index < display.size();) {
        const char32_t character = nextCharacter(display, index);
        if (character == '\n') {
            bytes += "\r\n";
        } else if (character == LoneCarriageReturn) {
            bytes += '\r';
        } else if (character == LoneLineFeed) {
            bytes += '\n';
        } else {
            const int byte = encode(character);
            bytes += byte < 0 ? '?' : static_cast<char>(byte);
        }
    }
    return bytes;
}

} // namespace bank
