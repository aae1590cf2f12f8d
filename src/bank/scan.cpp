#include "scan.h"

#include <algorithm>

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
        if (errorsInSlot(image, slot) == 0)
            continue;
        const std::string name = soundName(image, slot);
        for (std::size_t offset = firstExaminedOffset(slot); offset <= lastExaminedOffset(slot);
             ++offset)
            if (image[offset] == ErrorByte)
                result.found.push_back({result.errorCount() + 1, slot + 1, name, offset});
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
