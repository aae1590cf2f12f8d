// Writes banks for the web page's tests, the benchmarks and the screenshots, made as the C++
// tests make theirs (bank_maker.h).
//
//   make_bank OUTPUT clean [SIZE] [EDIT...]     a clean bank of SIZE bytes (the scan's 29,441)
//   make_bank OUTPUT unusual-names [EDIT...]    names with bytes of every kind, errors
//   make_bank OUTPUT generated SEED [EDIT...]   one made at random from SEED
//   make_bank OUTPUT large SIZE SPACING         SIZE bytes of random data, an error byte about
//                                               every SPACING bytes and one in the sounds
//   make_bank FOLDER many COUNT PERCENT         COUNT banks bank1.d10 ..., PERCENT of them with
//                                               one to three error bytes in their sounds
// EDIT: "error OFFSET" puts an error byte there; "name SLOT TEXT" names a sound (ten bytes).
// OUTPUT "-" is standard output.
#include "bank_maker.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool writeAll(const std::string &path, const banks::Bytes &bytes, std::FILE *out)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size())
        return true;
    std::perror(path.c_str());
    return false;
}

int writeBank(const std::string &path, const banks::Bytes &bytes)
{
    std::FILE *out = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
    if (!out) {
        std::perror(path.c_str());
        return 1;
    }
    const bool written = writeAll(path, bytes, out);
    return (out == stdout ? std::fflush(out) : std::fclose(out)) == 0 && written ? 0 : 1;
}

std::mt19937_64 random(20261215);

int largeBank(const std::string &path, std::size_t size, std::size_t spacing)
{
    std::FILE *out = std::fopen(path.c_str(), "wb");
    if (!out || spacing == 0) {
        std::perror(path.c_str());
        return 1;
    }
    constexpr std::size_t Chunk = std::size_t{1} << 20;
    for (std::size_t written = 0; written < size; written += Chunk) {
        banks::Bytes chunk = banks::randomBank(Chunk, spacing, random);
        if (written == 0)
            chunk[300] = bank::ErrorByte;
        chunk.resize(std::min(chunk.size(), size - written));
        if (!writeAll(path, chunk, out))
            return 1;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

int manyBanks(const std::string &folder, int count, int percentDamaged)
{
    for (int number = 1; number <= count; ++number) {
        banks::Bytes bytes = banks::randomBank(bank::ImageSize, 0, random);
        if ((number - 1) % 100 < percentDamaged)
            for (std::size_t error = 0, errors = 1 + random() % 3; error < errors; ++error)
                bytes[11 + random() % (16384 - 11)] = bank::ErrorByte;
        if (writeBank(folder + "/bank" + std::to_string(number) + ".d10", bytes) != 0)
            return 1;
    }
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: make_bank OUTPUT clean [SIZE] | unusual-names | generated SEED "
                         "[error OFFSET | name SLOT TEXT]...\n"
                         "       make_bank OUTPUT large SIZE SPACING\n"
                         "       make_bank FOLDER many COUNT PERCENT_DAMAGED\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    const std::string output = argv[1];
    const std::string base = argv[2];
    auto number = [](const char *text) {
        return std::strtoull(text, nullptr, 10);
    };
    if (base == "large" && argc == 5)
        return largeBank(output, number(argv[3]), number(argv[4]));
    if (base == "many" && argc == 5)
        return manyBanks(output, std::atoi(argv[3]), std::atoi(argv[4]));

    banks::Bytes bytes;
    int next = 3;
    auto isNumber = [](const char *text) {
        return *text != 0 && std::strspn(text, "0123456789") == std::strlen(text);
    };
    if (base == "clean")
        bytes = next < argc && isNumber(argv[next]) ? banks::cleanBank(number(argv[next++]))
                                                    : banks::cleanBank();
    else if (base == "unusual-names")
        bytes = banks::unusualNamesBank();
    else if (base == "generated" && argc > 3)
        bytes = banks::generatedBank(static_cast<std::uint32_t>(number(argv[next++])));
    else
        return usage();
    while (next < argc) {
        const std::string edit = argv[next];
        if (edit == "error" && next + 1 < argc) {
            const std::size_t offset = number(argv[next + 1]);
            if (offset >= bytes.size())
                return usage();
            bytes[offset] = bank::ErrorByte;
            next += 2;
        } else if (edit == "name" && next + 2 < argc) {
            const std::size_t slot = number(argv[next + 1]);
            const char *text = argv[next + 2];
            for (std::size_t index = 0; index < bank::NameLength; ++index)
                if (slot * bank::SlotSize + index < bytes.size())
                    bytes[slot * bank::SlotSize + index] =
                        static_cast<std::uint8_t>(index < std::strlen(text) ? text[index] : ' ');
            next += 3;
        } else {
            return usage();
        }
    }
    return writeBank(output, bytes);
}
