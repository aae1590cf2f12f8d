// Throughput of the repair copy on a large in-memory bank, next to a plain memcpy of the same
// buffer: the copy does no more than find the error bytes and move the bytes between them.
// And the time the window's repair command takes for an ordinary bank, files and all.
#include <bank/layout.h>
#include <bank/repair_copy.h>
#include <bank/text_controls.h>
#include <bank_maker.h>
#include <files/bank_file.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t BankSize = std::size_t{64} << 20;

// A bank of ordinary bytes with one error byte in every `spacing` bytes on average.
const std::vector<std::uint8_t> &bankWithErrors(std::size_t spacing)
{
    static std::vector<std::uint8_t> bank;
    static std::size_t madeFor = 0;
    if (madeFor != spacing) {
        std::mt19937_64 random(20261215);
        bank = banks::randomBank(BankSize, spacing, random);
        madeFor = spacing;
    }
    return bank;
}

void repairCopy(benchmark::State &state)
{
    const auto &bank = bankWithErrors(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> out;
    out.reserve(bank.size() + bank::SlotSize);
    for (auto _ : state) {
        out.clear();
        bank::RepairCopy copy;
        copy.feed(bank, out);
        copy.finish(out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bank.size()));
}

// Only the pieces, as the file copy hands them to writev(): nothing is moved here.
void repairPieces(benchmark::State &state)
{
    const auto &bank = bankWithErrors(static_cast<std::size_t>(state.range(0)));
    bank::Pieces pieces;
    for (auto _ : state) {
        pieces.clear();
        bank::RepairCopy copy;
        copy.feed(bank, pieces);
        copy.finish(pieces);
        benchmark::DoNotOptimize(pieces.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bank.size()));
}

// What "Repair sound bank and save" does for an ordinary bank of 29,441 bytes with a few error
// bytes: read it once, scan it, write corr- beside it as a new file.
void windowRepair(benchmark::State &state)
{
    char folder[] = "/tmp/brindle-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string bankPath = std::string(folder) + "/bank.d10";
    const std::string copyPath = std::string(folder) + "/corr-bank.d10";
    {
        std::vector<std::uint8_t> bytes(bankWithErrors(4096).begin(),
                                        bankWithErrors(4096).begin() + bank::ImageSize);
        std::ofstream(bankPath, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    for (auto _ : state) {
        bank::BankFile repair;
        bank::RepairSession session("bench.d10", bank::visibleText);
        // The window's repair command: the scan and the copy from one read of the bank.
        const bank::RepairResult repaired = repair.repair(bankPath, session, session.newList(),
                                                          bank::outputsFor(bankPath).repaired);
        benchmark::DoNotOptimize(repaired.written.size());
        state.PauseTiming();
        std::remove(copyPath.c_str());
        state.ResumeTiming();
    }
    std::remove(bankPath.c_str());
    ::rmdir(folder);
}

void plainMemcpy(benchmark::State &state)
{
    const auto &bank = bankWithErrors(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> out(bank.size());
    for (auto _ : state) {
        std::memcpy(out.data(), bank.data(), bank.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bank.size()));
}

} // namespace

// Arguments: bytes per error byte on average.
BENCHMARK(plainMemcpy)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(repairCopy)->Arg(65536)->Arg(4096)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(repairPieces)->Arg(65536)->Arg(4096)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(windowRepair)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
