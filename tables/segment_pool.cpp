// segment_pool.cpp: the chain of segment records over one block of buffer memory.
#include "tables/segment_pool.hpp"

namespace vorpane::tables {

void SegmentPool::reset(uint32_t capacity, uint32_t first_start) {
    // Every record returns to its defaults, so a second reset leaves no count or link from an
    // earlier job.
    records_.assign(capacity, SegmentRecord{});
    // Left uninitialised: the system commits a buffer's pages only when a worker first fills it.
    memory_.reset(new uint32_t[size_t{capacity} * kRecordEntries]);
    // Record i owns entries i*65536 onward for the whole job; the size_t product keeps the offset
    // from wrapping at 32 bits.
    for (uint32_t i = 0; i < capacity; ++i) records_[i].buffer = memory_.get() + size_t{i} * kRecordEntries;
    chained_ = 0;
    head_ = current_ = tail_ = 0;
    records_[0].start = first_start;
    chained_ = 1;
    // Chains records 1 onward behind record 0 while keeping the tail updated; with capacity 200
    // the chain is 0..97 and the tail is 97.
    while (chained_ < capacity && chained_ < kInitialRecords) {
        records_[tail_].next = chained_;
        tail_ = chained_++;
    }
}

bool SegmentPool::grow() {
    const size_t before = chained_;
    // Links only records not yet chained, at most kGrowthRecords per call, so a chain already at
    // capacity gives false.
    while (chained_ < records_.size() && chained_ - before < kGrowthRecords) {
        records_[tail_].next = chained_;
        tail_ = chained_++;
    }
    return chained_ != before;
}

uint32_t SegmentPool::take_current(uint32_t next_start) {
    const uint32_t taken = current_;
    current_ = records_[taken].next;
    records_[current_].start = next_start;
    // The new current is reset to -1, since a freed record may still hold the count of its last
    // write.
    records_[current_].count = -1;
    return taken;
}

uint32_t SegmentPool::take_free_after(uint32_t owner, uint32_t start) {
    const uint32_t free = records_[current_].next;
    // The first free record is unlinked from behind current; if it was the tail, current becomes
    // the tail.
    records_[current_].next = records_[free].next;
    if (tail_ == free) tail_ = current_;
    // Spliced directly after `owner`, so the in-work records stay in ascending order of start.
    records_[free].next = records_[owner].next;
    records_[owner].next = free;
    records_[free].start = start;
    records_[free].count = -1;
    return free;
}

void SegmentPool::move_front_behind_current(uint32_t last) {
    const uint32_t first = head_;
    head_ = records_[last].next;
    // The written run from the head through `last` is relinked between current and its free
    // successors; if current was the tail, `last` now ends the chain.
    records_[last].next = records_[current_].next;
    records_[current_].next = first;
    if (tail_ == current_) tail_ = last;
}

}  // namespace vorpane::tables
