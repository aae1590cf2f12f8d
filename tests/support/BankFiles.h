#pragma once

#include <bank/bank_image.h>
#include <bank/bank_repair.h>
#include <bank/layout.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>


// Banks made by code for the tests.
namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

// A bank of `size` bytes without any error byte: slot n is named "Sound nn  " and every other
// byte has a value that tells its offset apart from its neighbours.
inline Bytes cleanBank(std::size_t size = bank::ImageSize)
{
    Bytes bytes(size);
    for (std::size_t offset = 0; offset < size; ++offset)
        bytes[offset] = static_cast<std::uint8_t>(1 + offset % 251); // 1..251, never 0xFE
    for (int slot = 0; slot < bank::SoundCount; ++slot) {
        char name[12];
        std::snprintf(name, sizeof name, "Sound %02d  ", slot + 1);
        for (std::size_t index = 0; index < bank::NameLength; ++index) {
            const std::size_t offset = bank::SlotSize * slot + index;
            if (offset < size)
                bytes[offset] = static_cast<std::uint8_t>(name[index]);
        }
    }
    return bytes;
}

inline Bytes withErrorsAt(Bytes bytes, std::initializer_list<std::size_t> offsets)
{
    for (std::size_t offset : offsets)
        bytes.at(offset) = bank::ErrorByte;
    return bytes;
}

// What a scan reads of `bytes`: its first bytes, zeros past its end.
inline bank::BankImage imageOf(const Bytes &bytes)
{
    bank::BankImage image{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), image.size()), image.begin());
    return image;
}

// Every examined position of all 64 sounds holds an error byte: the largest list there is.
inline Bytes everyExaminedPositionBank()
{
    Bytes bytes = cleanBank();
    for (int slot = 0; slot < bank::SoundCount; ++slot)
        for (std::size_t offset = bank::firstExaminedOffset(slot);
             offset <= bank::lastExaminedOffset(slot); ++offset)
            bytes[offset] = bank::ErrorByte;
    return bytes;
}

// Sound 2 is named with bytes of every kind (Western letters, undefined code-page bytes, a
// control byte, a tab, a backslash) and sound 3 with a zero byte that cuts its lines short.
inline constexpr char WesternName[10] = {'\x80', '\x81', '\xA0', '\xC4', '\xE9',
                                         '\xFF', '\x01', '\t',   'z',    '\\'};
inline constexpr char CutName[10] = {'Z', 'e', 'r', 'o', 0, 'c', 'u', 't', ' ', ' '};

// A bank with those two names, longer than the image, with error bytes in sounds 2 (two), 3,
// 10 and 64 and two more outside the examined ranges.
inline Bytes unusualNamesBank()
{
    Bytes bank = cleanBank(bank::ImageSize + 3000);
    std::copy_n(WesternName, 10, bank.begin() + 256);
    std::copy_n(CutName, 10, bank.begin() + 512);
    return withErrorsAt(bank, {300, 301, 600, 9 * 256 + 11, 16384, 20000, 30000});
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
inline QByteArray headerLines(const QByteArray &bankName)
{
    return "Brindle Sound bank \"" + bankName + "\".\r\nLIST OF SOUNDS with ERRORS:\r\n\r\n";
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
    bank::BankRepair repair;
    bank::RepairSession session(QFileInfo(bankPath).fileName().toStdString());
    repair.scan(native(bankPath), session);
    return repair.writeRepairedCopy(
        session, bank::outputsFor(native(bankPath), native(outputFolder)).repaired);
}

} // namespace fixtures
