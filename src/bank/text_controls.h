#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The characters that a name may carry but must never act on a screen: those that could move
// the cursor, break a line, rewrite the screen or turn the text around. Both ways of showing a
// name (escaped on a terminal, made visible in a window or a page) take them from here.
namespace bank {

// The C0 controls and DEL, the C1 controls (U+0080 to U+009F), the bidirectional controls and
// marks (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) and the line and
// paragraph separators (U+2028, U+2029).
bool isTextControl(char32_t character);

// The length of the valid UTF-8 character at the start of `text` (not empty), setting
// `character`; 0 when its first byte does not begin one (a stray byte, an overlong form, a
// surrogate, a value past U+10FFFF, a sequence cut short).
std::size_t utf8CharacterLength(std::string_view text, char32_t &character);

// How many bytes at the start of `text`, where utf8CharacterLength() finds no character, one
// U+FFFD stands for: the longest start of a valid sequence there, and at least one byte ("E2 82"
// cut short is one, "ED A0 80", a surrogate, three), as browsers and the JSON library count.
std::size_t invalidUtf8Length(std::string_view text);

// Whether `text` is UTF-8 throughout.
bool isValidUtf8(std::string_view text);

// Appends `character`, below U+10000, to `out` in UTF-8.
void appendUtf8(std::string &out, char32_t character);

// `name` (UTF-8) as a window or the page shows it: the C0 controls and DEL as their control
// pictures (U+2400 to U+2421, as the error list shows a lone CR or LF), the other controls
// above as their code ("<U+202E>"), and what is not valid UTF-8 as U+FFFD (see
// invalidUtf8Length()).
std::string visibleText(std::string_view name);

} // namespace bank
