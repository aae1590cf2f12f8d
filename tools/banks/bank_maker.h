#pragma once

#include <bank/layout.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <vector>

// The one maker of banks for the tests, the benchmarks and the screenshots: the C++ tests call
// it directly, everything else through the program make_bank beside it.
namespace banks {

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
            const std::size_t offset = bank::SlotSize * static_cast<std::size_t>(slot) + index;
            if (offset < size)
                bytes[offset] = static_cast<std::uint8_t>(name[index]);
        }
    }
    return bytes;
}

// `size` bytes of ordinary data (never an error byte) drawn from `random`, with size / `spacing`
// error bytes at random places: the large banks of the benchmarks and the page's tests.
inline Bytes randomBank(std::size_t size, std::size_t spacing, std::mt19937_64 &random)
{
    Bytes bytes(size);
    for (auto &byte : bytes)
        byte = static_cast<std::uint8_t>(random() % bank::ErrorByte);
    for (std::size_t error = 0; spacing > 0 && error < size / spacing; ++error)
        bytes[random() % size] = bank::ErrorByte;
    return bytes;
}

inline Bytes withErrorsAt(Bytes bytes, std::initializer_list<std::size_t> offsets)
{
    for (std::size_t offset : offsets)
        bytes.at(offset) = bank::ErrorByte;
    return bytes;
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
    Bytes bytes = cleanBank(bank::ImageSize + 3000);
    std::copy_n(WesternName, 10, bytes.begin() + 256);
    std::copy_n(CutName, 10, bytes.begin() + 512);
    return withErrorsAt(bytes, {300, 301, 600, 9 * 256 + 11, 16384, 20000, 30000});
}

// A bank made at random from `seed`, the same for the same seed: of one of the sizes where the
// layout has an edge, or up to 270,000 bytes; without error bytes, or with runs of them
// anywhere; a few sounds named with any bytes at all.
inline Bytes generatedBank(std::uint32_t seed)
{
    std::mt19937 random(seed);
    auto below = [&random](std::size_t bound) {
        return random() % bound;
    };
    const std::size_t sizes[] = {0,
                                 1,
                                 255,
                                 256,
                                 16384,
                                 16385,
                                 bank::ImageSize - 1,
                                 bank::ImageSize,
                                 bank::ImageSize + 1,
                                 70000 + below(200000)};
    Bytes bytes = cleanBank(sizes[below(std::size(sizes))]);
    const std::size_t errors = below(4) == 0 ? 0 : below(60);
    for (std::size_t count = 0; count < errors && !bytes.empty(); ++count) {
        const std::size_t at = below(bytes.size());
        for (std::size_t run = below(5) + 1; run > 0 && at + run < bytes.size(); --run)
            bytes[at + run] = bank::ErrorByte;
    }
    for (std::size_t name = below(4); name > 0 && bytes.size() >= 16384; --name)
        for (std::size_t index = 0; index < bank::NameLength; ++index)
            bytes[below(64) * bank::SlotSize + index] = static_cast<std::uint8_t>(below(256));
    return bytes;
}

} // namespace banks
