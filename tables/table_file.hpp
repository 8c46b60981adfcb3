// table_file.hpp: what the calculators use of the table files: the presence check (which runs the table
// job when the file is missing), the completeness test, loading a whole file into memory after the small
// primes, and opening it for streaming.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/platform/file.hpp"
#include "tables/layout.hpp"

namespace vorpane::tables {

enum class Completeness { missing, shorter, longer, wrong_last_entry, complete };

// Opens the file, measures it and reads its last entry.
Completeness test_completeness(const TableLayout& layout);

// The table job: returns with a complete, valid data file, or ends the process with status 1.
void run_table_job(const TableLayout& layout);

// The table job with its progress as a share of the candidates up to the largest 32-bit prime, whatever
// scale the 64-bit run uses; the caller's scale is back in place when it returns.
void build_table(const TableLayout& layout);

// Presence check of the 64-bit drivers: when the file does not open, logs and prints the "not found"
// pair of the variant and runs the table job.
void ensure_table_present(const TableLayout& layout);

// A table comes into memory 32 MiB at a time, whether read or mapped and walked, with a progress line
// after each chunk: `entries_in_memory` counts the small primes too; `started` is the load's first tick.
inline constexpr std::size_t kLoadChunkBytes = 33554432;
void print_load_progress(std::size_t entries_in_memory, uint32_t started);

// Loads the whole file into `table` after the small primes (table[0 .. 6540] are the small primes;
// table must hold layout.memory_entries() entries), with the announcement, a progress line per
// 32 MiB chunk, the checks (every entry as it arrives, against the check sieve's list too when the
// table has no digest, then the digest) and the load-time log record.
// Ends the process on any failure.
void load_table(const TableLayout& layout, uint32_t* table);

// The steps every load or open begins with: the announcement, the open, the length and the last entry.
// Ends the process on any failure.
void open_checked(const TableLayout& layout, platform::File& file);

// Opens and checks the file for the low-memory calculators, with the same announcement and messages as
// load_table but no load time, and no progress lines unless a table without a digest is proved: the
// length, the last entry, then one read through the whole file for its entries and its digest. Ends the
// process on any failure.
void open_table(const TableLayout& layout, platform::File& file);

}  // namespace vorpane::tables
