// fault.hpp: the fault hook of test builds (CMake option VORPANE_FAULT_INJECTION, off by default):
// VORPANE_FAULT, read once at start, makes the fast kernels lie, so tests can show that the checks
// catch a machine that computes wrongly. A default build compiles none of this.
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
};

struct Fault {
    Kind kind = Kind::none;
    uint64_t value = 0;
};

// VORPANE_FAULT as read at the first call; an unknown text injects nothing.
const Fault& injected();

// `honest` as the fault makes it lie; `honest` itself when the fault is not about these kernels.
const kernel::Kernels& lying(const kernel::Kernels& honest);

}  // namespace vorpane::fault

#endif
