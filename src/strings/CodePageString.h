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

// A file name as the file system spells it (bytes), in the code page, for the error list. A
// name that is not UTF-8 is taken to be in the code page already, and kept byte for byte.
std::string codePageName(std::string_view nativeFileName);

} // namespace strings
