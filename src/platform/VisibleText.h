#pragma once

#include <QString>

namespace platform {

// A file name as the windows show it: every character that would break a line, move the text
// or turn its direction is made visible instead. The C0 controls and DEL become their control
// pictures (U+2400 to U+2421, as the error list shows a lone CR or LF), the C1 controls and
// the bidirectional controls (U+202A to U+202E, U+2066 to U+2069) their code, as "<U+202E>".
QString visibleText(const QString &name);

} // namespace platform
