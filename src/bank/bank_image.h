#pragma once

#include "layout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace bank {

// The first ImageSize bytes of a bank, as one scan pass sees them.
using BankImage = std::array<std::uint8_t, ImageSize>;

// Reads the bank at `path` from its start into `image` and returns how many bytes arrived.
// Every image byte past them is set to zero, so a short bank never shows bytes of an earlier,
// longer one. Throws FileError "Cannot open file \"{path}\". {reason}" when the bank cannot be
// opened, and "Cannot read file \"{path}\". {reason}" when reading it fails, `path` shown in
// absolute form: a scan never goes on with part of a bank.
std::size_t readBankImage(const std::string &path, BankImage &image);

} // namespace bank
