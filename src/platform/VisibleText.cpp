#include "VisibleText.h"

#include <bank/text_controls.h>

namespace platform {

// Converts to UTF-8 and back, because the core works on std::string.
QString visibleText(const QString &name)
{
    return QString::fromStdString(bank::visibleText(name.toStdString()));
}

} // namespace platform
