// job_hooks.hpp: a seam in the table job for end-to-end tests, which cut the job off at the one
// moment a timed kill rarely hits: after entries reached the data file, before the record counts them.
// The calculators never set it.
#pragma once

#include <cstdint>

namespace vorpane::tables {

// Called under the job lock after every write of entries to the data file, with the entries now in
// the file (the break-point record still counts the earlier value).
using AfterDataWrite = void (*)(uint32_t entries_in_file);
void set_after_data_write(AfterDataWrite hook);

// Caps the records of the pool (0: the memory of the later table), so that tests reach the paths of
// a starved pool: the head owner writing its own buffer, the others waiting for free records.
void set_pool_records(uint32_t records);

}  // namespace vorpane::tables
