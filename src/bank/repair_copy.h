#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace bank {

// A run of the copy: bytes of the bank, pointing into the buffer that was fed, or zero fillers.
struct Piece
{
    const std::uint8_t *data = nullptr;
    std::size_t size = 0;
};
// The pieces of a copy, in order, as a file writes them with one gathering write.
using Pieces = std::vector<Piece>;

// Copies a bank without its error bytes, writing zero fillers so that every 256-byte block of
// the copy stays where it was in the bank. Fed with the bank in buffers of any size, it appends
// the copy to `out`; `finish` settles what the end of the bank leaves pending.
//
// Within a block a dropped byte is made up near the block's end: one drop by a filler after
// block byte 254, two after block byte 253, three after block byte 252, and whatever is still
// pending after block byte 255. So no block ever carries a shortfall into the next one, and
// only block bytes 252 to 255 ever need a look of their own: everything before them is copied
// in runs between the error bytes, which memchr finds.
class RepairCopy
{
public:
    // The pieces point into `in`, which must outlive them.
    void feed(std::span<const std::uint8_t> in, Pieces &out);
    void finish(Pieces &out);

    // The same, as bytes.
    void feed(std::span<const std::uint8_t> in, std::vector<std::uint8_t> &out);
    void finish(std::vector<std::uint8_t> &out);

private:
    void handleByte(const std::uint8_t *CurrentByte, Pieces &out);
    void writeFillers(int count, Pieces &out);

    std::int64_t BytePos = 0; // bytes read so far; the byte just read is at offset BytePos - 1
    int DropCount = 0;        // error bytes dropped since the last fillers
};

// The whole repair of an in-memory bank.
std::vector<std::uint8_t> repairBytes(std::span<const std::uint8_t> bank);

} // namespace bank
