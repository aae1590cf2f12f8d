#pragma once

#include <bank/layout.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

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

inline std::string native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// Makes a file that nobody may write, root included: read-only for an ordinary user, and
// immutable for root (who ignores permission bits). False where that cannot be done.
inline bool makeUnwritable(const QString &path, bool unwritable = true)
{
    if (::geteuid() != 0)
        return QFile::setPermissions(path, unwritable ? QFile::ReadOwner
                                                      : QFile::ReadOwner | QFile::WriteOwner);
    const int descriptor = ::open(native(path).c_str(), O_RDONLY | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    flags = unwritable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(descriptor);
    return done;
}

} // namespace fixtures
