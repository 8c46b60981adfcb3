// check_survivors_test.cpp: each version of the survivor comparison this CPU runs against lists made
// bit by bit: the right list matches, lists one entry off do not, and nothing is read past the last
// entry.
#include "tables/check_survivors.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <vector>

namespace vorpane::tables {
namespace {

struct Version {
    const char* name;
    SurvivorsMatch match;
};

std::vector<Version> versions() {
    std::vector<Version> list{{"portable", survivors_match_portable}};
#if VORPANE_TABLES_AVX2 || VORPANE_TABLES_AVX512
    if (__builtin_cpu_supports("x86-64-v3")) list.push_back({"x86-64-v3", survivors_match_v3});
#endif
#if VORPANE_TABLES_AVX512
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("popcnt")) {
        list.push_back({"avx512", survivors_match_avx512});
    }
#endif
    return list;
}

// The entries placed so that they end right where an unreadable page begins: a read past the last
// entry ends the test.
class AtTheEndOfMemory {
  public:
    explicit AtTheEndOfMemory(const std::vector<uint32_t>& entries) {
        const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t bytes = entries.size() * sizeof(uint32_t);
        length_ = (bytes + page - 1) / page * page + page;
        memory_ = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(memory_, MAP_FAILED);
        auto* guard = static_cast<char*>(memory_) + length_ - page;
        EXPECT_EQ(mprotect(guard, page, PROT_NONE), 0);
        data_ = reinterpret_cast<uint32_t*>(guard) - entries.size();
        std::copy(entries.begin(), entries.end(), data_);
    }
    ~AtTheEndOfMemory() { munmap(memory_, length_); }
    const uint32_t* data() const { return data_; }

  private:
    void* memory_ = nullptr;
    size_t length_ = 0;
    uint32_t* data_ = nullptr;
};

// The obvious list: every clear bit, one at a time.
std::vector<uint32_t> clear_bits(const std::vector<uint64_t>& bits, uint32_t base) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < 64 * bits.size(); ++i) {
        if ((bits[i / 64] >> (i % 64) & 1) == 0) out.push_back(base + 2 * i);
    }
    return out;
}

TEST(SurvivorsMatch, OnlyTheListOfTheClearBits) {
    const uint32_t seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 random(seed);
    const uint32_t base = 4000000001u;
    std::vector<uint32_t> scratch(kSurvivorScratch);
    // Densities from none to all clear, and more words than the portable version's slice.
    for (const uint32_t clear_in_8 : {0u, 1u, 2u, 4u, 7u, 8u}) {
        std::vector<uint64_t> bits(kSurvivorSliceWords + 37);
        for (uint64_t& w : bits) {
            for (uint32_t i = 0; i < 64; ++i) {
                if (random() % 8 >= clear_in_8) w |= uint64_t{1} << i;
            }
        }
        const std::vector<uint32_t> want = clear_bits(bits, base);
        const auto words = static_cast<uint32_t>(bits.size());
        for (const Version& v : versions()) {
            SCOPED_TRACE(testing::Message() << v.name << ", " << clear_in_8 << " in 8 clear");
            const auto n = static_cast<uint32_t>(want.size());
            const AtTheEndOfMemory exact(want);
            EXPECT_TRUE(v.match(bits.data(), words, base, exact.data(), n, scratch.data()));
            std::vector<uint32_t> longer(want);
            longer.push_back(n == 0 ? base : want.back() + 2);
            const AtTheEndOfMemory more(longer);
            EXPECT_FALSE(v.match(bits.data(), words, base, more.data(), n + 1, scratch.data())) << "one more";
            if (n == 0) continue;
            const AtTheEndOfMemory shorter(std::vector<uint32_t>(want.begin(), want.end() - 1));
            EXPECT_FALSE(v.match(bits.data(), words, base, shorter.data(), n - 1, scratch.data()))
                << "one short";
            for (const uint32_t at : {0u, n / 2, n - 1}) {
                std::vector<uint32_t> changed(want);
                changed[at] += 2;
                EXPECT_FALSE(v.match(bits.data(), words, base, changed.data(), n, scratch.data()))
                    << "changed at " << at;
            }
        }
    }
}

}  // namespace
}  // namespace vorpane::tables
