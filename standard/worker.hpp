// worker.hpp: the trial-division worker of the full-memory calculators, over the divisor table of
// divisor_table().
#pragma once

namespace vorpane::standard {

// Thread entry: takes its number, starts the next thread, examines its class of candidates.
void worker_thread(void* ignored);

}  // namespace vorpane::standard
