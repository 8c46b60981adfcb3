// independent_arithmetic.cpp: strong probable-prime tests and Pollard-Brent factoring over plain
// 128-bit remainders. Slow next to the fast paths, but it runs only when they disagree.
#include "framework/independent_arithmetic.hpp"

#include <algorithm>
#include <initializer_list>
#include <numeric>

namespace vorpane::independent {

namespace {
__extension__ typedef unsigned __int128 u128;

uint64_t multiply_mod(uint64_t a, uint64_t b, uint64_t n) {
    return static_cast<uint64_t>(static_cast<u128>(a) * b % n);
}

uint64_t power_mod(uint64_t base, uint64_t exponent, uint64_t n) {
    uint64_t result = 1 % n;
    base %= n;
    for (; exponent != 0; exponent >>= 1) {
        if (exponent & 1) result = multiply_mod(result, base, n);
        base = multiply_mod(base, base, n);
    }
    return result;
}

// n - 1 = d * 2^s with d odd; a strong probable prime to `base` when base^d == 1 or
// base^(d * 2^r) == n - 1 for some r < s.
bool strong_probable_prime(uint64_t n, uint64_t base) {
    if (base % n == 0) return true;  // n divides the base: a prime factor of it, tested elsewhere
    uint64_t d = n - 1;
    unsigned s = 0;
    for (; d % 2 == 0; d /= 2) ++s;
    uint64_t x = power_mod(base, d, n);
    if (x == 1 || x == n - 1) return true;
    for (unsigned r = 1; r < s; ++r) {
        x = multiply_mod(x, x, n);
        if (x == n - 1) return true;
        if (x == 1) return false;
    }
    return false;
}

bool passes_all(uint64_t n, std::initializer_list<uint64_t> bases) {
    return std::all_of(bases.begin(), bases.end(), [n](uint64_t b) { return strong_probable_prime(n, b); });
}

bool divides(uint64_t n, uint64_t d) { return d > 1 && d < n && n % d == 0; }

// Far more steps than rho needs for any 64-bit composite (about n^(1/4), at most 2^16 or so): reached
// only when n is prime after all, which a faulty test can claim.
constexpr uint64_t kStepsPerConstant = uint64_t{1} << 22;
constexpr uint64_t kConstants = 8;

// A proper factor of the odd composite n, by Pollard's rho with Brent's cycle finding and products of
// differences gathered 128 at a time; a failed polynomial is followed by the next constant. 0 when no
// constant gave one.
uint64_t proper_factor(uint64_t n) {
    for (uint64_t constant = 1; constant <= kConstants; ++constant) {
        const auto step = [&](uint64_t x) { return static_cast<uint64_t>((static_cast<u128>(x) * x + constant) % n); };
        uint64_t y = 2, x = 2, saved = 2, product = 1, g = 1;
        for (uint64_t length = 1; g == 1 && length <= kStepsPerConstant; length *= 2) {
            x = y;
            for (uint64_t i = 0; i < length; ++i) y = step(y);
            for (uint64_t done = 0; done < length && g == 1; done += 128) {
                saved = y;
                const uint64_t batch = std::min<uint64_t>(128, length - done);
                for (uint64_t i = 0; i < batch; ++i) {
                    y = step(y);
                    product = multiply_mod(product, x > y ? x - y : y - x, n);
                }
                g = std::gcd(product, n);
            }
        }
        if (g == 1) continue;
        if (g == n) {
            // The batch overshot: walk it again one difference at a time.
            do {
                saved = step(saved);
                g = std::gcd(x > saved ? x - saved : saved - x, n);
            } while (g == 1);
        }
        if (g != n && divides(n, g)) return g;
    }
    return 0;
}
}  // namespace

bool is_prime64(uint64_t n) {
    if (n < 2) return false;
    if (n % 2 == 0) return n == 2;
    if (n < 9) return true;
    // Each set admits no strong pseudoprime below its bound (Jaeschke; Sinclair for all of 2^64).
    if (n < 4759123141ull) return passes_all(n, {2, 7, 61});
    if (n < 1122004669633ull) return passes_all(n, {2, 13, 23, 1662803});
    if (n < 3474749660383ull) return passes_all(n, {2, 3, 5, 7, 11, 13});
    return passes_all(n, {2, 325, 9375, 28178, 450775, 9780504, 1795265022});
}

uint64_t least_prime_factor(uint64_t n) {
    if (n < 2) return 0;
    // The small primes by plain remainders: rho is poor at them, and they settle most numbers.
    for (uint64_t d = 2; d < 64 && d * d <= n; d += d == 2 ? 1 : 2) {
        if (n % d == 0) return d;
    }
    if (is_prime64(n)) return n;
    const uint64_t f = proper_factor(n);
    if (f == 0) return 0;
    const uint64_t a = least_prime_factor(f);
    const uint64_t b = least_prime_factor(n / f);
    return a == 0 || b == 0 ? 0 : std::min(a, b);
}

}  // namespace vorpane::independent
