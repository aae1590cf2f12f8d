#pragma once

#include <QString>

namespace platform {

// A file name as the windows show it, by the core's rule for names on screen
// (bank::visibleText): every character that would break a line, move the text or turn its
// direction is made visible instead, as its control picture or its code ("<U+202E>").
QString visibleText(const QString &name);

} // namespace platform
