// event.hpp: the auto-reset event every job uses twice, as its lock (created signalled) and as its
// done signal (created unsignalled). Private to the process; setting it twice is harmless.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vorpane::platform {

class AutoResetEvent {
public:
    explicit AutoResetEvent(bool signalled) : signalled_(signalled) {}
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    // Waits without time limit until the event is signalled, and resets it: one waiter passes per set.
    void wait() {
        std::unique_lock guard(mutex_);
        changed_.wait(guard, [this] { return signalled_; });
        signalled_ = false;
    }

    // The same, but gives up after `milliseconds`; true when the event was signalled (and is reset).
    bool wait_for(uint32_t milliseconds) {
        std::unique_lock guard(mutex_);
        if (!changed_.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return signalled_; })) {
            return false;
        }
        signalled_ = false;
        return true;
    }

    // Notifies while holding the mutex, so a waiter cannot return (and its owner destroy the event)
    // before this call is done with the condition variable.
    void set() {
        std::lock_guard guard(mutex_);
        signalled_ = true;
        changed_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_;
};

// Holds a lock event for a scope: waits on construction, sets on destruction.
class EventLock {
public:
    explicit EventLock(AutoResetEvent& lock) : lock_(lock) { lock_.wait(); }
    ~EventLock() { lock_.set(); }
    EventLock(const EventLock&) = delete;
    EventLock& operator=(const EventLock&) = delete;

private:
    AutoResetEvent& lock_;
};

}  // namespace vorpane::platform
