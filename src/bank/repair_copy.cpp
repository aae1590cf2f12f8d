#include "repair_copy.h"

#include "errors.h"
#include "layout.h"
#include "posix_file.h"
#include "replacement_file.h"

#include <cstring>

namespace bank {

namespace {
constexpr std::uint8_t FillerByte = 0;
constexpr std::int64_t BlockSize = static_cast<std::int64_t>(SlotSize);
} // namespace

void RepairCopy::feed(std::span<const std::uint8_t> in, std::vector<std::uint8_t> &out)
{
    const std::uint8_t *next = in.data();
    const std::uint8_t *const end = in.data() + in.size();
    while (next != end) {
        if (DropCount == 0) {
            // Nothing pending: every byte up to the next error byte is copied as it is.
            const auto *error = static_cast<const std::uint8_t *>(
                std::memchr(next, ErrorByte, static_cast<std::size_t>(end - next)));
            const std::uint8_t *const runEnd = error ? error : end;
            out.insert(out.end(), next, runEnd);
            BytePos += runEnd - next;
            next = runEnd;
            if (next == end)
                break;
        }
        handleByte(*next++, out);
    }
}

void RepairCopy::handleByte(std::uint8_t CurrentByte, std::vector<std::uint8_t> &out)
{
    ++BytePos;
    if (CurrentByte == ErrorByte)
        ++DropCount;
    else
        out.push_back(CurrentByte);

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

void RepairCopy::writeFillers(int count, std::vector<std::uint8_t> &out)
{
    out.insert(out.end(), static_cast<std::size_t>(count), FillerByte);
    DropCount = 0;
}

void RepairCopy::finish(std::vector<std::uint8_t> &out)
{
    // A bank that ends inside a block gets its pending fillers at the end, keeping its length.
    if (DropCount > 0)
        writeFillers(DropCount, out);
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

void writeRepairedCopy(const std::string &bankPath, const std::string &outputPath,
                       std::span<const FileIdentity> otherBanks)
{
    constexpr std::size_t ChunkSize = std::size_t{128} << 10;
    auto onBank = [](int error) {
        if (error != 0)
            throw InOutError(error);
    };
    auto onOutput = [&outputPath](int error) {
        if (error != 0)
            throw InOutError(error, outputPath);
    };

    PosixFile SourceFile;
    onBank(PosixFile::openForReading(bankPath, SourceFile));
    std::vector<FileIdentity> banks(otherBanks.begin(), otherBanks.end());
    banks.emplace_back();
    onBank(SourceFile.identity(banks.back()));
    ReplacementFile RepairedFile;
    onOutput(ReplacementFile::create(outputPath, banks, RepairedFile));

    std::vector<std::uint8_t> in(ChunkSize);
    std::vector<std::uint8_t> out;
    out.reserve(ChunkSize + SlotSize);
    RepairCopy copy;
    for (;;) {
        std::size_t got = 0;
        onBank(SourceFile.readFully(in, got));
        if (got == 0)
            break;
        out.clear();
        copy.feed(std::span(in).first(got), out);
        onOutput(RepairedFile.write(out));
    }
    out.clear();
    copy.finish(out);
    onOutput(RepairedFile.write(out));
    onBank(SourceFile.close());
    onOutput(RepairedFile.commit());
}

} // namespace bank
