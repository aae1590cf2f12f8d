/*
 * Converts between QString and code page bytes, with UTF-8 as the step in between.
 */
#include "CodePageString.h"

#include <bank/code_page.h>

namespace strings {

QString fromCodePage(std::string_view bytes)
{
    return QString::fromStdString(bank::codePageToUtf8(bytes));
}

std::string toCodePage(const QString &text)
{
    return bank::utf8ToCodePage(text.toStdString());
}

} // namespace strings
