// thread.hpp: starting a detached worker thread, the one thread primitive the jobs need.
#pragma once

namespace vorpane::platform {

using ThreadEntry = void (*)(void* argument);

// Starts `entry(argument)` on a new detached thread. False when the system refuses.
[[nodiscard]] bool start_thread(ThreadEntry entry, void* argument);

}  // namespace vorpane::platform
