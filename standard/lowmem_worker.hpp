// lowmem_worker.hpp: the trial-division worker of the low-memory calculators: the small primes in
// memory, the table file read slice by slice, each slice in pieces through a window of the thread's own.
#pragma once

#include <cstdint>

#include "framework/platform/file.hpp"

namespace vorpane::standard {

// Filled by the driver before the workers start; tests hand the worker a small file of their own.
struct StreamedTable {
    platform::File* file = nullptr;  // open for reading, shared by all threads
    const char* name = "";           // named in "Error reading file '%s'"
    uint32_t entries = 0;            // entries of the file (the small primes not included)
    uint32_t slice_entries = 0;      // entries per slice: the step of the progress lines
    uint32_t window_entries = 0;     // entries per window and so per locked read
    uint32_t* windows = nullptr;     // window_entries per thread
};

StreamedTable& streamed_table();

// Whether the table as thread k's division reads it holds the prime p: p's place in the file by binary
// search with positioned reads (it is ascending, as its check at start proved), then the window that
// holds that place read into thread k's window as the division read it. A read that fails ends the run.
bool streamed_table_holds(unsigned k, uint32_t p);

// Thread entry: takes its number, starts the next thread, examines its class of candidates.
void lowmem_worker_thread(void* ignored);

}  // namespace vorpane::standard
