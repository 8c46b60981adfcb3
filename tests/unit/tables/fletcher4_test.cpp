// fletcher4_test.cpp: the digest against the plain serial loop of its definition, the join of states
// at every split, and every scan variant this CPU runs against that loop and against the entry rules,
// on random lengths and starts, at every place a bad entry can sit in a vector step, and flush against
// unreadable pages on both sides.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tables/fletcher4.hpp"

namespace vorpane::tables {
namespace {

constexpr uint32_t kBound = 4294967291u;

// The definition, one word at a time.
Fletcher4 serial(const uint32_t* words, size_t count, Fletcher4 s = {}) {
    for (size_t i = 0; i < count; ++i) {
        s.a += words[i];
        s.b += s.a;
        s.c += s.b;
        s.d += s.c;
    }
    return s;
}

// The entry rules, one entry at a time: the index of the first entry that is even, not above the one
// before it, or above the bound; `count` when none is.
size_t first_bad(const uint32_t* entries, size_t count, uint32_t previous) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t e = entries[i];
        if (e % 2 == 0 || e <= previous || e > kBound) return i;
        previous = e;
    }
    return count;
}

Fletcher4 random_state(std::mt19937_64& random) { return {random(), random(), random(), random()}; }

// Odd entries rising from above `previous` by random steps; with large steps they climb to the top of
// the range, where the high bit of every word is set.
std::vector<uint32_t> rising(std::mt19937_64& random, size_t count, uint32_t previous, uint32_t max_step) {
    std::vector<uint32_t> entries(count);
    int64_t e = previous == 0 ? int64_t{-1} : int64_t{previous | 1u};  // a first entry of 1 may follow 0
    const uint64_t room = static_cast<uint64_t>(kBound - e) / 2 / (count + 1);
    const uint64_t step = std::max<uint64_t>(1, std::min<uint64_t>(max_step / 2, room));
    for (uint32_t& entry : entries) {
        e += 2 * (1 + random() % step);
        entry = static_cast<uint32_t>(e);
    }
    return entries;
}

std::string variant_names() {
    std::string names;
    for (const ScanVariant& v : supported_scan_variants()) names += std::string(" ") + v.name;
    return names;
}

TEST(Fletcher4, VariantsOfThisCpuAreAllListed) {
    // On an x86-64 build for a CPU with AVX2 a missing vector variant would leave it untested silently.
    RecordProperty("variants", variant_names());
    EXPECT_STREQ(supported_scan_variants().front().name, "portable");
    EXPECT_STREQ(active_scan_variant().name, supported_scan_variants().back().name);
#if VORPANE_TABLES_AVX2
    if (__builtin_cpu_supports("avx2")) {
        EXPECT_GE(supported_scan_variants().size(), 2u) << variant_names();
    }
#endif
#if VORPANE_TABLES_AVX512
    if (__builtin_cpu_supports("avx512f")) {
        EXPECT_EQ(supported_scan_variants().size(), 3u) << variant_names();
    }
#endif
}

TEST(Fletcher4, ConcatenateJoinsTheStatesOfAnySplit) {
    std::mt19937_64 random(20090203);
    for (const size_t count : {0, 1, 7, 301, 5000}) {
        std::vector<uint32_t> words(count);
        for (uint32_t& w : words) w = static_cast<uint32_t>(random());
        const Fletcher4 start = random_state(random);
        const Fletcher4 whole = serial(words.data(), count, start);
        for (size_t split = 0; split <= count; split += count < 400 ? 1 : 97) {
            const Fletcher4 front = serial(words.data(), split, start);
            const Fletcher4 back = serial(words.data() + split, count - split);
            ASSERT_EQ(concatenate(front, back, count - split), whole) << "count " << count << " split " << split;
        }
        const Fletcher4 back = serial(words.data(), count);
        EXPECT_EQ(concatenate(start, back, count), whole);
        EXPECT_EQ(concatenate(Fletcher4{}, back, count), back);
    }
}

