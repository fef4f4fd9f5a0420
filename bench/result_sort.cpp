// The result list's sort (ExchangeSort) for 1,000, 10,000 and 40,000 files:
//   Rank/N      by hits, largest first, on a list in index order (the order every
//               search result list gets first); hit counts drawn so that most files
//               share their count with many others, as a common word's do
//   Path/N      by path, ascending, from the rank order
//   PathDown/N  by path, descending, from the ascending path order: every later entry
//               beats the one before it, the longest exchange chains there are
//   Size/N      by size, ascending, from the rank order
// Each iteration sorts a fresh copy; the copy is outside the timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/results/FileEntry.h"

using namespace tallowfin;

namespace {

std::vector<FileEntry> IndexOrderList(size_t n) {
    std::mt19937 rng(7);
    std::geometric_distribution<uint32_t> hits(0.08);
    std::uniform_int_distribution<uint32_t> size(100, 400000);
    std::vector<FileEntry> entries(n);
    for (size_t i = 0; i < n; ++i) {
        char path[64];
        std::snprintf(path, sizeof path, "/src/tree/d%03zu/file%06zu.c", i / 97, i);
        entries[i].m_strPath = path;
        entries[i].m_nHitCount = 1 + hits(rng);
        entries[i].m_nSize = size(rng);
        entries[i].m_ftModified = 133000000000000000ULL + static_cast<FileTime>(rng()) * 10000000ULL;
    }
    return entries;
}

void Run(benchmark::State& state, std::vector<FileEntry> start, int key, bool ascending) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<FileEntry> entries = start;
        state.ResumeTiming();
        ExchangeSort(entries, key, ascending);
        benchmark::DoNotOptimize(entries.data());
    }
}

void Rank(benchmark::State& state) {
    Run(state, IndexOrderList(static_cast<size_t>(state.range(0))), kSortRank, false);
}

void Path(benchmark::State& state) {
    std::vector<FileEntry> entries = IndexOrderList(static_cast<size_t>(state.range(0)));
    ExchangeSort(entries, kSortRank, false);
    Run(state, entries, kSortPath, true);
}

void PathDown(benchmark::State& state) {
    Run(state, IndexOrderList(static_cast<size_t>(state.range(0))), kSortPath, false);
}

void Size(benchmark::State& state) {
    std::vector<FileEntry> entries = IndexOrderList(static_cast<size_t>(state.range(0)));
    ExchangeSort(entries, kSortRank, false);
    Run(state, entries, kSortSize, true);
}

}  // namespace

BENCHMARK(Rank)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(Path)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(PathDown)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(Size)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
