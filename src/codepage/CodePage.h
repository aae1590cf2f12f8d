#pragma once

#include <QString>

#include <string>
#include <string_view>

// Bank names and the saved error list are single-byte text in the Western Windows code page
// (windows-1252), as the banks were written. Every byte 0..255 decodes to one character and
// encodes back to the same byte.
namespace platform {

inline constexpr char CodePageName[] = "windows-1252";

// Whether Qt can convert the code page. Both programs check at start-up and refuse to run
// without it, with missingCodePageText() on standard error.
bool codePageAvailable();
QString missingCodePageText();

QString fromCodePage(std::string_view bytes);

// Characters the code page cannot hold become '?'.
std::string toCodePage(const QString &text);

// A file name as the file system spells it (bytes), in the code page, for the error list. A
// name that is not UTF-8 is taken to be in the code page already, and kept byte for byte.
std::string codePageName(std::string_view nativeFileName);

// Paths as the file system spells them (bytes) and as the windows show them.
std::string toNativePath(const QString &path);
QString fromNativePath(std::string_view path);

} // namespace platform
