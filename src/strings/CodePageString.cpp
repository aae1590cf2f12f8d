#include "CodePageString.h"

#include <bank/code_page.h>

#include <QStringDecoder>

namespace strings {

QString fromCodePage(std::string_view bytes)
{
    return QString::fromStdString(bank::codePageToUtf8(bytes));
}

std::string toCodePage(const QString &text)
{
    return bank::utf8ToCodePage(text.toStdString());
}

std::string codePageName(std::string_view nativeFileName)
{
    // A name that is not UTF-8 was most likely written in the old code page itself (copied from
    // an old Windows disk, say): its bytes are kept as they are.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(
        QByteArrayView(nativeFileName.data(), static_cast<qsizetype>(nativeFileName.size())));
    if (utf8.hasError())
        return std::string(nativeFileName);
    return toCodePage(decoded);
}

} // namespace strings
