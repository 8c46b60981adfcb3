// file_users.cpp: an flock on the file itself, shared by every user. Two users starting at the same
// moment may both find themselves first, or both not; either way each still runs correctly.
#include "framework/platform/file_users.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace vorpane::platform {

std::optional<bool> join_file_users(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const bool alone = flock(fd, LOCK_EX | LOCK_NB) == 0;
    int shared;
    do {
        shared = flock(fd, LOCK_SH);  // converts an exclusive lock; waits out another's conversion
    } while (shared != 0 && errno == EINTR);
    return !alone;
}

}  // namespace vorpane::platform
