// self_test.cpp: the cases of the start-up self-test, each answered by the variant under test and by the
// portable reference. Factors sit at every lane of the 8- and 16-lane blocks, of the four-block steps
// and of the turns of 210 and 30030, in ranges that start and end mid-block, in groups of every size
// the walks treat differently, so a variant that misses one lane, one step edge or one tail fails.
#include "framework/kernel/self_test.hpp"

#include <cstddef>
#include <cstdint>

#include "framework/kernel/portable.hpp"
#include "framework/kernel/wide_turns.hpp"

namespace vorpane::kernel {
namespace {

// The divisor table, ascending odd primes: the start of calvor's table (3 .. 599), the band either
// side of 2^16 (where group mode leaves the divide-free test for the step by offsets) and the largest
// primes below 2^32.
constexpr uint32_t kSmallBelow = 600;
constexpr uint32_t kBandFrom = 65536 - 1200;
constexpr uint32_t kBandTo = 65536 + 1200;
constexpr size_t kTopCount = 100;
constexpr size_t kEntries = 512;  // 108 + 216 + 100 are used

// The lane sweeps: 85 divisors from a few entries into the top primes, so AVX2 walks two four-block
// steps of 32, two blocks of 8 and a tail of 5, AVX-512 one step of 64, one block of 16 and the same
// tail. The top primes below and above the sweep give neighbours that nothing in it divides.
constexpr size_t kSweepSkip = 3;
constexpr size_t kSweepSpan = 85;

// calvorl's odd divisors come in turns of 210 (block_driver.hpp): 48 places per turn prime to 210;
// from 2^26 on in wide turns of 30030 (wide_turns.hpp).
constexpr uint32_t kTurn = 210;
constexpr uint32_t kPlaces = 48;
// The place primes lie in whole turns at least this many turns below 2^32, so every case's range of
// a few turns around them stays below 2^32.
constexpr uint32_t kPlaceTurnsBelowTop = 4;

// Single mode's wide turns (wide_turns.hpp) step by four registers of up to 8 places: the first and
// the last kWideLaneCases places of a turn put a factor in every lane of the first and the last step.
constexpr uint32_t kWideLaneCases = 32;
constexpr uint32_t kWideCases = 2 * kWideLaneCases;

// Groups up to kPreparedSlots + 1 (block_driver.hpp): the first size that is neither prepared once
// nor stepped by offsets.
constexpr uint32_t kMaxGroup = 1025;

constexpr uint64_t kPrime64 = 18446744073709551557ull;  // 2^64 - 59, the largest 64-bit prime
constexpr uint32_t kPrime32 = 4294967291u;              // 2^32 - 5, the largest 32-bit prime

uint64_t power_mod(uint64_t b, uint32_t e, uint32_t n) {
    uint64_t r = 1;
    b %= n;
    for (; e != 0; e >>= 1) {
        if (e & 1) r = r * b % n;
        b = b * b % n;
    }
    return r;
}

// Trial division up to 257, then Miller-Rabin with the bases 2, 7 and 61, exact below 4759123141;
// every product stays below 2^64.
bool is_prime(uint32_t n) {
    if (n < 2) return false;
    if (n % 2 == 0) return n == 2;
    for (uint32_t d = 3; d <= 257 && d * d <= n; d += 2) {
        if (n % d == 0) return false;
    }
    if (n < 257 * 257) return true;
    uint32_t odd = n - 1;
    int twos = 0;
    for (; odd % 2 == 0; odd /= 2) ++twos;
    for (uint32_t a : {2u, 7u, 61u}) {
        uint64_t x = power_mod(a, odd, n);
        if (x == 1 || x == n - 1) continue;
        bool composite = true;
        for (int r = 1; r < twos && composite; ++r) {
            x = x * x % n;
            composite = x != n - 1;
        }
        if (composite) return false;
    }
    return true;
}

struct Cases {
    uint32_t table[kEntries];
    size_t size;
    size_t band;     // first entry of the band around 2^16
    size_t above16;  // first entry above 65535, the least divisor a step by offsets takes
    size_t top;      // first of the largest primes below 2^32
    uint32_t places[kPlaces];        // the residues of a turn, ascending
    uint32_t place_primes[kPlaces];  // for each place, the largest prime there in a low enough turn
    uint32_t sorted_place_primes[kPlaces];
    uint32_t band_odd;  // a prime of the band, mid-turn, in a turn above 65535
    uint32_t wide_base;                     // the lowest wide turn
    uint32_t wide_primes[kWideCases];       // a prime at each lane place, in the first turn that has one
    uint64_t wide_cofactors[kWideCases];    // 65537 times the prime that puts the product nearest 2^64
};

// The wide cases' place indices: the first and the last kWideLaneCases of a turn.
uint32_t wide_place(uint32_t i) { return i < kWideLaneCases ? i : kWidePlaceCount - kWideCases + i; }

// The largest prime q >= 65537 with 65537 * p * q below 2^64, times 65537: the candidate is then as
// large as the wide turns' bounds allow, and free of factors below 65536.
uint64_t near_top_cofactor(uint32_t p) {
    auto q = static_cast<uint32_t>(UINT64_MAX / p / 65537);
    if (q % 2 == 0) --q;
    while (!is_prime(q)) q -= 2;
    return uint64_t{65537} * q;
}

Cases build() {
    Cases k{};
    for (uint32_t n = 3; n < kSmallBelow; n += 2) {
        if (is_prime(n)) k.table[k.size++] = n;
    }
    k.band = k.size;
    for (uint32_t n = kBandFrom + 1; n < kBandTo; n += 2) {
        if (!is_prime(n)) continue;
        if (n > 65535 && k.above16 == 0) k.above16 = k.size;
        if (n > 65731 + 100 && k.band_odd == 0) k.band_odd = n;
        k.table[k.size++] = n;
    }
    k.top = k.size;
    uint32_t top[kTopCount];
    size_t found = 0;
    for (uint32_t n = UINT32_MAX; found < kTopCount; n -= 2) {
        if (is_prime(n)) top[found++] = n;
    }
    for (size_t i = kTopCount; i-- > 0;) k.table[k.size++] = top[i];

    uint32_t place = 0;
    for (uint32_t r = 1; r < kTurn; r += 2) {
        if (r % 3 != 0 && r % 5 != 0 && r % 7 != 0) k.places[place++] = r;
    }
    const uint32_t highest = (UINT32_MAX / kTurn - kPlaceTurnsBelowTop) * kTurn;
    for (uint32_t i = 0; i < kPlaces; ++i) {
        uint32_t w = highest;
        while (!is_prime(w + k.places[i])) w -= kTurn;
        k.place_primes[i] = w + k.places[i];
        // insertion into the ascending copy
        uint32_t j = i;
        for (; j > 0 && k.sorted_place_primes[j - 1] > k.place_primes[i]; --j) {
            k.sorted_place_primes[j] = k.sorted_place_primes[j - 1];
        }
        k.sorted_place_primes[j] = k.place_primes[i];
    }

    k.wide_base = static_cast<uint32_t>(first_wide_turn(1));
    for (uint32_t i = 0; i < kWideCases; ++i) {
        const auto r = static_cast<uint32_t>(kWidePlaces.residue[wide_place(i)]);
        uint32_t w = k.wide_base;
        while (!is_prime(w + r)) w += kWideTurn;
        k.wide_primes[i] = w + r;
        k.wide_cofactors[i] = near_top_cofactor(w + r);
    }
    return k;
}

const Cases& cases() {
    static const Cases k = build();
    return k;
}

// The multiple of p nearest below 2^64. For p = 2^32 - e it is 2^64 - e^2, odd, and divisible by no
// other prime near 2^32; those of the top primes lie within 5 million of each other, close enough to
// be stepped by offsets.
uint64_t top_multiple(uint64_t p) { return UINT64_MAX - UINT64_MAX % p; }

// An odd multiple of p near 2^64 with room for two odd neighbours above it.
uint64_t high_multiple(uint64_t p) {
    const uint64_t m = (UINT64_MAX - 4) / p * p;
    return m % 2 == 1 ? m : m - p;
}

// Runs each case on the variant and the reference; after the first difference it runs nothing more.
class Check {
  public:
    Check(const Kernels& kernels, const Cases& k) : kernels_(kernels), table_(k.table) {}
    bool ok() const { return ok_; }

