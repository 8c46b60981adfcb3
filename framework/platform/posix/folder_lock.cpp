// folder_lock.cpp: an flock on the working folder's own descriptor.
#include "framework/platform/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <tuple>

namespace vorpane::platform {

WorkingFolderLock::WorkingFolderLock() {
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    handle_ = fd;
    std::ignore = flock(fd, LOCK_EX);
}

WorkingFolderLock::~WorkingFolderLock() {
    if (handle_ != kNoHandle) ::close(static_cast<int>(handle_));  // closing releases the lock
}

}  // namespace vorpane::platform
