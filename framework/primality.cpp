// primality.cpp: strong probable-prime tests (Miller-Rabin) to base sets that are proven to admit no
// strong pseudoprime below their bound, the cheapest set for each size of n. Arithmetic in Montgomery
// form: one 64x64->128 product and one reduction per step, no division after the set-up.
#include "framework/primality.hpp"

#if VORPANE_FAULT_INJECTION
#include "framework/kernel/fault.hpp"
#endif

#include <array>
#include <span>

namespace vorpane {

namespace {
// A GCC and Clang extension on every 64-bit target; pedantic mode names it an extension.
__extension__ typedef unsigned __int128 u128;

// Each set is complete below its bound: the bound itself is the least composite that passes the
// set's strong tests (Jaeschke 1993; Sinclair's seven bases cover all of 2^64).
constexpr std::array<uint64_t, 3> kBelow4759123141{2, 7, 61};
constexpr std::array<uint64_t, 4> kBelow1122004669633{2, 13, 23, 1662803};
constexpr std::array<uint64_t, 6> kBelow3474749660383{2, 3, 5, 7, 11, 13};
constexpr std::array<uint64_t, 7> kAll64{2, 325, 9375, 28178, 450775, 9780504, 1795265022};

struct Montgomery {
    uint64_t n;
    uint64_t inverse;  // n * inverse == 1 mod 2^64
    uint64_t r2;       // 2^128 mod n: takes a number into Montgomery form

    explicit Montgomery(uint64_t odd) : n(odd), inverse(odd) {
        // Newton's iteration doubles the correct low bits: odd is its own inverse mod 8.
        for (int i = 0; i < 5; ++i) inverse *= 2 - n * inverse;
        const uint64_t r1 = (0 - n) % n;  // 2^64 mod n
        r2 = static_cast<uint64_t>(static_cast<u128>(r1) * r1 % n);
    }

    // a * b / 2^64 mod n, for a, b < n. The low words of t and m * n are equal by the choice of m,
    // so only the high words are subtracted: no carry out of 128 bits, for every n below 2^64.
    uint64_t multiply(uint64_t a, uint64_t b) const {
        const u128 t = static_cast<u128>(a) * b;
        const uint64_t m = static_cast<uint64_t>(t) * inverse;
        const uint64_t mn_high = static_cast<uint64_t>((static_cast<u128>(m) * n) >> 64);
        const uint64_t t_high = static_cast<uint64_t>(t >> 64);
        return t_high >= mn_high ? t_high - mn_high : t_high - mn_high + n;
    }

    uint64_t to_form(uint64_t a) const { return multiply(a, r2); }
};

// One strong test: n - 1 = d * 2^s with d odd; passes when a^d == 1 or a^(d * 2^r) == -1 for some r < s.
bool strong_probable_prime(const Montgomery& m, uint64_t base, uint64_t d, unsigned s) {
    const uint64_t a = base % m.n;
    if (a == 0) return true;  // n divides the base: n is one of its prime factors, tested elsewhere
    const uint64_t one = m.to_form(1);
    const uint64_t minus_one = m.n - one;
    uint64_t x = one;
    uint64_t power = m.to_form(a);
    for (uint64_t e = d; e != 0; e >>= 1) {
        if (e & 1) x = m.multiply(x, power);
        power = m.multiply(power, power);
    }
    if (x == one || x == minus_one) return true;
    for (unsigned r = 1; r < s; ++r) {
        x = m.multiply(x, x);
        if (x == minus_one) return true;
        if (x == one) return false;
    }
    return false;
}

std::span<const uint64_t> bases_for(uint64_t n) {
    if (n < 4759123141ull) return kBelow4759123141;
    if (n < 1122004669633ull) return kBelow1122004669633;
    if (n < 3474749660383ull) return kBelow3474749660383;
    return kAll64;
}

bool honest_is_prime64(uint64_t n) {
    if (n < 2) return false;
    if (n % 2 == 0) return n == 2;
    if (n < 9) return true;  // 3, 5, 7
    uint64_t d = n - 1;
    unsigned s = 0;
    while (d % 2 == 0) {
        d /= 2;
        ++s;
    }
    const Montgomery m(n);
    for (const uint64_t base : bases_for(n)) {
        if (!strong_probable_prime(m, base, d, s)) return false;
    }
    return true;
}
}  // namespace

bool is_prime64(uint64_t n) {
#if VORPANE_FAULT_INJECTION
    // check:<n>: the test's own fault, for the tests of a wrong check.
    if (fault::check_lies_about(n)) return !honest_is_prime64(n);
#endif
    return honest_is_prime64(n);
}

}  // namespace vorpane
