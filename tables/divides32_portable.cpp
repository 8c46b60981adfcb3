// divides32_portable.cpp: the inverse/limit table and the scalar variant, the reference the vector
// variants are checked against.
#include "tables/divides32.hpp"

#include "tables/layout.hpp"

namespace vorpane::tables {

namespace {
Divisors32 build(uint32_t used) {
    Divisors32 d{};
    const SmallPrimeTable& primes = small_primes();
    for (uint32_t i = 0; i < kPaddedDivisors; ++i) {
        if (i >= used) {
            d.inverse[i] = 1;
            d.limit[i] = 0;
            continue;
        }
        const uint32_t p = primes[i];
        // Newton's iteration doubles the correct low bits each step: p is its own inverse mod 8.
        uint32_t inv = p;
        for (int step = 0; step < 4; ++step) inv *= 2u - p * inv;
        d.inverse[i] = inv;
        d.limit[i] = UINT32_MAX / p;
    }
    return d;
}
}  // namespace

const Divisors32& prime_divisors32() {
    static const Divisors32 table = build(kSmallPrimeCount);
    return table;
}

const Divisors32& factor_divisors32() {
    static const Divisors32 table = build(kFactorDivisorCount);
    return table;
}

uint32_t sieve32_portable(uint32_t first, uint32_t count, const Divisors32& d, uint32_t blocks, uint32_t* out, uint32_t capacity,
                          uint32_t* consumed) {
    const uint32_t divisors = blocks * kDivisorBlock;
    uint32_t stored = 0;
    uint32_t i = 0;
    while (i < count && stored < capacity) {
        const uint32_t n = first + 2 * i++;
        bool divisible = false;
        for (uint32_t j = 0; j < divisors && !divisible; ++j) divisible = n * d.inverse[j] <= d.limit[j];
        if (!divisible) out[stored++] = n;
    }
    *consumed = i;
    return stored;
}

}  // namespace vorpane::tables
