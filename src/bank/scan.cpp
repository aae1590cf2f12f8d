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

std::vector<std::string> errorLines(const BankImage &image)
{
    std::vector<std::string> lines;
    for (int slot = 0; slot < SoundCount; ++slot) {
        const std::string name = soundName(image, slot);
        for (int found = errorsInSlot(image, slot); found > 0; --found)
            lines.push_back(errorLine(static_cast<int>(lines.size()) + 1, slot + 1, name));
    }
    return lines;
}

std::string errorLine(int count, int soundNumber, std::string_view name)
{
    const char *separator = soundNumber < 10 ? ")  " : ") ";
    return std::to_string(count) + separator + std::to_string(soundNumber) + ". " +
           std::string(name);
}

} // namespace bank
