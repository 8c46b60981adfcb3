// thread.cpp: detached threads over pthreads, so no std::thread object has to outlive its starter.
#include "framework/platform/thread.hpp"

#include <pthread.h>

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

void* trampoline(void* raw) {
    Start start = *static_cast<Start*>(raw);
    start.entry(start.argument);
    return nullptr;
}
}  // namespace

bool start_thread(ThreadEntry entry, void* argument) {
    Start* slot = &g_starts[g_next_slot.fetch_add(1) % kStartSlots];
    *slot = Start{entry, argument};
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int result = pthread_create(&thread, &attributes, trampoline, slot);
    pthread_attr_destroy(&attributes);
    return result == 0;
}

}  // namespace vorpane::platform
