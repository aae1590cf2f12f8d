/*
 * Searches the bank slot by slot for the error byte and turns each hit into a numbered record,
 * which errorLine() then formats as text. Slots count from 0 here, while the sound numbers handed
 * out count from 1.
 */
#include "scan.h"

#include <algorithm>
#include <cstring>

namespace bank {

std::string soundName(BankImageView image, int slot)
{
    // No range check: the caller keeps `slot` between 0 and SoundCount - 1.
    const auto first = image.begin() + static_cast<std::ptrdiff_t>(SlotSize * slot);
    return std::string(first, first + NameLength);
}

ScanResult scanImage(BankImageView image)
{
    ScanResult result;
    for (int slot = 0; slot < SoundCount; ++slot) {
        const std::uint8_t *next = image.data() + firstExaminedOffset(slot);
        // The last examined offset is inclusive, so one is added to get the end that memchr() must
        // not reach.
        const std::uint8_t *const end = image.data() + lastExaminedOffset(slot) + 1;
        std::string name;
        while (const void *found =
                   std::memchr(next, ErrorByte, static_cast<std::size_t>(end - next))) {
            const auto *error = static_cast<const std::uint8_t *>(found);
            // Read at the first hit and reused for the slot's later ones.
            if (name.empty())
                name = soundName(image, slot);
            result.found.push_back({result.errorCount() + 1, slot + 1, name,
                                    static_cast<std::uint64_t>(error - image.data())});
            next = error + 1;
        }
    }
    return result;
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
