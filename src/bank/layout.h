#pragma once

#include <cstddef>
#include <cstdint>

// Where things sit in a .d10 bank. Everything not named here is opaque bank data.
namespace bank {

inline constexpr std::size_t SlotSize = 256;    // one sound slot; also the repair copy's block
inline constexpr int SoundCount = 64;           // slots 0..63, shown as sound numbers 1..64
inline constexpr std::size_t NameLength = 10;   // slot bytes 0..9, no terminator, no trimming
inline constexpr std::size_t ImageSize = 29441; // 0x7301: the most one scan pass reads
inline constexpr std::uint8_t ErrorByte = 0xFE;

// The scan looks at slot bytes 11..255 and then at byte 0 of the next slot, so each examined
// range is shifted one byte past its slot: slot byte 10 is never looked at, the first name
// byte of the following slot is, and slot 63's range ends on the first byte after the sounds.
inline constexpr std::size_t ExaminedPerSlot = 246;

constexpr std::size_t firstExaminedOffset(int slot)
{
    return SlotSize * static_cast<std::size_t>(slot) + 11;
}

constexpr std::size_t lastExaminedOffset(int slot)
{
    return SlotSize * static_cast<std::size_t>(slot) + SlotSize;
}

static_assert(lastExaminedOffset(0) - firstExaminedOffset(0) + 1 == ExaminedPerSlot);
static_assert(lastExaminedOffset(SoundCount - 1) < ImageSize);

} // namespace bank
