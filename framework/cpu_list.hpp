// cpu_list.hpp: the text of a list of logical CPUs, as the "cpus=" key takes it and as messages name
// the CPUs a process may use: numbers and ranges separated by commas ("0-7,16-23"), or "all".
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorpane {

enum class CpuListReading {
    listed,     // the CPUs are in `out`, in the order the text lists them (repeats kept)
    all,        // "all": every CPU the process may use
    invalid,    // not a list
    too_long,   // more CPUs than `capacity`
};

struct CpuListParse {
    CpuListReading reading;
    uint32_t count;  // CPUs stored when listed
};

// Reads "all" or a list of numbers and ascending ranges ("3", "0-7,16-23"); a number up to
// `largest_cpu`. White space around the parts is allowed; anything else is invalid.
CpuListParse parse_cpu_list(const char* text, uint32_t largest_cpu, uint32_t* out, uint32_t capacity);

// Writes ascending, distinct CPUs as the shortest list of numbers and ranges ("0-3,8"); cut short (with
// "...") when `capacity` is too small. Returns `out`.
char* format_cpu_list(const uint32_t* cpus, uint32_t count, char* out, std::size_t capacity);

}  // namespace vorpane
