#pragma once

#include <bank/bank_image.h>
#include <bank/error_list.h>
#include <bank/layout.h>
#include <bank/text_controls.h>
#include <bank_maker.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Banks made by code for the tests, by the one maker of test banks (tools/banks).
namespace fixtures {

using banks::Bytes;
using banks::cleanBank;
using banks::everyExaminedPositionBank;
using banks::unusualNamesBank;
using banks::WesternName;
using banks::withErrorsAt;

// What a scan reads of `bytes`: its first bytes, zeros past its end.
inline bank::BankImage imageOf(const Bytes &bytes)
{
    bank::BankImage image{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), image.size()), image.begin());
    return image;
}

// What the error list of that bank holds after its header lines: a line cut at the zero byte
// loses its line break, so every later line goes in behind a line break of its own.
inline QByteArray unusualNamesLines()
{
    const QByteArray western(WesternName, 10);
    return "1)  2. " + western + "\r\n2)  2. " + western +
           "\r\n3)  3. Zero\r\n4) 10. Sound 10  \r\n5) 64. Sound 64  ";
}

// The three lines that head every error list, each with its CR LF.
// The list of a newly chosen bank, as the core builds it (its texts are pinned in the core's
// own tests).
inline QByteArray headerLines(const QByteArray &bankName)
{
    return QByteArray::fromStdString(bank::newErrorList(bankName.toStdString()));
}

inline void writeFile(const QString &path, const Bytes &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write fixture %s", qPrintable(path));
    file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// A tree of files below `root`, each made with the folders above it.
inline void writeTree(const QString &root, const QList<std::pair<QString, Bytes>> &files)
{
    for (const auto &[path, bytes] : files) {
        QDir(root).mkpath(QFileInfo(path).path());
        writeFile(QDir(root).filePath(path), bytes);
    }
}

// Every file below `folder`, hidden ones too, by its path there, with its bytes.
inline QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator every(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (every.hasNext()) {
        const QString path = every.next();
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

inline QByteArray asByteArray(const Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// A string of the core's (a message, a line) as bytes, to compare with what a program wrote.
inline QByteArray bytesOf(const std::string &text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace fixtures
