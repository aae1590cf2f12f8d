#pragma once

#include <bank/bank_image.h>
#include <bank/error_list.h>
#include <bank/layout.h>
#include <bank/text_controls.h>
#include <bank_maker.h>
#include <files/bank_file.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The repair command as the window and the command line run it: the scan's one read of the
// bank, then the copy into `outputFolder`, or beside the bank.
inline bank::Outcome repairBank(const QString &bankPath, const QString &outputFolder = {})
{
    bank::BankFile repair;
    bank::RepairSession session(QFileInfo(bankPath).fileName().toStdString(), bank::visibleText);
    const bank::RepairResult result =
        repair.repair(native(bankPath), session, {},
                      bank::outputsFor(native(bankPath), native(outputFolder)).repaired);
    if (result.failure)
        std::rethrow_exception(result.failure->thrown);
    return {result.message, result.written.empty() ? std::string() : result.written.front()};
}

// Who may read the bank at `bankPath`, as the scan finds it when it opens the bank (opened
// here past the file operations that a test may make fail).
inline std::optional<bank::ReadAccess> accessOf(const QString &bankPath)
{
    const int bank = ::open(native(bankPath).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status
    {
    };
    std::optional<bank::ReadAccess> access;
    if (bank >= 0 && ::fstat(bank, &status) == 0)
        access = bank::readAccessOf(bank, status, native(bankPath));
    if (bank >= 0)
        ::close(bank);
    return access;
}

} // namespace fixtures
