#pragma once

#include <string>
#include <string_view>

namespace bank {

// `text` (a file name or a line that holds one, UTF-8 or any bytes) as a terminal may be given
// it: every byte of a character that could move the cursor, rewrite the screen or turn the
// text around is written as \xNN instead, as `ls` escapes names. Those are the C0 controls
// (line feed included) and DEL, the C1 controls (as UTF-8, U+0080 to U+009F, or as single
// bytes), the bidirectional controls U+202A to U+202E and U+2066 to U+2069, and every byte
// that is not part of valid UTF-8. Everything else passes unchanged.
std::string terminalText(std::string_view text);

} // namespace bank
