/*
 * Converts paths through QFile's own file name encoding, so both directions follow the same rules.
 */
#include "NativePath.h"

#include <QFile>

namespace strings {

std::string toNativePath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString fromNativePath(std::string_view path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

} // namespace strings
