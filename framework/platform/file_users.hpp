// file_users.hpp: whether other processes on the machine use a file at the same time as this one, told
// by an advisory lock every user holds for its whole life.
#pragma once

#include <optional>

namespace vorpane::platform {

// Joins the users of the file at `path` until this process ends (the descriptor is never closed) and
// returns whether another process was a user at that moment; nothing when the file does not open.
// The first user takes the lock exclusively, then shares it, so later users see it held.
[[nodiscard]] std::optional<bool> join_file_users(const char* path);

}  // namespace vorpane::platform
