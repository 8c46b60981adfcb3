// table_map.hpp: the in-memory table of calvor and calvorh as a shared read-only mapping of the table
// file behind the small primes, in place of a private copy loaded into memory.
#pragma once

#include <cstdint>

#include "tables/layout.hpp"

namespace vorpane::tables {

// The whole table (small primes, then the file's entries; layout.memory_entries() of them) with the
// file mapped shared, so every calculator on the machine reads the one copy in the page cache. Gives
// the same announcement, progress lines, checks and load-time record as load_table, and walks the
// mapping once so the workers start on a table in memory. Nothing when the system refuses the mapping.
const uint32_t* map_table(const TableLayout& layout);

}  // namespace vorpane::tables
