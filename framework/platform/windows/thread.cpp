// thread.cpp: detached threads over _beginthreadex (the C run-time's thread start, so its per-thread
// state is set up), the handle closed at once, so no object has to outlive its starter.
#include "framework/platform/thread.hpp"

#include <process.h>
#include <windows.h>

#include <atomic>

namespace vorpane::platform {

namespace {
struct Start {
    ThreadEntry entry;
    void* argument;
};

// A process starts at most a few workers per job, so a small ring of start records avoids
// allocating while other workers run; each record is copied out before the new thread does anything.
constexpr unsigned kStartSlots = 64;
Start g_starts[kStartSlots];
std::atomic<unsigned> g_next_slot{0};

unsigned __stdcall trampoline(void* raw) {
    Start start = *static_cast<Start*>(raw);
    start.entry(start.argument);
    return 0;
}
}  // namespace

bool start_thread(ThreadEntry entry, void* argument) {
    Start* slot = &g_starts[g_next_slot.fetch_add(1) % kStartSlots];
    *slot = Start{entry, argument};
    // The 8 MiB that Linux gives a thread, reserved (committed as used) rather than Windows' 1 or 2.
    constexpr unsigned kStackBytes = 8u << 20;
    const uintptr_t thread =
        _beginthreadex(nullptr, kStackBytes, trampoline, slot, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == 0) return false;
    CloseHandle(reinterpret_cast<HANDLE>(thread));
    return true;
}

}  // namespace vorpane::platform
