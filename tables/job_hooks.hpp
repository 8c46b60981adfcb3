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

}  // namespace vorpane::tables
