// thread.cpp: detached threads over pthreads, so no std::thread object has to outlive its starter.
#include "framework/platform/thread.hpp"

#include <pthread.h>

#include "framework/platform/thread_start.hpp"

namespace vorpane::platform {

namespace {
void* trampoline(void* start) {
    thread_start::run(start);
    return nullptr;
}
}  // namespace

bool start_thread(ThreadEntry entry, void* argument) {
    thread_start::Start* slot = thread_start::take(entry, argument);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int result = pthread_create(&thread, &attributes, trampoline, slot);
    pthread_attr_destroy(&attributes);
    return result == 0;
}

}  // namespace vorpane::platform
