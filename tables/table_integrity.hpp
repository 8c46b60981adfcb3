// table_integrity.hpp: what a calculator proves of a table file before it trusts it. Every entry is
// checked as it passes (odd, above the one before, at most 4294967291), so no zero or stray value ever
// reaches a division, and the whole file is held to the digest the table job wrote beside it. A table
// without a digest gets one only once every entry is proved against the check sieve's list. Every
// failure ends the process naming the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/platform/file.hpp"
#include "tables/fletcher4.hpp"
#include "tables/layout.hpp"
#include "tables/list_proof.hpp"

namespace vorpane::tables {

// What a read-through holds the entries to: their order alone, or their order and the check sieve's
// list of the table's numbers. The list costs a pass of the sieve over every odd number below 2^32, so
// only a table that has no digest yet is held to it.
enum class Scrutiny { order, list };

// `list` when the table has no digest file, announcing the proof that follows.
Scrutiny scrutiny_for(const TableLayout& layout);

// The check holds every entry above the one before it; the file's first entry must be at least 65537,
// so it is held above this.
inline constexpr uint32_t kBeforeFirstEntry = kFirstTableEntry - 2;

// The digest file of a table: "prime32.dat.digest" beside "prime32.dat".
std::string digest_file_name(const TableLayout& layout);

// Follows the entries of one table file in file order, in pieces of any size.
class IntegrityScan {
public:
    IntegrityScan(const TableLayout& layout, Scrutiny scrutiny);
    // The next `count` entries; ends the process at the first bad one.
    void take(const uint32_t* entries, size_t count);
    // After the last entry: compares the digest with the digest file, or writes the file when there is
    // none (and logs that). Ends the process on a mismatch or an unreadable digest file.
    void finish();
    // The digest of what was taken.
    const Fletcher4& digest() const { return state_; }

private:
    const TableLayout& layout_;
    Scrutiny scrutiny_;
    std::unique_ptr<ListProof> proof_;  // with Scrutiny::list
    Fletcher4 state_;
    uint32_t previous_ = kBeforeFirstEntry;
    uint64_t taken_ = 0;
};

// Called after each chunk of a read-through, one call at a time: the n-th call with n chunks of entries
// (the last with all of them), as a read chunk after chunk would report.
using ReadProgress = void (*)(uint64_t entries_read, const void* context);

// Reads the whole open file on two threads, each half in pieces it checks and digests while they are
// still in the core's cache: into `destination` (layout.entries entries) or, when that is null,
// through buffers of its own. Ends the process at the first damaged entry (the first that differs from
// the list, with Scrutiny::list); false when a read came back short. On success `digest` is the digest
// of the whole file. `progress` (may be null) follows every kChunkEntries entries a thread completes,
// and the end.
inline constexpr uint64_t kChunkEntries = 8388608;  // 32 MiB
[[nodiscard]] bool read_and_scan(const TableLayout& layout, platform::File& file, uint32_t* destination,
                                 Fletcher4& digest, ReadProgress progress, const void* context,
                                 Scrutiny scrutiny = Scrutiny::order);

enum class DigestCheck { missing, unreadable, matches, differs };
// The digest of the whole file against the digest file beside it.
DigestCheck compare_with_digest_file(const TableLayout& layout, const Fletcher4& digest);

// Compares the digest of the whole file with the digest file; when there is none, writes it (and logs
// that) if the read held every entry to the list, and leaves it to the next start otherwise. Ends the
// process on a mismatch or an unreadable digest file.
void settle_digest(const TableLayout& layout, const Fletcher4& digest, Scrutiny scrutiny);


// The index in a window of its first entry that is not odd, in order within the window and in range
// (the order across windows was proved at start), or `count`.
size_t first_damaged_in_window(const uint32_t* entries, size_t count);

// Ends the process naming the file and its damaged entry.
[[noreturn]] void fail_damaged_entry(const char* file_name, uint64_t index, uint32_t entry);

// The table job, once its file is complete and on the disk: proves the file and writes its digest file
// (replacing any older one) before the job's break point goes.
void write_table_digest(const TableLayout& layout);

}  // namespace vorpane::tables
