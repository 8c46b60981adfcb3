// cpu_list.cpp: reading and writing CPU lists.
#include "framework/cpu_list.hpp"

#include <cstdio>
#include <cstring>

namespace vorpane {

namespace {
const char* skip_blanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// A decimal number of at most 9 digits not above `largest`; nullptr when there is none.
const char* read_cpu(const char* p, uint32_t largest, uint32_t& value) {
    p = skip_blanks(p);
    // A part must start with a digit after blanks, so an empty part, a sign or "all,3" is invalid.
    if (*p < '0' || *p > '9') return nullptr;
    uint64_t v = 0;
    unsigned digits = 0;
    while (*p >= '0' && *p <= '9') {
        // Nine digits keep v below 10^9, so it cannot overflow; a tenth digit fails even as a
        // leading zero.
        if (++digits > 9) return nullptr;
        v = v * 10 + static_cast<uint64_t>(*p++ - '0');
    }
    if (v > largest) return nullptr;
    value = static_cast<uint32_t>(v);
    return skip_blanks(p);
}
}  // namespace

CpuListParse parse_cpu_list(const char* text, uint32_t largest_cpu, uint32_t* out, uint32_t capacity) {
    const char* p = skip_blanks(text);
    // "all" counts only when nothing but blanks follows it.
    if (std::strncmp(p, "all", 3) == 0 && *skip_blanks(p + 3) == '\0') return {CpuListReading::all, 0};
    uint32_t count = 0;
    for (;;) {
        uint32_t first = 0;
        uint32_t last = 0;
        p = read_cpu(p, largest_cpu, first);
        if (p == nullptr) return {CpuListReading::invalid, 0};
        last = first;
        if (*p == '-') {
            p = read_cpu(p + 1, largest_cpu, last);
            // A descending range such as "5-3" is invalid; "3-3" gives the one CPU 3.
            if (p == nullptr || last < first) return {CpuListReading::invalid, 0};
        }
        for (uint64_t cpu = first; cpu <= last; ++cpu) {
            // When the list overflows, `out` is left partly filled, but the count returned is 0.
            if (count == capacity) return {CpuListReading::too_long, 0};
            out[count++] = static_cast<uint32_t>(cpu);
        }
        if (*p == '\0') return {CpuListReading::listed, count};
        if (*p != ',') return {CpuListReading::invalid, 0};
        ++p;
    }
}

char* format_cpu_list(const uint32_t* cpus, uint32_t count, char* out, std::size_t capacity) {
    constexpr char kCut[] = "...";
    std::size_t used = 0;
    out[0] = '\0';
    for (uint32_t i = 0; i < count;) {
        uint32_t j = i;
        while (j + 1 < count && cpus[j + 1] == cpus[j] + 1) ++j;
        char part[32];
        const int length = j == i ? std::snprintf(part, sizeof part, "%s%u", i == 0 ? "" : ",", cpus[i])
                                  : std::snprintf(part, sizeof part, "%s%u-%u", i == 0 ? "" : ",", cpus[i], cpus[j]);
        // Room is kept for "..." and its terminator, so a cut list ends in "..." after its last
        // whole part.
        if (used + static_cast<std::size_t>(length) + sizeof kCut > capacity) {
            if (used + sizeof kCut <= capacity) std::memcpy(out + used, kCut, sizeof kCut);
            return out;
        }
        // The part is copied with its terminator, so `out` is a complete string after every part.
        std::memcpy(out + used, part, static_cast<std::size_t>(length) + 1);
        used += static_cast<std::size_t>(length);
        i = j + 1;
    }
    return out;
}

}  // namespace vorpane