    void single(uint64_t c, size_t from, size_t to) {
        if (!ok_) return;
        ok_ = kernels_.first_divisor(c, table_, from, to) == portable::first_divisor(c, table_, from, to);
    }

    void odd(uint64_t c, uint32_t from, uint32_t to) {
        if (!ok_) return;
        ok_ = kernels_.first_odd_divisor(c, from, to) == portable::first_odd_divisor(c, from, to);
    }

    void group(const uint64_t* slots, uint32_t n, size_t from, size_t to) {
        compare(slots, n, [&](uint64_t* s, uint32_t count, bool reference) {
            return reference ? portable::divide_group(s, count, table_, from, to)
                             : kernels_.divide_group(s, count, table_, from, to);
        });
    }

    void group_odd(const uint64_t* slots, uint32_t n, uint32_t from, uint32_t to) {
        compare(slots, n, [&](uint64_t* s, uint32_t count, bool reference) {
            return reference ? portable::divide_group_odd(s, count, from, to)
                             : kernels_.divide_group_odd(s, count, from, to);
        });
    }

  private:
    // The counts and the slots left must agree, in order: the workers rely on the slot order.
    template <class Divide>
    void compare(const uint64_t* slots, uint32_t n, Divide divide) {
        if (!ok_ || n > kMaxGroup) return;
        uint64_t mine[kMaxGroup];
        uint64_t want[kMaxGroup];
        for (uint32_t s = 0; s < n; ++s) mine[s] = want[s] = slots[s];
        const uint32_t left = divide(mine, n, false);
        ok_ = left == divide(want, n, true);
        for (uint32_t s = 0; ok_ && s < left; ++s) ok_ = mine[s] == want[s];
    }

