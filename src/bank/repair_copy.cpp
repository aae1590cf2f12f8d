#include "repair_copy.h"

#include "failure.h"
#include "layout.h"

#include <algorithm>
#include <cstring>

namespace bank {

namespace {

constexpr std::int64_t BlockSize = static_cast<std::int64_t>(SlotSize);

// Where fillers come from: no block ever needs more than a block's worth at once.
constexpr std::uint8_t Zeros[SlotSize] = {};

// Block byte 252 is the first place where fillers may go (three pending drops).
constexpr std::int64_t FirstFillerPlace = 252;

// Adds a piece, joining it to the one before when they touch.
void addPiece(Pieces &out, const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return;
    if (!out.empty()) {
        Piece &last = out.back();
        if (last.data + last.size == data) {
            last.size += size;
            return;
        }
    }
    out.push_back({data, size});
}

const std::uint8_t *findErrorByte(const std::uint8_t *from, const std::uint8_t *to)
{
    const void *found = std::memchr(from, ErrorByte, static_cast<std::size_t>(to - from));
    return found ? static_cast<const std::uint8_t *>(found) : to;
}

} // namespace

void RepairCopy::feed(std::span<const std::uint8_t> in, Pieces &out)
{
    const std::uint8_t *next = in.data();
    const std::uint8_t *const end = in.data() + in.size();
    while (next != end) {
        const std::int64_t blockByte = BytePos % BlockSize;
        if (DropCount == 0 && *next != ErrorByte) {
            // Nothing pending: every byte up to the next error byte is copied as it is.
            const std::uint8_t *const runEnd = findErrorByte(next, end);
            addPiece(out, next, static_cast<std::size_t>(runEnd - next));
            BytePos += runEnd - next;
            next = runEnd;
        } else if (blockByte < FirstFillerPlace) {
            // Drops pending, but no filler can go before block byte 252: runs between the
            // error bytes are copied, the error bytes counted.
            const std::uint8_t *const limit =
                next + std::min<std::int64_t>(end - next, FirstFillerPlace - blockByte);
            while (next != limit) {
                if (*next == ErrorByte) {
                    ++DropCount;
                    ++BytePos;
                    ++next;
                    continue;
                }
                const std::uint8_t *const runEnd = findErrorByte(next, limit);
                addPiece(out, next, static_cast<std::size_t>(runEnd - next));
                BytePos += runEnd - next;
                next = runEnd;
            }
        } else {
            handleByte(next++, out);
        }
    }
}

void RepairCopy::handleByte(const std::uint8_t *CurrentByte, Pieces &out)
{
    ++BytePos;
    if (*CurrentByte == ErrorByte)
        ++DropCount;
    else
        addPiece(out, CurrentByte, 1);

    // The byte just handled sits at block byte (BytePos - 1) mod 256.
    const std::int64_t blockByte = (BytePos - 1) % BlockSize;
    if (DropCount >= 1 && blockByte == 255)
        writeFillers(DropCount, out); // the block ends: settle everything still pending
    if (DropCount == 1 && blockByte == 254)
        writeFillers(1, out);
    if (DropCount == 2 && blockByte == 253)
        writeFillers(2, out);
    if (DropCount == 3 && blockByte == 252)
        writeFillers(3, out);
}

void RepairCopy::writeFillers(int count, Pieces &out)
{
    out.push_back({Zeros, static_cast<std::size_t>(count)});
    DropCount = 0;
}

void RepairCopy::finish(Pieces &out)
{
    // A bank that ends inside a block gets its pending fillers at the end, keeping its length.
    if (DropCount > 0)
        writeFillers(DropCount, out);
}

namespace {

void appendPieces(const Pieces &pieces, std::vector<std::uint8_t> &out)
{
    for (const Piece &piece : pieces) {
        out.insert(out.end(), piece.data, piece.data + piece.size);
    }
}

} // namespace

void RepairCopy::feed(std::span<const std::uint8_t> in, std::vector<std::uint8_t> &out)
{
    Pieces pieces;
    feed(in, pieces);
    appendPieces(pieces, out);
}

void RepairCopy::finish(std::vector<std::uint8_t> &out)
{
    Pieces pieces;
    finish(pieces);
    appendPieces(pieces, out);
}

std::vector<std::uint8_t> repairBytes(std::span<const std::uint8_t> bank)
{
    std::vector<std::uint8_t> out;
    out.reserve(bank.size() + SlotSize);
    RepairCopy copy;
    copy.feed(bank, out);
    copy.finish(out);
    return out;
}

} // namespace bank
