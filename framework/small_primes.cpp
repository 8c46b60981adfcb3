// small_primes.cpp: builds the small-prime table by trial division, skipping the squares of the
// primes found so far, as every calculator does at start.
#include "framework/small_primes.hpp"

namespace vorpane {

namespace {
SmallPrimeTable build() {
    SmallPrimeTable table{};
    table[0] = 3;
    uint32_t count = 1;
    uint32_t used = 0;             // table[0 .. used) are the divisors whose square was passed
    uint32_t square = 9;           // square of table[used]
    for (uint32_t j = 5; count < kSmallPrimeCount; j += 2) {
        if (j == square) {
            ++used;
            square = table[used] * table[used];
            continue;
        }
        bool divisible = false;
        for (uint32_t i = 0; i < used && !divisible; ++i) divisible = j % table[i] == 0;
        if (!divisible) table[count++] = j;
    }
    table[kSmallPrimeCount] = kSmallPrimeGuard;
    return table;
}
}  // namespace

const SmallPrimeTable& small_primes() {
    static const SmallPrimeTable table = build();
    return table;
}

}  // namespace vorpane
