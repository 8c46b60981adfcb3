// profile.hpp: the large-data calculators: the standard driver and workers over the factor table,
// which costs far less to prepare and about twice the divisions. Data only.
#pragma once

#include "standard/profile.hpp"
#include "tables/layout.hpp"

namespace vorpane::largedata {

inline constexpr standard::FullMemoryProfile kLargeData{
    .layout = &tables::kFactorTable,
    .run = {.program_name = "calvorh.exe",
            .breakpoint_name = "calvorh.chk",
            .announcement = {"求64位质数(大数据量模式)...",
                             "Calculating 64bit primes (Large data quantity mode) ..."},
            .initial_n = tables::kFactorTable.last_index(),
            .n_acceptable = standard::index_acceptable,
            .n_square = standard::index_square},
};

inline constexpr standard::LowMemoryProfile kLargeDataLowMemory{
    .layout = &tables::kFactorTable,
    .slice_entries = standard::kSliceEntries,
    .window_entries = standard::kWindowEntries,
    .run = {.program_name = "calvorh_f.exe",
            .breakpoint_name = "calvorl.chk",
            .announcement = {"求64位质数(大数据量节约内存模式)...",
                             "Calculating 64bit primes (Large data quantity low memory mode) ..."},
            .initial_n = kLargestPrime32,
            .n_acceptable = bound_acceptable,
            .n_square = bound_square},
};

}  // namespace vorpane::largedata
