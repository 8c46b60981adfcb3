// check_sieve.cpp: the check sieve. The 53 primes up to 251 are laid on by precomputed bit patterns
// (the multiples of a few primes repeat with the product of those primes), which costs a few vector ORs
// per 128 candidates instead of a store per multiple; the prime list then crosses off the multiples of
// the larger small primes one by one, which are few per candidate.
#include "tables/check_sieve.hpp"

#include <array>
#include <tuple>

#include "framework/small_primes.hpp"
#include "tables/check_sieve_layers.hpp"
#include "tables/cpu_levels.hpp"

namespace vorpane::tables {

namespace {
constexpr uint32_t kPatternPrimeLimit = 251;  // the factor table's divisors, 53 primes
constexpr uint32_t kPatternPrimeCount = 53;
// A pattern holds 8 x its product bits (bytes = product, so that every phase starts on a byte); at
// most 64 KiB keeps all 24 of them (about 500 KiB with their tails) in the second-level cache.
constexpr uint32_t kPatternBytesMax = 65536;
// Output bytes laid on per round over the patterns: stays in the first-level cache. Each pattern is
// stored with this many bytes of its own start behind it, so a block's run never wraps.
constexpr uint32_t kBlockBytes = 4096;

constexpr std::array<uint32_t, kPatternPrimeCount> kPatternPrimes = [] {
    std::array<uint32_t, kPatternPrimeCount> primes{};
    uint32_t found = 0;
    for (uint32_t n = 3; n <= kPatternPrimeLimit; n += 2) {
        bool prime = true;
        for (uint32_t d = 3; d * d <= n && prime; d += 2) prime = n % d != 0;
        if (prime) primes[found++] = n;
    }
    return primes;
}();
static_assert(kPatternPrimes[kPatternPrimeCount - 1] == kPatternPrimeLimit);

// Consecutive primes [first, end) whose product is the pattern's length in bytes; `at` is its place in
// the shared storage.
struct Group {
    uint32_t first = 0;
    uint32_t end = 0;
    uint32_t bytes = 0;
    uint32_t at = 0;
};

template <typename Visit>
constexpr void for_each_group(Visit visit) {
    uint32_t at = 0;
    for (uint32_t first = 0; first < kPatternPrimeCount;) {
        uint32_t bytes = kPatternPrimes[first];
        uint32_t end = first + 1;
        while (end < kPatternPrimeCount && bytes * kPatternPrimes[end] <= kPatternBytesMax)
            bytes *= kPatternPrimes[end++];
        visit(Group{first, end, bytes, at});
        at += bytes + kBlockBytes;
        first = end;
    }
}

constexpr uint32_t kGroupCount = [] {
    uint32_t count = 0;
    for_each_group([&](const Group&) { ++count; });
    return count;
}();

constexpr std::array<Group, kGroupCount> kGroups = [] {
    std::array<Group, kGroupCount> groups{};
    uint32_t i = 0;
    for_each_group([&](const Group& g) { groups[i++] = g; });
    return groups;
}();

constexpr uint32_t kPatternStorage =
    kGroups[kGroupCount - 1].at + kGroups[kGroupCount - 1].bytes + kBlockBytes;
// Patterns are laid on four at a time, which reads each output byte once per four patterns.
constexpr uint32_t kBatch = 4;
static_assert(kGroupCount >= kBatch);

// Bit j of a group's pattern (byte j / 8, bit j % 8) is set when a prime of the group divides the odd
// number 2j + 1.
std::unique_ptr<uint8_t[]> build_patterns() {
    std::unique_ptr<uint8_t[]> storage(new uint8_t[kPatternStorage]());
    for (const Group& g : kGroups) {
        uint8_t* pattern = storage.get() + g.at;
        for (uint32_t i = g.first; i < g.end; ++i) {
            const uint32_t p = kPatternPrimes[i];
            for (uint32_t j = (p - 1) / 2; j < 8 * (g.bytes + kBlockBytes); j += p) {
                pattern[j / 8] |= static_cast<uint8_t>(1u << (j % 8));
            }
        }
    }
    return storage;
}

const uint8_t* patterns() {
    static const std::unique_ptr<uint8_t[]> storage = build_patterns();
    return storage.get();
}

// The loops built for the widest x86-64 level the build holds and the CPU runs (check_sieve_layers.hpp);
// all give the same bits.
SieveLayers choose_layers() {
#if VORPANE_TABLES_AVX2 || VORPANE_TABLES_AVX512
    __builtin_cpu_init();
#endif
#if VORPANE_TABLES_AVX512
    if (runs_x86_64_v4()) return sieve_layers_v4();
#endif
#if VORPANE_TABLES_AVX2 || VORPANE_TABLES_AVX512
    if (runs_x86_64_v3()) return sieve_layers_v3();
#endif
    return these_layers();
}

const SieveLayers& layers() {
    static const SieveLayers chosen = choose_layers();
    return chosen;
}
}  // namespace

CheckSieve::CheckSieve()
    : bits_(new uint64_t[kMaxCandidates / 64]),
      scratch_(new uint32_t[kSurvivorScratch]),
      match_(best_survivors_match()) {
    std::ignore = patterns();
    std::ignore = layers();
    std::ignore = small_primes();
}

void CheckSieve::sieve(CheckList list, uint32_t first, uint32_t count) {
    first_ = first;
    count_ = count;
    words_ = (count + 63) / 64;
    mark_by_patterns(words_ * 8);
    if (list == CheckList::primes) cross_off_primes_from_257();
    // Bits past the last candidate are set: outside the list, like the multiples.
    if (count % 64 != 0) bits_[words_ - 1] |= ~uint64_t{0} << (count % 64);
}

void CheckSieve::mark_by_patterns(uint32_t bytes) {
    auto* out = reinterpret_cast<uint8_t*>(bits_.get());
    const uint8_t* storage = patterns();
    const SieveLayers& lay = layers();
    // Candidate 2j + 1 is pattern bit j modulo 8 x bytes, and adding the product to j gives the same
    // bits; of the 8 such phases one starts on a byte, since the product is odd.
    const uint64_t j0 = (uint64_t{first_} - 1) / 2;
    std::array<uint32_t, kGroupCount> at{};
    for (uint32_t g = 0; g < kGroupCount; ++g) {
        const uint64_t product = kGroups[g].bytes;
        uint64_t j = j0;
        while (j % 8 != 0) j += product;
        at[g] = static_cast<uint32_t>(j % (8 * product) / 8);
    }
    for (uint32_t block = 0; block < bytes; block += kBlockBytes) {
        const uint32_t n = bytes - block < kBlockBytes ? bytes - block : kBlockBytes;
        const uint8_t* from[kGroupCount];
        for (uint32_t g = 0; g < kGroupCount; ++g) {
            from[g] = storage + kGroups[g].at + at[g];
            at[g] = (at[g] + n) % kGroups[g].bytes;
        }
        uint32_t g = 0;
        // The first four set the block, so nothing needs clearing.
        for (; g + kBatch <= kGroupCount; g += kBatch) {
            lay.lay_four(out + block, from[g], from[g + 1], from[g + 2], from[g + 3], n, g > 0);
        }
        for (; g < kGroupCount; ++g) lay.lay_one(out + block, from[g], n);
    }
}

void CheckSieve::cross_off_primes_from_257() {
    const SmallPrimeTable& primes = small_primes();
    const uint64_t last = first_ + 2 * (uint64_t{count_} - 1);
    for (uint32_t i = kPatternPrimeCount; i < kSmallPrimeCount; ++i) {
        const uint32_t p = primes[i];
        if (uint64_t{p} * p > last) break;
        // The first odd multiple of p from first on; a candidate is never p itself.
        uint64_t multiple = first_ + (p - first_ % p) % p;
        if (multiple % 2 == 0) multiple += p;
        for (auto k = static_cast<uint32_t>((multiple - first_) / 2); k < count_; k += p) {
            bits_[k / 64] |= uint64_t{1} << (k % 64);
        }
    }
}

uint32_t CheckSieve::survivors() const {
    uint32_t total = 0;
    for (uint32_t w = 0; w < words_; ++w) total += static_cast<uint32_t>(__builtin_popcountll(~bits_[w]));
    return total;
}

bool CheckSieve::holds_exactly(const uint32_t* entries, uint32_t n) const {
    return match_(bits_.get(), words_, first_, entries, n, scratch_.get());
}

uint32_t CheckSieve::Reader::next() {
    while (left_ == 0) {
        if (word_ == sieve_.words_) return 0;
        left_ = ~sieve_.bits_[word_++];
    }
    const auto bit = static_cast<uint32_t>(__builtin_ctzll(left_));
    left_ &= left_ - 1;
    return sieve_.first_ + 2 * ((word_ - 1) * 64 + bit);
}

}  // namespace vorpane::tables