// Joining is the action of processing words, so it must associate, at word counts no loop could
// reach, where T2 and T3 of the count are far beyond 64 bits before the reduction.
TEST(Fletcher4, ConcatenateAssociatesAtHugeWordCounts) {
    std::mt19937_64 random(7);
    const uint64_t counts[] = {0, 1, 2, 3, 5, 6, 0xFFFFFFFFull, 0x100000000ull, 0x5555555555555555ull,
                               0x8000000000000000ull, 0xFFFFFFFFFFFFFFFDull, 0xFFFFFFFFFFFFFFFEull};
    for (const uint64_t n : counts) {
        for (const uint64_t m : counts) {
            if (n + m < n) continue;
            const Fletcher4 x = random_state(random), y = random_state(random), z = random_state(random);
            EXPECT_EQ(concatenate(concatenate(x, y, n), z, m), concatenate(x, concatenate(y, z, m), n + m))
                << "n " << n << " m " << m;
        }
    }
}

// After one word 1, n zero words leave (1, n + 1, T2(n + 1), T3(n + 1)): for n past 2^21, n^3 no longer
// fits 64 bits, and T3 wraps too; the loop runs them all.
TEST(Fletcher4, ConcatenateMatchesTheLoopWhereT3Wraps) {
    Fletcher4 looped{1, 1, 1, 1};
    uint64_t done = 0;
    for (const uint64_t n : {uint64_t{1} << 21, uint64_t{3} << 21, uint64_t{1} << 24, (uint64_t{1} << 24) + 5}) {
        for (; done < n; ++done) {
            looped.b += looped.a;  // a += 0
            looped.c += looped.b;
            looped.d += looped.c;
        }
        EXPECT_EQ(concatenate({1, 1, 1, 1}, {}, n), looped) << n;
    }
}

// Every variant, at every length up to a few vector steps past the longest, from several misaligned
// starts, digests as the loop does and passes good entries; also in pieces and over a long table whose
// sums wrap many times.
TEST(Fletcher4, EveryVariantDigestsGoodEntriesAsTheLoopDoes) {
    const uint64_t seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 random(seed);
    for (const ScanVariant& v : supported_scan_variants()) {
        SCOPED_TRACE(v.name);
        for (size_t count = 0; count <= 200; ++count) {
            for (size_t offset = 0; offset < 4; ++offset) {
                const uint32_t previous = offset == 0 ? 0 : static_cast<uint32_t>(random() % 100000000);
                const uint32_t max_step = count % 2 == 0 ? 64 : 0xFFFFFFFF;
                const std::vector<uint32_t> good = rising(random, count, previous, max_step);
                std::vector<uint32_t> buffer(offset + count);
                std::copy(good.begin(), good.end(), buffer.begin() + offset);
                const Fletcher4 start = random_state(random);
                Fletcher4 state = start;
                uint32_t last = previous;
                ASSERT_EQ(v.scan_entries(buffer.data() + offset, count, last, state), count)
                    << "count " << count << " offset " << offset;
                ASSERT_EQ(state, serial(good.data(), count, start)) << "count " << count << " offset " << offset;
                ASSERT_EQ(last, count == 0 ? previous : good.back());
                ASSERT_EQ(v.first_disordered(buffer.data() + offset, count, previous), count);
            }
        }
        const std::vector<uint32_t> table = rising(random, 300007, 65535, 0xFFFFFFFF);
        const Fletcher4 want = serial(table.data(), table.size());
        Fletcher4 state;
        uint32_t previous = 65535;
        ASSERT_EQ(v.scan_entries(table.data(), table.size(), previous, state), table.size());
        EXPECT_EQ(state, want);
        EXPECT_EQ(previous, table.back());
        state = {};
        previous = 65535;
        for (size_t at = 0; at < table.size();) {
            const size_t piece = std::min<size_t>(random() % 5000, table.size() - at);
            ASSERT_EQ(v.scan_entries(table.data() + at, piece, previous, state), piece) << "at " << at;
            at += piece;
        }
        EXPECT_EQ(state, want) << "in pieces";
    }
    // The dispatched functions are the active variant's.
    std::vector<uint32_t> table = rising(random, 5000, 65535, 2000);
    Fletcher4 state;
    uint32_t previous = 65535;
    EXPECT_EQ(scan_entries(table.data(), table.size(), previous, state), table.size());
    EXPECT_EQ(state, serial(table.data(), table.size()));
    table[4321] = table[4320];
    EXPECT_EQ(first_disordered(table.data(), table.size(), 65535), 4321u);
}

