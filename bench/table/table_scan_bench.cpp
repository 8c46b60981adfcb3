// table_scan_bench.cpp: bytes per second of the table file's digest-and-check (scan_entries) and of the
// check alone (first_disordered), per variant this CPU runs, on a window of 256 KiB that stays in the
// core's L2, as the low-memory calculators read them, and on 32 MiB, a load chunk, beyond the caches.
// The entries rise by random even steps from 65537 as a table's do. For scale, two floors: a plain sum
// of the entries, and copying the 32 MiB out in windows of 256 KiB, about the least a read from the page
// cache costs. Run with --benchmark_repetitions=N on a machine with other load: the median moves least.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tables/fletcher4.hpp"

namespace {

using vorpane::tables::Fletcher4;
using vorpane::tables::ScanVariant;

constexpr size_t kWindowBytes = size_t{256} << 10;
constexpr size_t kChunkBytes = size_t{32} << 20;

const std::vector<uint32_t>& entries(size_t bytes) {
    static std::vector<uint32_t> all = [] {
        std::vector<uint32_t> e(kChunkBytes / 4);
        std::mt19937 random(20090203);
        uint32_t at = 65537;
        for (uint32_t& entry : e) {
            entry = at;
            at += 2 + 2 * (random() % 20);  // about the factor table's density; the primes' is half
        }
        return e;
    }();
    static std::vector<uint32_t> window(all.begin(), all.begin() + kWindowBytes / 4);
    return bytes == kChunkBytes ? all : window;
}

void scan(benchmark::State& state, ScanVariant v, size_t bytes) {
    const std::vector<uint32_t>& e = entries(bytes);
    size_t good = 0;
    for (auto _ : state) {
        Fletcher4 digest;
        uint32_t previous = 65535;
        good = v.scan_entries(e.data(), e.size(), previous, digest);
        benchmark::DoNotOptimize(digest);
    }
    if (good != e.size()) state.SkipWithError("a good entry refused");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void check(benchmark::State& state, ScanVariant v, size_t bytes) {
    const std::vector<uint32_t>& e = entries(bytes);
    size_t good = 0;
    for (auto _ : state) {
        good = v.first_disordered(e.data(), e.size(), 65535);
        benchmark::DoNotOptimize(good);
    }
    if (good != e.size()) state.SkipWithError("a good entry refused");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void sum(benchmark::State& state, size_t bytes) {
    const std::vector<uint32_t>& e = entries(bytes);
    for (auto _ : state) {
        uint64_t total = 0;
        for (const uint32_t x : e) total += x;
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void copy_windows(benchmark::State& state) {
    const std::vector<uint32_t>& e = entries(kChunkBytes);
    std::vector<uint32_t> window(kWindowBytes / 4);
    for (auto _ : state) {
        for (size_t at = 0; at < e.size(); at += window.size()) {
            std::memcpy(window.data(), e.data() + at, kWindowBytes);
            benchmark::DoNotOptimize(window.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunkBytes));
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("variant in use: %s\n", vorpane::tables::active_scan_variant().name);
    const std::pair<size_t, const char*> sizes[] = {{kWindowBytes, "256KiB"}, {kChunkBytes, "32MiB"}};
    for (const auto& [bytes, size] : sizes) {
        for (const ScanVariant& v : vorpane::tables::supported_scan_variants()) {
            benchmark::RegisterBenchmark(("scan_entries/" + std::string(size) + "/" + v.name).c_str(), scan, v, bytes)
                ->Unit(benchmark::kMicrosecond);
        }
        for (const ScanVariant& v : vorpane::tables::supported_scan_variants()) {
            benchmark::RegisterBenchmark(("first_disordered/" + std::string(size) + "/" + v.name).c_str(), check, v,
                                         bytes)
                ->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark(("floor_sum/" + std::string(size)).c_str(), sum, bytes)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("floor_copy_256KiB_windows/32MiB", copy_windows)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
