#pragma once

#include "layout.h"

#include <array>
#include <cstdint>
#include <span>

namespace bank {

// The first ImageSize bytes of a bank, as the scan sees them: every byte past the bank's end
// is zero, so a short bank never shows bytes of an earlier, longer one.
using BankImageView = std::span<const std::uint8_t, ImageSize>;
using BankImage = std::array<std::uint8_t, ImageSize>;

} // namespace bank
