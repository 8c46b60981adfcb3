// fault.hpp: the fault hook of test builds (CMake option VORPANE_FAULT_INJECTION, off by default):
// VORPANE_FAULT, read once at start, makes the fast kernels lie or a table in memory go bad, so tests
// can show that the checks catch a machine that computes or remembers wrongly. A default build
// compiles none of this.
#pragma once

#if VORPANE_FAULT_INJECTION

#include <cstdint>

#include "framework/kernel/variants.hpp"

namespace vorpane::fault {

enum class Kind {
    none,
    miss,     // miss:<n>: every kernel call misses every divisor of the candidate n
    invent,   // invent:<n>: the kernels report a divisor of n that does not divide it
    kernel,   // kernel: the kernels in use answer the start-up self-test wrongly
    segment,  // segment:<i>: the table job drops the first entry of the segment starting at i
    cpu,      // cpu:<k>: a model of one unstable core: the kernels lie about about one candidate in a
              // thousand (a missed divisor or an invented one), only while running on logical CPU k
    check,    // check:<n>: the strong probable-prime test gives the wrong verdict for n
    memory,   // memory:<i>:<v>: the entry in memory that holds entry i of the table file reads v
};

struct Fault {
    Kind kind = Kind::none;
    uint64_t value = 0;
    uint32_t replacement = 0;  // memory: v
};

// VORPANE_FAULT as read at the first call; an unknown text injects nothing.
const Fault& injected();

// `honest` as the fault makes it lie; `honest` itself when the fault is not about these kernels.
const kernel::Kernels& lying(const kernel::Kernels& honest);

// cpu:<k> models a core that computes wrongly under the workers' load: the calling thread is a worker,
// whose kernel calls on CPU k may lie from now on. The start-up self-test on the main thread runs
// honest, so a run gets as far as its workers.
void lie_on_this_worker();

// Whether the primality test is to lie about n.
inline bool check_lies_about(uint64_t n) { return injected().kind == Kind::check && injected().value == n; }
// memory: entries[0 .. count) hold the table file's entries from `first_index` on, read and checked
// (the loaded table, or a low-memory window): the one for entry i goes bad, as memory that fails after
// the read. Nothing for any other fault.
void spoil_table_entries(uint32_t* entries, uint64_t first_index, uint64_t count);

}  // namespace vorpane::fault

#endif
