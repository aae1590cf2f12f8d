// Writes a large bank for the command-line benchmark: ordinary bytes, and an error byte 0xFE
// at scattered places, one in every SPACING bytes on average, and always one in the sound slots.
// Usage: make_bench_bank OUTPUT SIZE_BYTES SPACING
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_bench_bank OUTPUT SIZE_BYTES SPACING\n");
        return 2;
    }
    const std::size_t size = std::strtoull(argv[2], nullptr, 10);
    const std::size_t spacing = std::strtoull(argv[3], nullptr, 10);
    std::FILE *out = std::fopen(argv[1], "wb");
    if (!out || spacing == 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::mt19937_64 random(20261215);
    std::vector<unsigned char> chunk(std::size_t{1} << 20);
    for (std::size_t written = 0; written < size; written += chunk.size()) {
        for (auto &byte : chunk)
            byte = static_cast<unsigned char>(random() % 0xFE); // never 0xFE itself
        for (std::size_t error = 0; error < chunk.size() / spacing; ++error)
            chunk[random() % chunk.size()] = 0xFE;
        if (written == 0 && chunk.size() > 300)
            chunk[300] = 0xFE; // one in the sound slots, so that the bank is copied at all
        const std::size_t length = std::min(chunk.size(), size - written);
        if (std::fwrite(chunk.data(), 1, length, out) != length) {
            std::perror(argv[1]);
            return 1;
        }
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
