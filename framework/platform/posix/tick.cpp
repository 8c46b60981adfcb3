// tick.cpp: tick counter over CLOCK_MONOTONIC.
#include "framework/platform/tick.hpp"

#include <time.h>

namespace vorpane::platform {

uint32_t tick_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 2^32 ms is about 49.7 days, after which the count wraps. Unsigned subtraction still gives
    // correct differences across one wrap.
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void sleep_ms(uint32_t milliseconds) {
    timespec delay{static_cast<time_t>(milliseconds / 1000u), static_cast<long>(milliseconds % 1000u) * 1000000L};
    // nanosleep stores the remaining time in delay, so each retry after a signal sleeps only the
    // rest.
    while (nanosleep(&delay, &delay) != 0) {
    }
}

}  // namespace vorpane::platform
