// folder_lock.hpp: an exclusive lock on the working folder, shared by every process of the suite that
// works there, held for the few steps of one log record (size check, rotation, append).
#pragma once

#include "framework/platform/file.hpp"

namespace vorpane::platform {

// Takes the lock on construction, waiting while another process holds it, and gives it back on
// destruction. Where it cannot be taken (no right to read the folder) the scope runs unguarded.
class WorkingFolderLock {
public:
    WorkingFolderLock();
    ~WorkingFolderLock();
    WorkingFolderLock(const WorkingFolderLock&) = delete;
    WorkingFolderLock& operator=(const WorkingFolderLock&) = delete;

private:
    NativeHandle handle_ = kNoHandle;
};

}  // namespace vorpane::platform
