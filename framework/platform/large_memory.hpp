// large_memory.hpp: the few large blocks a calculator holds for its whole run (the in-memory divisor
// table, the low-memory table windows), taken from the system in one piece before any worker starts.
#pragma once

#include <cstddef>

namespace vorpane::platform {

// Zero-filled memory of `bytes`, backed by huge pages where the system offers them, so the table walk
// of every candidate does not pay a TLB miss per 4 KiB page. Never freed: the process owns it until it
// ends. nullptr when the system refuses.
[[nodiscard]] void* allocate_large(std::size_t bytes);

}  // namespace vorpane::platform
