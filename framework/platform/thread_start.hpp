// thread_start.hpp: how both systems hand a new thread its entry and argument. A process starts at
// most a few workers per job, so a small ring of start records avoids allocating while other workers
// run; each record is copied out before the new thread does anything.
#pragma once

#include <atomic>

#include "framework/platform/thread.hpp"

namespace vorpane::platform::thread_start {

struct Start {
    ThreadEntry entry;
    void* argument;
};

constexpr unsigned kSlots = 64;
inline Start g_slots[kSlots];
inline std::atomic<unsigned> g_next{0};

// A record for one start, filled in.
inline Start* take(ThreadEntry entry, void* argument) {
    Start* slot = &g_slots[g_next.fetch_add(1) % kSlots];
    *slot = Start{entry, argument};
    return slot;
}

// Runs the entry of the record `raw`, on the new thread.
inline void run(void* raw) {
    const Start start = *static_cast<Start*>(raw);
    start.entry(start.argument);
}

}  // namespace vorpane::platform::thread_start
