// shared_file_map.hpp: a table file mapped read-only and shared, behind a small private head, so that
// calculators running side by side on one machine read one copy of the table in the page cache instead
// of each holding its own.
#pragma once

#include <cstddef>

#include "framework/platform/file.hpp"

namespace vorpane::platform {

// Maps `file_bytes` of the open file `handle` (File::native_handle) read-only and shared, directly
// after `head_bytes` of private writable memory, so that head and file read as one array; returns the
// head's first byte (4-byte aligned when head_bytes is), or nullptr when the system refuses. Huge
// pages are asked for the file part; whether the page cache gives them depends on the kernel and the
// file system. Never unmapped: the process owns it until it ends.
[[nodiscard]] void* map_file_after_head(NativeHandle handle, std::size_t head_bytes, std::size_t file_bytes);

}  // namespace vorpane::platform
