// segment_pool_test.cpp: the chain keeps the data in order whatever order records finish in, frees
// written records for reuse, and grows only as far as its memory.
#include <gtest/gtest.h>

#include <vector>

#include "tables/segment_pool.hpp"

namespace vorpane::tables {
namespace {

std::vector<uint32_t> write_out_starts(SegmentPool& pool) {
    std::vector<uint32_t> starts;
    pool.write_out([&](SegmentRecord& r) { starts.push_back(r.start); });
    return starts;
}

TEST(SegmentPool, WritesOnlyTheFinishedRunFromTheHead) {
    SegmentPool pool;
    pool.reset(200, 65535);
    const uint32_t a = pool.take_current(100);
    const uint32_t b = pool.take_current(200);
    const uint32_t c = pool.take_current(300);
    EXPECT_EQ(pool.head(), a);
    EXPECT_EQ(pool[pool.current()].start, 300u);
    pool[c].count = 5;
    pool[b].count = 0;
    EXPECT_TRUE(write_out_starts(pool).empty()) << "a is still in work";
    // A split record goes right after the one it continues, ahead of b.
    const uint32_t a2 = pool.take_free_after(a, 77);
    pool[a].count = 65536;
    EXPECT_EQ(write_out_starts(pool), (std::vector<uint32_t>{65535}));
    EXPECT_EQ(pool.head(), a2);
    pool[a2].count = 3;
    EXPECT_EQ(write_out_starts(pool), (std::vector<uint32_t>{77, 100, 200}));
    EXPECT_EQ(pool.head(), pool.current());
}

TEST(SegmentPool, ReusesWrittenRecordsBeforeGrowing) {
    SegmentPool pool;
    pool.reset(kInitialRecords + 3, 65535);
    EXPECT_EQ(pool.chained(), kInitialRecords);
    for (uint32_t round = 0; round < 1000; ++round) {
        ASSERT_TRUE(pool.has_free());
        const uint32_t r = pool.take_current(65535 + 2 * (round + 1));
        pool[r].count = 1;
        ASSERT_EQ(write_out_starts(pool).size(), 1u);
    }
    EXPECT_EQ(pool.chained(), kInitialRecords) << "a steady job needs no more records";
}

TEST(SegmentPool, GrowsOnlyAsFarAsItsMemory) {
    SegmentPool pool;
    const uint32_t capacity = kInitialRecords + kGrowthRecords + 5;
    pool.reset(capacity, 65535);
    std::vector<uint32_t> held;
    while (pool.has_free() || pool.grow()) held.push_back(pool.take_current(1));
    EXPECT_EQ(pool.chained(), capacity);
    EXPECT_EQ(held.size(), capacity - 1u) << "one record always stays current";
    EXPECT_FALSE(pool.grow());
    // Buffers never overlap: each starts a whole record after the one before.
    for (uint32_t i = 1; i < capacity; ++i) EXPECT_EQ(pool[i].buffer - pool[i - 1].buffer, kRecordEntries);
    pool[held.front()].count = 0;
    EXPECT_EQ(write_out_starts(pool).size(), 1u);
    EXPECT_TRUE(pool.has_free()) << "a written record is free again";
}

}  // namespace
}  // namespace vorpane::tables
