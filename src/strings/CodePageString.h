#pragma once

#include <QString>

#include <string>
#include <string_view>

// Bank names and the saved error list are single-byte text in the Western Windows code page
// (windows-1252), as the banks were written; here as QString, through the core's table
// (bank/code_page.h), so that the windows, the command line and the web page read and write it
// alike.
namespace strings {

QString fromCodePage(std::string_view bytes);

// Characters the code page cannot hold become '?'.
std::string toCodePage(const QString &text);

} // namespace strings
