// test_tables.cpp: the tables and candidates of test_tables.hpp.
#include "tests/unit/kernel/test_tables.hpp"

#include <cstdio>

namespace vorpane::kernel {

// Google Test finds this overload by argument-dependent lookup in the namespace of Kernels, so
// parameterized tests print a variant as its name rather than as raw bytes.
void PrintTo(const Kernels& k, std::ostream* os) { *os << k.name; }

}  // namespace vorpane::kernel

namespace vorpane::kernel::test {

const std::vector<uint32_t>& small_primes() {
    // Filled once, on the first call, by trial division against the odd primes already found. The
    // break at p * p > n means p never gets much past 256, so the 32-bit product cannot wrap.
    static const std::vector<uint32_t> primes = [] {
        std::vector<uint32_t> v;
        for (uint32_t n = 3; n < 65536; n += 2) {
            bool prime = true;
            for (uint32_t p : v) {
                if (p * p > n) break;
                if (n % p == 0) {
                    prime = false;
                    break;
                }
            }
            if (prime) v.push_back(n);
        }
        return v;
    }();
    return primes;
}

std::vector<uint32_t> primes_between(uint64_t lo, uint64_t hi) {
    std::vector<uint32_t> v;
    // lo | 1 turns an even lo into the next odd number, and n > 1 keeps 1 out. The small primes
    // reach 65521, which is enough to settle any n below 2^32.
    for (uint64_t n = lo | 1; n < hi; n += 2) {
        bool prime = n > 1;
        for (uint32_t p : small_primes()) {
            if (uint64_t{p} * p > n) break;
            if (n % p == 0) {
                prime = false;
                break;
            }
        }
        if (prime) v.push_back(static_cast<uint32_t>(n));
    }
    return v;
}

const std::vector<uint32_t>& sample_table() {
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> v = small_primes();
        for (uint32_t p : primes_between(65536, 65536 + 20000)) v.push_back(p);
        for (uint32_t p : primes_between(4294967296ull - 30000, 4294967296ull)) v.push_back(p);
        return v;
    }();
    return table;
}

bool free_of_small_factors(uint64_t c) {
    for (uint32_t p : small_primes()) {
        if (c % p == 0) return false;
    }
    // Any multiple of a small prime fails, including a small prime itself; an even c fails last.
    return c % 2 != 0;
}

std::mt19937_64 seeded_rng(const char* what) {
    const uint64_t seed = std::random_device{}();
    std::printf("%s: seed %llu\n", what, static_cast<unsigned long long>(seed));
    return std::mt19937_64(seed);
}

}  // namespace vorpane::kernel::test
