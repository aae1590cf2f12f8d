#pragma once

#include <string>
#include <string_view>

// The banks' single-byte code page, Western Windows (windows-1252), with UTF-8 on the other
// side. Every byte 0 to 255 decodes to one character and encodes back to the same byte: the
// five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1
// control of the same number, as Qt's and the browsers' converters have them.
namespace bank {

std::string codePageToUtf8(std::string_view bytes);

// Characters the code page cannot hold become '?', one for each character; so does a byte
// that is not valid UTF-8.
std::string utf8ToCodePage(std::string_view utf8);

// A file name as the file system spells it (bytes), in the code page, for the error list. A
// name that is not UTF-8 was most likely written in the old code page itself (copied from an
// old Windows disk, say): its bytes are kept as they are.
std::string codePageFileName(std::string_view nativeFileName);

// The error list as a text box shows it, in UTF-8: each CR LF a line break ('\n'), and a lone
// CR or LF byte (possible inside a sound name) as its control picture, U+240D or U+240A, so
// that it survives the trip back to bytes. listFromDisplay() is the way back.
std::string listToDisplay(std::string_view listBytes);
std::string listFromDisplay(std::string_view display);

} // namespace bank
