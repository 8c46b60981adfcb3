// tick.hpp: the millisecond tick counter (an unsigned 32-bit count that wraps, as job times expect)
// and sleeping.
#pragma once

#include <cstdint>

namespace vorpane::platform {

// Milliseconds of a monotonic clock, truncated to 32 bits; differences of two ticks are elapsed times.
uint32_t tick_ms();

void sleep_ms(uint32_t milliseconds);

}  // namespace vorpane::platform
