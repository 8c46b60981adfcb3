// settings.hpp: the calculator settings, one record per process, filled with defaults, then from the
// configuration file, and read-only once any job starts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorpane {

inline constexpr uint32_t kMaxGroupSlots = 262144;  // group x threads
inline constexpr uint32_t kMaxThreads = 4;  // what "threads=" asks for at most
// What "cpus=" may list: one worker per listed CPU, the same CPU listed twice giving two workers.
inline constexpr uint32_t kMaxWorkers = 1024;
inline constexpr std::size_t kConfigNameCapacity = 2048;  // names of 2048 characters or more are refused

struct Settings {
    uint32_t threads = 2;
    uint32_t group = 1;
    uint32_t checkpoint = 1;
    uint32_t language = 0;  // 1 Chinese only, 2 English only, anything else both
    uint32_t show = 1;
    uint32_t log_size = 1000;  // units of 1024 bytes
    uint64_t minimal = 18446744073709547520ull;  // 2^64 - 4096
    uint64_t maximum = 18446744073709551615ull;  // 2^64 - 1
    char config_name[kConfigNameCapacity] = {};
    // "cpus=": worker k of every job runs pinned to cpus[k], and `threads` is the count; none when the
    // key is absent, and the workers go where the system puts them.
    uint32_t cpu_count = 0;
    uint32_t cpus[kMaxWorkers] = {};
};

// The process-wide settings.
Settings& settings();

// Multiplies a count, an index or a value into a percentage for the progress lines of the job that
// runs next; set by the main routine before each job.
double& percent_scale();

}  // namespace vorpane
