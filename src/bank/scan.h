#pragma once

#include "bank_image.h"

#include <string>
#include <string_view>
#include <vector>

namespace bank {

// The ten name bytes of `slot`, exactly as stored (zero and control bytes included).
std::string soundName(const BankImage &image, int slot);

// How many error bytes lie in the examined range of `slot`.
int errorsInSlot(const BankImage &image, int slot);

// The error lines of a whole bank image, one per error byte, slot after slot, numbered from 1.
std::vector<std::string> errorLines(const BankImage &image);

// One line of the error list: "{count})  {sound}. {name}" for sounds 1 to 9 and
// "{count}) {sound}. {name}" from sound 10 on, so that the names line up.
std::string errorLine(int count, int soundNumber, std::string_view name);

} // namespace bank
