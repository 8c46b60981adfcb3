// file_users.cpp: a byte-range lock on the file itself, shared by every user, on a handle kept open
// until the process ends. Two users starting at the same moment may both find themselves first, or
// both not; either way each still runs correctly.
#include "framework/platform/file_users.hpp"

#include <windows.h>

#include <tuple>

namespace vorpane::platform {

std::optional<bool> join_file_users(const char* path) {
    const HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    // One byte far past the data: Windows locks are mandatory, and readers of the table must not be
    // refused. 2^62, the byte File's own advisory locks use.
    OVERLAPPED place{};
    place.OffsetHigh = 0x40000000;
    const bool alone = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place) != 0;
    if (alone) std::ignore = UnlockFileEx(h, 0, 1, 0, &place);  // shared from here on, like later users
    place = OVERLAPPED{};
    place.OffsetHigh = 0x40000000;
    std::ignore = LockFileEx(h, 0, 0, 1, 0, &place);  // waits out another's conversion
    return !alone;
}

}  // namespace vorpane::platform