// A bad entry made at `at` in good entries (or the good entries as they are, for the cases on
// `previous`): each case says how.
struct BadCase {
    const char* what;
    std::function<void(std::vector<uint32_t>&, size_t at, uint32_t& previous)> spoil;
};

const BadCase kBadCases[] = {
    {"zero", [](auto& e, size_t at, uint32_t&) { e[at] = 0; }},
    {"even", [](auto& e, size_t at, uint32_t&) { e[at] += 1; }},
    {"even just above the one before",
     [](auto& e, size_t at, uint32_t& previous) { e[at] = (at == 0 ? previous : e[at - 1]) + 1; }},
    {"equal to the one before", [](auto& e, size_t at, uint32_t& previous) { e[at] = at == 0 ? previous : e[at - 1]; }},
    {"below the one before",
     [](auto& e, size_t at, uint32_t& previous) { e[at] = (at == 0 ? previous : e[at - 1]) - 2; }},
    {"1, more than 2^31 below the one before where they lie high", [](auto& e, size_t at, uint32_t&) { e[at] = 1; }},
    {"previous above every entry", [](auto&, size_t, uint32_t& previous) { previous = kBound; }},
    {"previous all ones", [](auto&, size_t, uint32_t& previous) { previous = 0xFFFFFFFF; }},
    {"4294967293 where the rest falls below it", [](auto& e, size_t at, uint32_t&) { e[at] = kBound + 2; }},
    {"all ones where the rest falls below it", [](auto& e, size_t at, uint32_t&) { e[at] = 0xFFFFFFFF; }},
    // Still rising and odd: only the bound catches these.
    {"the rest rising above the bound",
     [](auto& e, size_t at, uint32_t&) {
         e.resize(std::min(e.size(), at + 2));
         e[at] = kBound + 2;
         if (at + 1 < e.size()) e[at + 1] = kBound + 4;
     }},
    {"the last entry just above the bound",
     [](auto& e, size_t at, uint32_t&) {
         e.resize(at + 1);
         e[at] = kBound + 2;
     }},
};

// The lengths and places: every place in the first, second and last vector steps of a stretch, around
// the stretches' ends, and the last entry.
std::vector<std::pair<size_t, size_t>> bad_places() {
    std::vector<std::pair<size_t, size_t>> places;
    for (const size_t count : {1, 5, 31, 32, 33, 100}) {
        for (size_t at = 0; at < count; ++at) places.push_back({count, at});
    }
    for (const size_t at : {1023, 1024, 1025, 2047, 2048, 3000, 3071, 3072, 3103}) places.push_back({3104, at});
    for (size_t at = 4096 - 70; at < 4096; ++at) places.push_back({4096, at});
    return places;
}

TEST(Fletcher4, EveryVariantFindsTheFirstBadEntryWhereverItIs) {
    std::mt19937_64 random(20090203);
    for (const BadCase& c : kBadCases) {
        for (const auto& [count, at] : bad_places()) {
            // Half of them above 2^31, where a wrong signed compare would pass what falls by more.
            const uint32_t base = at % 2 == 0 ? 65535 : 3000000001u;
            uint32_t previous = base + 2 * static_cast<uint32_t>(random() % 1000);
            std::vector<uint32_t> entries = rising(random, count, previous, 5000);
            c.spoil(entries, at, previous);
            const size_t want = first_bad(entries.data(), entries.size(), previous);
            ASSERT_EQ(want, std::string(c.what).starts_with("previous") ? 0 : at) << c.what << " made no bad entry";
            for (const ScanVariant& v : supported_scan_variants()) {
                Fletcher4 state;
                uint32_t last = previous;
                EXPECT_EQ(v.scan_entries(entries.data(), entries.size(), last, state), want)
                    << v.name << ": " << c.what << ", " << entries.size() << " entries, bad at " << at;
                EXPECT_EQ(v.first_disordered(entries.data(), entries.size(), previous), want)
                    << v.name << ": " << c.what << ", " << entries.size() << " entries, bad at " << at;
            }
        }
    }
}

