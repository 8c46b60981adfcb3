// table_segment_bench.cpp: one segment of the table job (4194304 numbers) divided by each sieve
// variant this CPU runs and by a plain % loop, for the prime variant at the top of the range (every
// small prime in use) and for the factor variant. Prints the times and the speed-up over %.
#include <chrono>
#include <cstdio>
#include <vector>

#include "framework/small_primes.hpp"
#include "tables/divides32.hpp"
#include "tables/layout.hpp"
#include "tables/segment_pool.hpp"

namespace {
using vorpane::tables::Divisors32;
using vorpane::tables::kDivisorBlock;

constexpr uint32_t kCandidates = 4194304 / 2;

// The obvious loop: remainders in table order, first divisor rejects.
uint32_t plain_remainder(uint32_t first, uint32_t count, uint32_t divisors, uint32_t* out) {
    const auto& primes = vorpane::small_primes();
    uint32_t stored = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t n = first + 2 * i;
        uint32_t j = 0;
        while (j < divisors && n % primes[j] != 0) ++j;
        if (j == divisors) out[stored++] = n;
    }
    return stored;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void bench(const char* title, uint32_t first, const Divisors32& d, uint32_t divisors) {
    std::vector<uint32_t> out(kCandidates);
    const uint32_t blocks = (divisors + kDivisorBlock - 1) / kDivisorBlock;
    auto start = std::chrono::steady_clock::now();
    const uint32_t want = plain_remainder(first, kCandidates, divisors, out.data());
    const double plain = seconds_since(start);
    std::printf("%s: segment from %u, %u entries\n  %-9s %8.3f s\n", title, first, want, "plain %", plain);
    std::vector<vorpane::tables::Sieve32Variant> variants{{"portable", vorpane::tables::sieve32_portable}};
#if VORPANE_TABLES_AVX2
    if (__builtin_cpu_supports("avx2")) variants.push_back({"avx2", vorpane::tables::sieve32_avx2});
#endif
#if VORPANE_TABLES_AVX512
    if (__builtin_cpu_supports("avx512f")) variants.push_back({"avx512", vorpane::tables::sieve32_avx512});
#endif
    for (const auto& v : variants) {
        uint32_t consumed = 0;
        start = std::chrono::steady_clock::now();
        const uint32_t got = v.sieve(first, kCandidates, d, blocks, out.data(), kCandidates, &consumed);
        const double took = seconds_since(start);
        std::printf("  %-9s %8.3f s  x%.1f%s\n", v.name, took, plain / took, got == want ? "" : "  WRONG COUNT");
    }
}
}  // namespace

int main() {
    std::printf("in use: %s\n", vorpane::tables::best_sieve32().name);
    bench("prime variant", 4290838527u - 2 * 4194304, vorpane::tables::prime_divisors32(), vorpane::kSmallPrimeCount);
    bench("factor variant", 2147483647u, vorpane::tables::factor_divisors32(), vorpane::tables::kFactorDivisorCount);
    return 0;
}
