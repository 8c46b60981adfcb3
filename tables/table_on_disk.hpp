// table_on_disk.hpp: the table file on the disk as the witness when the table a division used lacks a
// prime it should hold: the file's own entry where the prime belongs and the file's digest, read from
// the disk, since the table in memory may be the damaged thing.
#pragma once

#include <cstdint>

#include "framework/verdicts.hpp"
#include "tables/layout.hpp"

namespace vorpane::tables {

// Damaged when the file lacks p (found by binary search with positioned reads, nothing read whole),
// does not open or read, or no longer matches its digest; sound otherwise. The digest costs a read of
// the whole file, seconds on this rare path. An entry out of order on the way ends the process naming
// it, as at the load.
TableFileState check_table_file(const TableLayout& layout, uint32_t p);

// check_table_file for the file of `layout`, as a DivisorSource takes it.
TableFileState (*file_check_of(const TableLayout& layout))(uint32_t p);

}  // namespace vorpane::tables
