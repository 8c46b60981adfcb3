// table_integrity.hpp: what a calculator proves of a table file before it trusts it. Every entry is
// checked as it passes (odd, above the one before, at most 4294967291), so no zero or stray value ever
// reaches a division, and the whole file is held to the digest the table job wrote beside it. A table
// made before digests existed gets one, once its entries are proved. Every failure ends the process
// naming the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/platform/file.hpp"
#include "tables/fletcher4.hpp"
#include "tables/layout.hpp"

namespace vorpane::tables {

// The check holds every entry above the one before it; the file's first entry must be at least 65537,
// so it is held above this.
inline constexpr uint32_t kBeforeFirstEntry = kFirstTableEntry - 2;

// The digest file of a table: "prime32.dat.digest" beside "prime32.dat".
std::string digest_file_name(const TableLayout& layout);

// Follows the entries of one table file in file order, in pieces of any size.
class IntegrityScan {
public:
    explicit IntegrityScan(const TableLayout& layout) : layout_(layout) {}
    // The next `count` entries; ends the process at the first bad one.
    void take(const uint32_t* entries, size_t count);
    // After the last entry: compares the digest with the digest file, or writes the file when there is
    // none (and logs that). Ends the process on a mismatch or an unreadable digest file.
    void finish();
    // The digest of what was taken.
    const Fletcher4& digest() const { return state_; }

private:
    const TableLayout& layout_;
    Fletcher4 state_;
    uint32_t previous_ = kBeforeFirstEntry;
    uint64_t taken_ = 0;
};

// Called after each chunk of a read-through, one call at a time: the n-th call with n chunks of entries
// (the last with all of them), as a read chunk after chunk would report.
using ReadProgress = void (*)(uint64_t entries_read, const void* context);

// Reads the whole open file on two threads, each half in pieces it checks and digests while they are
// still in the core's cache: into `destination` (layout.entries entries) or, when that is null,
// through buffers of its own. Ends the process at a damaged entry; false when a read came back short.
// On success `digest` is the digest of the whole file. `progress` (may be null) follows every
// kChunkEntries entries a thread completes, and the end.
inline constexpr uint64_t kChunkEntries = 8388608;  // 32 MiB
[[nodiscard]] bool read_and_scan(const TableLayout& layout, platform::File& file, uint32_t* destination,
                                 Fletcher4& digest, ReadProgress progress, const void* context);

// Compares the digest of the whole file with the digest file, or writes the file when there is none
// (and logs that). Ends the process on a mismatch or an unreadable digest file.
void settle_digest(const TableLayout& layout, const Fletcher4& digest);

// The read-through of the low-memory calculators, which never hold the table: read_and_scan, then
// settle_digest.
void prove_table_file(const TableLayout& layout, platform::File& file);

// The index in a window of its first entry that is not odd, in order within the window and in range
// (the order across windows was proved at start), or `count`.
size_t first_damaged_in_window(const uint32_t* entries, size_t count);

// Ends the process naming the file and its damaged entry.
[[noreturn]] void fail_damaged_entry(const char* file_name, uint64_t index, uint32_t entry);

// The table job, once its file is complete and on the disk: proves the file and writes its digest file
// (replacing any older one) before the job's break point goes.
void write_table_digest(const TableLayout& layout);

}  // namespace vorpane::tables
