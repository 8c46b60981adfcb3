// folder_lock.cpp: a named mutex per working folder. A folder handle cannot be locked on Windows, so
// the lock is named after the folder's full path (hashed, as names are limited in length and may not
// hold backslashes); two folders sharing a hash only wait for each other.
#include "framework/platform/folder_lock.hpp"

#include <windows.h>

#include <cctype>
#include <cstdint>
#include <cstdio>

namespace vorpane::platform {

WorkingFolderLock::WorkingFolderLock() {
    char folder[MAX_PATH * 4];
    const DWORD length = GetFullPathNameA(".", sizeof folder, folder, nullptr);
    if (length == 0 || length >= sizeof folder) return;
    // FNV-1a over the path, case folded: NTFS names differ only by case for the same folder.
    uint64_t hash = 14695981039346656037ull;
    for (DWORD i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(folder[i])));
        hash *= 1099511628211ull;
    }
    char name[64];
    std::snprintf(name, sizeof name, "Local\\vorpane-folder-%016llx", static_cast<unsigned long long>(hash));
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (mutex == nullptr) return;
    // WAIT_ABANDONED: a holder ended without giving it back (killed mid-record); the lock is ours.
    const DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return;
    }
    handle_ = reinterpret_cast<NativeHandle>(mutex);
}

WorkingFolderLock::~WorkingFolderLock() {
    if (handle_ == kNoHandle) return;
    const auto mutex = reinterpret_cast<HANDLE>(handle_);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

}  // namespace vorpane::platform
