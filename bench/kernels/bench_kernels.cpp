// bench_kernels.cpp: ns per divisor for each kernel and each variant this CPU runs, in one run, with
// the ratio of each variant to the portable `%` reference printed at the end.
//
// Single mode walks 16M odd divisors just below 2^32 (64 MiB, beyond the caches, as a real table is,
// and taken from the system as the calculators take theirs, on huge pages where offered: on 4 KiB
// pages the page walks added 0.06 to 0.09 ns per divisor to AVX-512 here) with 2^64 - 59, which none
// divides; group mode meets groups of 64 and 256 candidates near 2^64 with
// 1M divisors; the odd-divisor forms cover 2^26 (single) and 2^20 (group) odd values below 2^32,
// counted as odd values whether or not a variant skips some.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "framework/kernel/divides.hpp"
#include "framework/kernel/self_test.hpp"
#include "framework/kernel/variants.hpp"
#include "framework/platform/large_memory.hpp"

namespace {

using vorpane::kernel::Kernels;

constexpr uint64_t kPrime = 18446744073709551557ull;  // 2^64 - 59
constexpr size_t kSingleDivisors = size_t{1} << 24;
constexpr size_t kGroupDivisors = size_t{1} << 20;
constexpr uint32_t kOddSingle = uint32_t{1} << 26;
constexpr uint32_t kOddGroup = uint32_t{1} << 20;

std::span<const uint32_t> odd_table() {
    static const std::span<const uint32_t> t = [] {
        auto* v = static_cast<uint32_t*>(vorpane::platform::allocate_large(kSingleDivisors * sizeof(uint32_t)));
        if (v == nullptr) {
            std::fprintf(stderr, "bench_kernels: no memory for the divisor table\n");
            std::exit(1);
        }
        const uint32_t first = static_cast<uint32_t>((uint64_t{1} << 32) - 2 * kSingleDivisors + 1);
        for (size_t i = 0; i < kSingleDivisors; ++i) v[i] = first + 2 * static_cast<uint32_t>(i);
        return std::span<const uint32_t>(v, kSingleDivisors);
    }();
    return t;
}

// Odd candidates near 2^64 from a fixed seed, so every variant meets the same group: close together,
// as a run gathers them (about one odd number in ten survives the small primes there).
std::vector<uint64_t> group_of(uint32_t n) {
    std::mt19937_64 rng(20090203);
    std::vector<uint64_t> g(n);
    uint64_t c = UINT64_MAX - 40 * uint64_t{n};
    for (auto& slot : g) {
        c += 2 + 2 * (rng() % 19);
        slot = c;
    }
    return g;
}

void per_divisor(benchmark::State& state, double divisors) {
    state.counters["ns_per_divisor"] =
        benchmark::Counter(divisors, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void first_divisor(benchmark::State& state, Kernels k) {
    const auto t = odd_table();
    for (auto _ : state) benchmark::DoNotOptimize(k.first_divisor(kPrime, t.data(), 0, t.size()));
    per_divisor(state, static_cast<double>(t.size()));
}

// The floor of single mode: only reading the table, as first_divisor/... would with free divisions.
void read_table(benchmark::State& state) {
    const auto t = odd_table();
    for (auto _ : state) {
        uint32_t x = 0;
        for (uint32_t d : t) x ^= d;
        benchmark::DoNotOptimize(x);
    }
    per_divisor(state, static_cast<double>(t.size()));
}

void divide_group(benchmark::State& state, Kernels k, uint32_t n) {
    const auto t = odd_table();
    const auto group = group_of(n);
    std::vector<uint64_t> slots(n);
    uint32_t left = 0;
    for (auto _ : state) {
        slots = group;
        left = k.divide_group(slots.data(), n, t.data(), 0, kGroupDivisors);
        benchmark::DoNotOptimize(slots.data());
    }
    state.counters["left"] = left;
    per_divisor(state, static_cast<double>(kGroupDivisors) * n);
}

void first_odd_divisor(benchmark::State& state, Kernels k) {
    const uint32_t to = 0xFFFFFFFFu;
    const uint32_t from = to - 2 * (kOddSingle - 1);
    for (auto _ : state) benchmark::DoNotOptimize(k.first_odd_divisor(kPrime, from, to));
    per_divisor(state, kOddSingle);
}

void divide_group_odd(benchmark::State& state, Kernels k, uint32_t n) {
    const uint32_t to = 0xFFFFFFFFu;
    const uint32_t from = to - 2 * (kOddGroup - 1);
    const auto group = group_of(n);
    std::vector<uint64_t> slots(n);
    for (auto _ : state) {
        slots = group;
        benchmark::DoNotOptimize(k.divide_group_odd(slots.data(), n, from, to));
    }
    per_divisor(state, static_cast<double>(kOddGroup) * n);
}

// The start-up self-test, which every calculator run pays once; its tables are built before timing.
void self_test(benchmark::State& state, Kernels k) {
    bool passed = vorpane::kernel::passes_self_test(k);
    for (auto _ : state) passed = vorpane::kernel::passes_self_test(k);
    state.counters["passed"] = passed ? 1 : 0;
}

// Keeps ns per divisor of every run, to print each variant against portable at the end; with
// --benchmark_repetitions the median of the repetitions, which the machine's other load moves least.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const auto it = r.counters.find("ns_per_divisor");
            if (it == r.counters.end()) continue;
            if (r.run_type == Run::RT_Iteration) {
                ns_[r.run_name.str()] = 1e9 * it->second.value;
            } else if (r.aggregate_name == "median") {
                ns_[r.run_name.str()] = 1e9 * it->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void print_ratios() const {
        std::printf("\n%-28s %-9s %14s %10s\n", "kernel", "variant", "ns/divisor", "x portable");
        for (const auto& [name, ns] : ns_) {
            const auto slash = name.rfind('/');
            const std::string kernel = name.substr(0, slash);
            const auto ref = ns_.find(kernel + "/portable");
            const double ratio = ref != ns_.end() ? ref->second / ns : 0.0;
            std::printf("%-28s %-9s %14.4f %10.2f\n", kernel.c_str(), name.substr(slash + 1).c_str(), ns, ratio);
        }
    }

  private:
    std::map<std::string, double> ns_;
};

}  // namespace

int main(int argc, char** argv) {
    std::printf("variant in use: %s; variants measured:", vorpane::kernel::variant_name());
    for (const Kernels& k : vorpane::kernel::supported_variants()) std::printf(" %s", k.name);
    std::printf("\n");
    for (const Kernels& k : vorpane::kernel::supported_variants()) {
        const std::string v = k.name;
        benchmark::RegisterBenchmark(("first_divisor/" + v).c_str(), first_divisor, k)->Unit(benchmark::kMillisecond);
        for (uint32_t n : {64u, 256u}) {
            const std::string g = std::to_string(n);
            benchmark::RegisterBenchmark(("divide_group_" + g + "/" + v).c_str(), divide_group, k, n)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("first_odd_divisor/" + v).c_str(), first_odd_divisor, k)
            ->Unit(benchmark::kMillisecond);
        for (uint32_t n : {64u, 256u}) {
            const std::string g = std::to_string(n);
            benchmark::RegisterBenchmark(("divide_group_odd_" + g + "/" + v).c_str(), divide_group_odd, k, n)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("self_test/" + v).c_str(), self_test, k)->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("first_divisor/read_only", read_table)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
