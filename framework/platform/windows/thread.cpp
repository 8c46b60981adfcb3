// thread.cpp: detached threads over _beginthreadex (the C run-time's thread start, so its per-thread
// state is set up), the handle closed at once, so no object has to outlive its starter.
#include "framework/platform/thread.hpp"

#include <process.h>
#include <windows.h>

#include "framework/platform/thread_start.hpp"

namespace vorpane::platform {

namespace {
unsigned __stdcall trampoline(void* start) {
    thread_start::run(start);
    return 0;
}
}  // namespace

bool start_thread(ThreadEntry entry, void* argument) {
    thread_start::Start* slot = thread_start::take(entry, argument);
    // The 8 MiB that Linux gives a thread, reserved (committed as used) rather than Windows' 1 or 2.
    constexpr unsigned kStackBytes = 8u << 20;
    const uintptr_t thread =
        _beginthreadex(nullptr, kStackBytes, trampoline, slot, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == 0) return false;
    CloseHandle(reinterpret_cast<HANDLE>(thread));
    return true;
}

}  // namespace vorpane::platform
