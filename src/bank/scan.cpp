#include "scan.h"

#include <algorithm>
#include <cstring>

namespace bank {

std::string soundName(const BankImage &image, int slot)
{
    const auto first = image.begin() + static_cast<std::ptrdiff_t>(SlotSize * slot);
    return std::string(first, first + NameLength);
}

int errorsInSlot(const BankImage &image, int slot)
{
    const auto first = image.begin() + static_cast<std::ptrdiff_t>(firstExaminedOffset(slot));
    const auto last = image.begin() + static_cast<std::ptrdiff_t>(lastExaminedOffset(slot));
    return static_cast<int>(std::count(first, last + 1, ErrorByte));
}

ScanResult scanImage(const BankImage &image)
{
    ScanResult result;
    for (int slot = 0; slot < SoundCount; ++slot) {
        const std::uint8_t *next = image.data() + firstExaminedOffset(slot);
        const std::uint8_t *const end = image.data() + lastExaminedOffset(slot) + 1;
        std::string name;
        while (const void *found =
                   std::memchr(next, ErrorByte, static_cast<std::size_t>(end - next))) {
            const auto *error = static_cast<const std::uint8_t *>(found);
            if (name.empty())
                name = soundName(image, slot);
            result.found.push_back({result.errorCount() + 1, slot + 1, name,
                                    static_cast<std::uint64_t>(error - image.data())});
            next = error + 1;
        }
    }
    return result;
}

ScanResult scanBank(const std::string &bankPath, BankImage &image)
{
    readBankImage(bankPath, image);
    return scanImage(image);
}

std::string errorLine(int count, int soundNumber, std::string_view name)
{
    const char *separator = soundNumber < 10 ? ")  " : ") ";
    return std::to_string(count) + separator + std::to_string(soundNumber) + ". " +
           std::string(name);
}

std::string errorLine(const FoundError &error)
{
    return errorLine(error.number, error.sound, error.name);
}

} // namespace bank
