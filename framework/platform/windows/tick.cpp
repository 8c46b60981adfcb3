// tick.cpp: tick counter over GetTickCount64, sleeping by Sleep.
#include "framework/platform/tick.hpp"

#include <windows.h>

namespace vorpane::platform {

uint32_t tick_ms() {
    return static_cast<uint32_t>(GetTickCount64());
}

void sleep_ms(uint32_t milliseconds) {
    Sleep(milliseconds);
}

}  // namespace vorpane::platform
