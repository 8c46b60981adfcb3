// worker.hpp: the small-data worker thread.
#pragma once

namespace vorpane::smalldata {

// Thread entry: takes its number, starts the next thread, examines its class of candidates.
void worker_thread(void* ignored);

}  // namespace vorpane::smalldata
