// Writes banks for the command-line benchmark.
//   make_bench_bank OUTPUT SIZE_BYTES SPACING
//     one bank of ordinary bytes with an error byte 0xFE at scattered places, one in every
//     SPACING bytes on average, and always one in the sound slots so that it is copied at all;
//   make_bench_bank --many FOLDER COUNT PERCENT_DAMAGED
//     COUNT ordinary banks of 29,441 bytes, bank1.d10 ... ; PERCENT_DAMAGED of them carry one
//     to three error bytes in their sound slots, the rest none at all.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

std::mt19937_64 random(20261215);

void fillOrdinary(std::vector<unsigned char> &bytes)
{
    for (auto &byte : bytes)
        byte = static_cast<unsigned char>(random() % 0xFE); // never 0xFE itself
}

bool writeAll(const char *path, const std::vector<unsigned char> &bytes, std::FILE *out)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
        std::perror(path);
        return false;
    }
    return true;
}

int oneLargeBank(const char *path, std::size_t size, std::size_t spacing)
{
    std::FILE *out = std::fopen(path, "wb");
    if (!out || spacing == 0) {
        std::perror(path);
        return 1;
    }
    std::vector<unsigned char> chunk(std::size_t{1} << 20);
    for (std::size_t written = 0; written < size; written += chunk.size()) {
        fillOrdinary(chunk);
        for (std::size_t error = 0; error < chunk.size() / spacing; ++error)
            chunk[random() % chunk.size()] = 0xFE;
        if (written == 0)
            chunk[300] = 0xFE;
        chunk.resize(std::min(chunk.size(), size - written));
        if (!writeAll(path, chunk, out))
            return 1;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

int manyBanks(const std::string &folder, int count, int percentDamaged)
{
    std::vector<unsigned char> bank(29441);
    for (int number = 1; number <= count; ++number) {
        fillOrdinary(bank);
        if ((number - 1) % 100 < percentDamaged)
            for (std::size_t error = 0, errors = 1 + random() % 3; error < errors; ++error)
                bank[11 + random() % (16384 - 11)] = 0xFE;
        const std::string path = folder + "/bank" + std::to_string(number) + ".d10";
        std::FILE *out = std::fopen(path.c_str(), "wb");
        if (!out || !writeAll(path.c_str(), bank, out) || std::fclose(out) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::string(argv[1]) == "--many")
        return manyBanks(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 4)
        return oneLargeBank(argv[1], std::strtoull(argv[2], nullptr, 10),
                            std::strtoull(argv[3], nullptr, 10));
    std::fprintf(stderr, "usage: make_bench_bank OUTPUT SIZE_BYTES SPACING\n"
                         "       make_bench_bank --many FOLDER COUNT PERCENT_DAMAGED\n");
    return 2;
}