// Entries on random lengths and starts with random damage (often several bad entries): every variant
// reports the first.
TEST(Fletcher4, EveryVariantFindsTheFirstOfRandomDamage) {
    const uint64_t seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 random(seed);
    for (int round = 0; round < 3000; ++round) {
        const size_t count = 1 + random() % (round % 10 == 0 ? 5000 : 200);
        const uint32_t previous = static_cast<uint32_t>(random() % 1000);
        std::vector<uint32_t> entries = rising(random, count, previous, round % 2 == 0 ? 16 : 0xFFFFFFFF);
        for (uint64_t hits = 1 + random() % 3; hits > 0; --hits) {
            const size_t at = random() % count;
            const uint64_t how = random() % 4;
            if (how == 0) entries[at] ^= 1u << (random() % 32);
            if (how == 1) entries[at] = static_cast<uint32_t>(random());
            if (how == 2 && at > 0) std::swap(entries[at], entries[at - 1]);
            if (how == 3) entries[at] = 0;
        }
        const size_t want = first_bad(entries.data(), count, previous);
        for (const ScanVariant& v : supported_scan_variants()) {
            Fletcher4 state;
            uint32_t last = previous;
            ASSERT_EQ(v.scan_entries(entries.data(), count, last, state), want) << v.name << " round " << round;
            ASSERT_EQ(v.first_disordered(entries.data(), count, previous), want) << v.name << " round " << round;
            if (want == count) {
                EXPECT_EQ(state, serial(entries.data(), count)) << v.name << " round " << round;
            }
        }
    }
}

// Memory with no access on either side: a variant that read a word before the first entry or after
// the last would fault.
class GuardedPages {
public:
    GuardedPages() {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        bytes_ = 4 * page_;
        base_ = static_cast<char*>(mmap(nullptr, bytes_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (base_ == MAP_FAILED) base_ = nullptr;
        if (base_ != nullptr) mprotect(base_ + page_, 2 * page_, PROT_READ | PROT_WRITE);
    }
    ~GuardedPages() {
        if (base_ != nullptr) munmap(base_, bytes_);
    }
    bool ok() const { return base_ != nullptr; }
    uint32_t* first() const { return reinterpret_cast<uint32_t*>(base_ + page_); }
    uint32_t* end() const { return reinterpret_cast<uint32_t*>(base_ + 3 * page_); }

private:
    size_t page_ = 0, bytes_ = 0;
    char* base_ = nullptr;
};

TEST(Fletcher4, EveryVariantReadsNothingOutsideTheEntries) {
    GuardedPages pages;
    ASSERT_TRUE(pages.ok());
    std::mt19937_64 random(11);
    for (size_t count = 0; count <= 300; ++count) {
        const std::vector<uint32_t> good = rising(random, count, 65535, 3000);
        for (uint32_t* at : {pages.first(), pages.end() - count}) {
            std::copy(good.begin(), good.end(), at);
            for (const ScanVariant& v : supported_scan_variants()) {
                Fletcher4 state;
                uint32_t previous = 65535;
                ASSERT_EQ(v.scan_entries(at, count, previous, state), count) << v.name << " " << count;
                ASSERT_EQ(state, serial(good.data(), count));
                ASSERT_EQ(v.first_disordered(at, count, 65535), count) << v.name << " " << count;
            }
        }
    }
}

}  // namespace
}  // namespace vorpane::tables
