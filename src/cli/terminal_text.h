#pragma once

#include <string>
#include <string_view>

namespace cli {

// `text` (a file name or a line that holds one, UTF-8 or any bytes) as a terminal may be given
// it: every byte of a character that could move the cursor, rewrite the screen or turn the
// text around is written as \xNN instead, as `ls` escapes names: the text controls of
// bank/text_controls.h (a C1 control also as a single byte) and every byte that is not part of
// valid UTF-8. Everything else passes unchanged.
std::string terminalText(std::string_view text);

} // namespace cli
