#pragma once

#include "posix_file.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bank {

// Copies a bank without its error bytes, writing zero fillers so that every 256-byte block of
// the copy stays where it was in the bank. Fed with the bank in buffers of any size, it appends
// the copy's bytes to `out`; `finish` settles what the end of the bank leaves pending.
//
// Within a block a dropped byte is made up near the block's end: one drop by a filler after
// block byte 254, two after block byte 253, three after block byte 252, and whatever is still
// pending after block byte 255. So no block ever carries a shortfall into the next one.
class RepairCopy
{
public:
    void feed(std::span<const std::uint8_t> in, std::vector<std::uint8_t> &out);
    void finish(std::vector<std::uint8_t> &out);

private:
    void handleByte(std::uint8_t CurrentByte, std::vector<std::uint8_t> &out);
    void writeFillers(int count, std::vector<std::uint8_t> &out);

    std::int64_t BytePos = 0; // bytes read so far; the byte just read is at offset BytePos - 1
    int DropCount = 0;        // error bytes dropped since the last fillers
};

// The whole repair of an in-memory bank.
std::vector<std::uint8_t> repairBytes(std::span<const std::uint8_t> bank);

// Reads the bank at `bankPath` and writes its repaired copy to `outputPath`, replacing a file
// of that name (see ReplacementFile), unless that file is the bank itself or one of
// `otherBanks`. Throws InOutError with the code of the failed operation, naming `outputPath`
// when the failure concerns the copy; a failure leaves an earlier file of that name as it was
// and no part of the new one.
void writeRepairedCopy(const std::string &bankPath, const std::string &outputPath,
                       std::span<const FileIdentity> otherBanks = {});

} // namespace bank