    const Kernels& kernels_;
    const uint32_t* table_;
    bool ok_ = true;
};

// The sweep's candidate with its factor at place j of the sweep: near 2^64, the square of a prime near
// 2^32, a product with 2^32 - 5, or near 2^48; none has another factor in the sweep.
uint64_t sweep_candidate(const Cases& k, size_t j) {
    const uint64_t p = k.table[k.top + kSweepSkip + j];
    switch (j % 4) {
        case 0: return top_multiple(p);
        case 1: return p * p;
        case 2: return p * kPrime32;
        default: return p * k.table[k.above16];
    }
}

void single_cases(Check& check, const Cases& k) {
    const size_t n = k.size;
    const size_t from = k.top + kSweepSkip;
    const size_t to = from + kSweepSpan;
    // The factor at every place of the sweep and just past it; the range ending at the factor, and
    // starting at it.
    for (size_t j = 0; j <= kSweepSpan; ++j) {
        const uint64_t c = sweep_candidate(k, j);
        check.single(c, from, to);
        if (j < kSweepSpan) {
            check.single(c, from, from + j + 1);
            check.single(c, from + j, to);
        }
    }
    // The same over the edge of 2^16, where the divisors' inverses need all 32 bits.
    const size_t across = k.above16 - 40;
    for (size_t j = 0; j <= kSweepSpan; ++j) check.single(k.table[across + j] * uint64_t{kPrime32}, across, across + kSweepSpan);

    struct Named {
        uint64_t c;
        size_t from, to;
    };
    const Named named[] = {
        {UINT64_MAX, 0, n},                            // 3 * 5 * 17 * 257 * 641 * 65537 * 6700417
        {kPrime64, 0, n},                              // no divisor
        {uint64_t{kPrime32} * kPrime32, k.top, n},     // the square of the last entry
        {uint64_t{kPrime32} * 4294967279u, k.top, n},  // the two last entries
        {kPrime32, k.top, n},                          // an entry itself, never its own proper divisor
        {k.table[k.above16], k.band, k.top},           // the same, mid-table
        {uint64_t{65537} * 65537, k.band, n},          // a square just above 2^32
        {0xFFFFFFFF00000001ull, 0, n},                 // low half 1 under a high half of 2^32 - 1
        {0xFFFFFFFF00000000ull, 1, n},                 // low half 0
        {0x100000001ull, 0, n},                        // 2^32 + 1 = 641 * 6700417, just above 2^32
        {0xFFFFFFFFull, 1, n},                         // the largest candidate the reference takes whole
        {UINT64_MAX, n, n},                            // an empty range
    };
    for (const Named& c : named) check.single(c.c, c.from, c.to);
}

void group_cases(Check& check, const Cases& k) {
    const uint32_t* t = k.table;
    uint64_t g[kMaxGroup];
    const size_t from = k.top + kSweepSkip;
    const size_t to = from + kSweepSpan;
    // The sweeps, over the top primes and over the edge of 2^16: the factor's candidate alone (the
    // divide-free walk), and among two neighbours 2 and 4 apart (the step by offsets), in every slot;
    // the factor's candidate is the least (its remainder 0: the remainder's upper correction) or 4
    // above it (a remainder just below the divisor: the lower correction).
    for (const size_t first : {from, k.above16 - 40}) {
        for (size_t j = 0; j <= kSweepSpan; ++j) {
            const uint64_t m = high_multiple(t[first + j]);
            g[0] = first == from ? sweep_candidate(k, j) : m;
            check.group(g, 1, first, first + kSweepSpan);
            const uint64_t least = j % 2 == 0 ? m : m - 4;
            for (uint32_t s = 0; s < 3; ++s) g[(s + j) % 3] = least + 2 * s;
            check.group(g, 3, first, first + kSweepSpan);
        }
    }

    // 64 consecutive odd numbers up to 2^64 - 1 against the start of calvor's table, and against the
    // band around 2^16 on into the top primes: many slots fall to one divisor (3 takes a third), moved
    // slots fall again, and the walk changes from the divide-free test to offsets at 2^16.
    for (uint32_t s = 0; s < 64; ++s) g[s] = UINT64_MAX - 2 * (63 - s);
    check.group(g, 64, 0, k.above16 + 30);
    check.group(g, 64, k.band, k.top + 20);

    // The last slot moving into a dropped one and falling to the same divisor: p divides slots 1, 3
    // and the last (spread beyond 2^32: the divide-free walk); the same with three equal candidates
    // (spread 0: offsets).
    const uint64_t p = t[from + 20];
    const uint64_t moved[] = {kPrime64, p * kPrime32, kPrime64 - 24, p * 4294967279u, kPrime64 - 36, p * p};
    check.group(moved, 6, from, to);
    const uint64_t equal[] = {top_multiple(p), top_multiple(p), top_multiple(p), top_multiple(t[k.top])};
    check.group(equal, 4, from, to);

    // Candidates near 2^64 falling at different steps, the least first, so the offsets are gathered
    // again from a new least candidate; once with a survivor, once down to zero.
    const uint64_t falling[] = {top_multiple(t[from + 70]), top_multiple(t[from + 1]), top_multiple(t[from + 40]),
                                top_multiple(t[k.top])};
    check.group(falling, 4, from, to);
    check.group(falling, 3, from, to);

    // Group sizes at the walks' limits: 64 as runs use; 1024, the largest group stepped by offsets and
    // prepared once; 1025, the smallest that is neither until its first drop. Consecutive odd numbers
    // below 2^64 with two factors of the range placed in the first and the last slot; 24 divisors, so
    // AVX-512 walks one block and a tail, AVX2 three blocks.
    const size_t large_from = k.top + 10;
    for (uint32_t size : {64u, 1024u, 1025u}) {
        for (uint32_t s = 0; s < size; ++s) g[s] = UINT64_MAX - 2 * (size - 1 - s) - 64;
        g[size - 1] = top_multiple(t[large_from + 7]);
        g[0] = top_multiple(t[large_from + 23]);
        check.group(g, size, large_from, large_from + (size == 64 ? kSweepSpan : 24));
    }
}

void odd_cases(Check& check, const Cases& k) {
    uint64_t g[32];
    // Every place of a turn: its prime times itself or 2^32 - 5, over ranges with a head of one to
    // four odd numbers and a tail of none to two; then with the factor first (in the head) and last
    // (in the tail); alone (the divide-free walk), and as two or three equal candidates (offsets).
    for (uint32_t i = 0; i < kPlaces; ++i) {
        const uint32_t p = k.place_primes[i];
        const uint32_t w = p - k.places[i];
        const uint64_t c = uint64_t{p} * (i % 2 == 0 ? p : kPrime32);
        const uint32_t from = w - 1 - 2 * (i % 4);
        const uint32_t to = w + kTurn - 1 + 2 * (i % 3);
        check.odd(c, from, to);
        check.odd(c, p, to + 2 * kTurn);
        check.odd(c, from - 2 * kTurn, p);
        g[0] = g[1] = g[2] = c;
        check.group_odd(g, 1, from, to);
        check.group_odd(g, 2 + i % 2, from, to);
        check.group_odd(g, 2, from - 2 * kTurn, p);
    }

    struct Named {
        uint64_t c;
        uint32_t from, to;
    };
    const uint64_t square = uint64_t{kPrime32} * kPrime32;
    const uint64_t band = uint64_t{k.band_odd} * kPrime32;
    const Named named[] = {
        {square, kPrime32 - 1000, kPrime32},                            // the bound divides
        {square, kPrime32 - 1000, kPrime32 - 2},                        // just not
        {uint64_t{kPrime32} * 4294967279u, 4294967279u - 420, UINT32_MAX},  // through the last, partial turn
        {kPrime32, kPrime32 - 1000, kPrime32},                          // below 2^32: not its own divisor
        {uint64_t{65537} * kPrime32, 65521, 65537 + 400},               // the turn at 65520
        {kPrime64, 65537, 65537 + 1200},                                // no divisor
        {band, k.band_odd, k.band_odd},                                 // a range of one divisor
        {band, k.band_odd + 2, k.band_odd},                             // an empty range
    };
    for (const Named& c : named) check.odd(c.c, c.from, c.to);

    // The wide turns: a factor at every lane of a first and a last step, times a cofactor that puts
    // the candidate near 2^64, over the factor's turn with a head of two turns of 210 and a tail of
    // two odd numbers; every eighth case from a whole wide turn further down, where it is not the lowest.
    for (uint32_t i = 0; i < kWideCases; ++i) {
        const uint32_t p = k.wide_primes[i];
        const uint32_t w = p - (p - k.wide_base) % kWideTurn;
        const uint32_t from = i % 8 == 0 && w > k.wide_base ? w - kWideTurn + 1 : w - 2 * kTurn + 1;
        check.odd(p * k.wide_cofactors[i], from, w + kWideTurn + 3);
    }
    check.odd(kPrime64, k.wide_base + 1, k.wide_base + 2 * kWideTurn + 3);  // no divisor

    // Products of 65537 with place primes: about 2^48, spread near 2^28, so the turns near 2^32 are
    // stepped by offsets; 17 of them in a scrambled order over six turns that hold some of their
    // other factors: drops at several turns, the offsets gathered again after each.
    const uint32_t low = k.sorted_place_primes[0];
    for (uint32_t s = 0; s < 17; ++s) g[s] = 65537 * uint64_t{k.sorted_place_primes[s * 7 % kPlaces]};
    check.group_odd(g, 17, low - 4, low + 6 * kTurn);
    // Six of them against the turn at 65520, below 2^16, walked divide-free inside the offsets loop:
    // all fall to 65537, the moved ones again.
    check.group_odd(g, 6, 65521, 65521 + 300);
    // Two equal candidates pass that turn divide-free and fall to a prime of a later turn by offsets.
    g[0] = g[1] = band;
    check.group_odd(g, 2, 65521, k.band_odd + 80);
    // A candidate below 2^32 sends the group to the reference.
    g[0] = kPrime32;
    g[1] = 65537 * uint64_t{kPrime32};
    check.group_odd(g, 2, 65521, 65537 + 200);
}

}  // namespace

bool passes_self_test(const Kernels& kernels) {
    const Cases& k = cases();
    Check check(kernels, k);
    single_cases(check, k);
    group_cases(check, k);
    odd_cases(check, k);
    return check.ok();
}

}  // namespace vorpane::kernel
