#pragma once

#include "bank_image.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bank {

// One error byte that the scan found in a sound's examined range.
struct FoundError
{
    int number = 0;           // running number in the list, from 1
    int sound = 0;            // sound number, 1 to 64
    std::string name;         // the sound's ten name bytes, exactly as stored
    std::uint64_t offset = 0; // where the error byte lies in the bank
};

// What one scan of a bank found: the error bytes of the 64 examined ranges, slot after slot.
struct ScanResult
{
    std::vector<FoundError> found;

    int errorCount() const { return static_cast<int>(found.size()); }
    bool clean() const { return found.empty(); }
};

// The ten name bytes of `slot`, exactly as stored (zero and control bytes included).
std::string soundName(BankImageView image, int slot);

// Every error byte of the 64 examined ranges of `image`, numbered from 1.
ScanResult scanImage(BankImageView image);

// One line of the error list: "{count})  {sound}. {name}" for sounds 1 to 9 and
// "{count}) {sound}. {name}" from sound 10 on, so that the names line up.
std::string errorLine(int count, int soundNumber, std::string_view name);
std::string errorLine(const FoundError &error);

} // namespace bank
