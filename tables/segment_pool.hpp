// segment_pool.hpp: the table job's records of finished and unfinished segment pieces, kept in one
// chain so that the data file is written strictly in ascending order whatever order threads finish
// in. Bookkeeping only: callers hold the job lock around every call.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vorpane::tables {

inline constexpr uint32_t kRecordEntries = 65536;  // a 256 KiB buffer: one large sequential write
inline constexpr uint32_t kInitialRecords = 98;
inline constexpr uint32_t kGrowthRecords = 100;  // appended at a time when no free record is left
inline constexpr uint32_t kEndOfChain = UINT32_MAX;

struct SegmentRecord {
    uint32_t start = 0;   // candidates are the odd numbers above start
    int32_t count = -1;   // -1 while free or in work; else the entries its worker stored
    uint32_t next = kEndOfChain;
    uint32_t* buffer = nullptr;
};

// Chain order: records in work or finished but unwritten (from the head), the current record (where
// the next segment begins), then the free records.
class SegmentPool {
public:
    // All buffer memory is reserved here, before any worker runs; `capacity` records at most, of which
    // the first kInitialRecords are chained and the first of them is current with `first_start`.
    void reset(uint32_t capacity, uint32_t first_start);

    SegmentRecord& operator[](uint32_t index) { return records_[index]; }
    uint32_t head() const { return head_; }
    uint32_t current() const { return current_; }
    uint32_t chained() const { return chained_; }

    bool has_free() const { return records_[current_].next != kEndOfChain; }
    // Appends up to kGrowthRecords free records to the chain; false when the memory is used up.
    bool grow();
    // Hands out the current record; its free successor becomes current, starting at `next_start`.
    // Requires has_free().
    uint32_t take_current(uint32_t next_start);
    // Links the first free record right after `owner`, starting at `start`. Requires has_free().
    uint32_t take_free_after(uint32_t owner, uint32_t start);

    // Calls `write(record)` for every finished record of the unbroken run from the head, marks them
    // free and moves them behind the current record. Returns how many were freed.
    template <typename Write>
    uint32_t write_out(Write&& write) {
        uint32_t freed = 0;
        uint32_t last = kEndOfChain;
        for (uint32_t at = head_; at != current_ && records_[at].count != -1; at = records_[at].next) {
            write(records_[at]);
            records_[at].count = -1;
            last = at;
            ++freed;
        }
        if (freed > 0) move_front_behind_current(last);
        return freed;
    }

private:
    void move_front_behind_current(uint32_t last);

    std::vector<SegmentRecord> records_;
    std::unique_ptr<uint32_t[]> memory_;
    uint32_t head_ = 0;
    uint32_t current_ = 0;
    uint32_t tail_ = 0;
    uint32_t chained_ = 0;
};

}  // namespace vorpane::tables
