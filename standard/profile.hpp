// profile.hpp: what sets one table-using calculator apart from another: its table file, its
// break-point file, its texts and the meaning of its "n=" values. One driver and one worker serve each
// kind of profile.
#pragma once

#include <cstdint>

#include "framework/run.hpp"
#include "framework/small_primes.hpp"
#include "standard/divisor_table.hpp"
#include "tables/layout.hpp"

namespace vorpane::standard {

// The whole table in memory; "n=" values are indices into it.
struct FullMemoryProfile {
    const tables::TableLayout* layout;
    RunProfile run;
};

// Entries per slice of the table file (32 MiB): a pass shows one progress line per slice.
inline constexpr uint32_t kSliceEntries = 8388608;
// Entries per thread window, and so per locked read (256 KiB): small enough to stay in the core's own
// cache between the read that fills it and the divisions that use it, large enough that the reads
// cost little besides the copy.
inline constexpr uint32_t kWindowEntries = 65536;

// Only the small primes in memory, the table file streamed through one window per thread; "n=" values
// are divisor bounds, the same as in calvorl, so the three calculators share "calvorl.chk".
struct LowMemoryProfile {
    const tables::TableLayout* layout;
    uint32_t slice_entries;
    uint32_t window_entries;
    RunProfile run;
};

inline constexpr FullMemoryProfile kStandard{
    .layout = &tables::kPrimeTable,
    .run = {.program_name = "calvor.exe",
            .breakpoint_name = "calvor.chk",
            .announcement = {"求64位质数(标准模式)...", "Calculating 64bit primes (Standard mode) ..."},
            .initial_n = tables::kPrimeTable.last_index(),
            .n_acceptable = index_acceptable,
            .n_square = index_square},
};

inline constexpr LowMemoryProfile kStandardLowMemory{
    .layout = &tables::kPrimeTable,
    .slice_entries = kSliceEntries,
    .window_entries = kWindowEntries,
    .run = {.program_name = "calvor_f.exe",
            .breakpoint_name = "calvorl.chk",
            .announcement = {"求64位质数(标准节约内存模式)...",
                             "Calculating 64bit primes (Standard low memory mode) ..."},
            .initial_n = kLargestPrime32,
            .n_acceptable = bound_acceptable,
            .n_square = bound_square},
};

}  // namespace vorpane::standard
