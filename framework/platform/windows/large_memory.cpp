// large_memory.cpp: VirtualAlloc, in large pages where the user holds the right to lock pages in
// memory (SeLockMemoryPrivilege, granted by the administrator), else in ordinary pages, silently.
#include "framework/platform/large_memory.hpp"

#include <windows.h>

namespace vorpane::platform {

namespace {
// Enables the privilege in this process's token; false when the user does not hold it.
bool enable_lock_memory_privilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool enabled = LookupPrivilegeValueA(nullptr, "SeLockMemoryPrivilege", &privileges.Privileges[0].Luid) &&
                   AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    // AdjustTokenPrivileges succeeds without enabling a privilege the token lacks.
    enabled = enabled && GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return enabled;
}

void* allocate_large_pages(std::size_t bytes) {
    const SIZE_T page = GetLargePageMinimum();
    if (page == 0 || !enable_lock_memory_privilege()) return nullptr;
    const SIZE_T rounded = (bytes + page - 1) / page * page;
    return VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE);
}
}  // namespace

void* allocate_large(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    // Large pages need physical memory in one piece per page; a fragmented machine refuses them.
    if (void* block = allocate_large_pages(bytes)) return block;
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

}  // namespace vorpane::platform
