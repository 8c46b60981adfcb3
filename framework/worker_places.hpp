// worker_places.hpp: where each worker thread of a job runs: pinned to the CPU that "cpus=" lists for
// it, or wherever the system puts it. A computation error names that place (the CPU, its core and,
// on a machine of several packages, its package) and is counted against the CPU, so a failed test
// says which core a person has to act on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/messages.hpp"

namespace vorpane {

// Called by worker k (from 0) of the job under way before its first piece of work: pins it to
// settings().cpus[k] when "cpus=" lists CPUs (the process ends with "Fail pinning thread" when the
// system refuses), and remembers k for the report of a fault.
void place_worker(unsigned k);

// The place of the calling thread at this moment, in both languages:
// "thread 3, CPU 5, core 2" when pinned, "thread 3, seen on CPU 5, core 2, not pinned" when not.
struct Place {
    uint32_t cpu = 0;
    char chinese[128] = {};
    char english[128] = {};
    Bilingual text() const { return {chinese, english}; }
};
Place place_of_this_thread();

// Reports a computation error that happened at `place`: the pair is logged and printed (its "%s"
// arguments may be Bilingual, the place among them), the error counted against the CPU, and what the
// system shows of that CPU's clock and its package's temperature logged beside it. Under the job lock.
template <typename... Args>
void report_computation_error(const Place& place, MessagePair pair, const Args&... args);

// Counts an error against the place's CPU and logs the sensors (the second half of the report).
void count_computation_error(const Place& place);

// Computation errors reported by this process.
uint32_t computation_errors();

// The CPUs that met errors with their counts: "CPU 5 (core 2): 3 errors; CPU 11 (core 5): 1 error".
Bilingual failed_cpus();

template <typename... Args>
void report_computation_error(const Place& place, MessagePair pair, const Args&... args) {
    say_bilingual(Route::log_and_print, pair, args...);
    count_computation_error(place);
}

}  // namespace vorpane
