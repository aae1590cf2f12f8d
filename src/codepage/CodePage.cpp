#include "CodePage.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <array>

namespace platform {

namespace {

// Qt's converter (backed by ICU) decodes all 256 bytes of windows-1252, including the five
// bytes the code page leaves undefined, which come back as the C1 control of the same number.
// The encoding table is the decoding table read backwards, so the round trip holds by design.
// Without the converter there is no stand-in: Latin-1 would quietly turn the euro sign and the
// other bytes 0x80 to 0x9F into different characters, in the list and in the saved files.
struct CodePageTables
{
    std::array<QChar, 256> decode{};
    QHash<char16_t, char> encode;

    CodePageTables()
    {
        QStringDecoder decoder(CodePageName);
        if (!decoder.isValid())
            qFatal("%s", qPrintable(missingCodePageText()));
        for (int byte = 0; byte < 256; ++byte) {
            const char raw = static_cast<char>(byte);
            const QString decoded = decoder.decode(QByteArrayView(&raw, 1));
            decode[byte] = decoded.size() == 1 ? decoded.front() : QChar(byte);
            encode.insert(decode[byte].unicode(), raw);
        }
    }
};

const CodePageTables &tables()
{
    static const CodePageTables instance;
    return instance;
}

} // namespace

QString missingCodePageText()
{
    return QStringLiteral("The %1 text converter is missing from this Qt installation (it comes "
                          "with ICU); the error lists cannot be read or written without it.")
        .arg(QLatin1String(CodePageName));
}

bool codePageAvailable()
{
    return QStringDecoder(CodePageName).isValid();
}

QString fromCodePage(std::string_view bytes)
{
    const auto &decode = tables().decode;
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    for (std::size_t index = 0; index < bytes.size(); ++index)
        text[static_cast<qsizetype>(index)] = decode[static_cast<unsigned char>(bytes[index])];
    return text;
}

std::string toCodePage(const QString &text)
{
    const auto &encode = tables().encode;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text[index];
        if (character.isHighSurrogate() && index + 1 < text.size() &&
            text[index + 1].isLowSurrogate())
            ++index; // one character outside the code page, one '?'
        bytes += encode.value(character.unicode(), '?');
    }
    return bytes;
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

std::string toNativePath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString fromNativePath(std::string_view path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

} // namespace platform
