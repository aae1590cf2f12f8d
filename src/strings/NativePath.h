#pragma once

#include <QString>

#include <string>
#include <string_view>

// Paths as the file system spells them (bytes, which the core takes) and as Qt shows them.
namespace strings {

std::string toNativePath(const QString &path);
QString fromNativePath(std::string_view path);

} // namespace strings
