// shared_file_map.cpp: head and file placed side by side in a free stretch of the address space. A
// view must start on the allocation granularity (64 KiB), so the head's span is rounded up to it and
// the head placed at its end, which makes head and file contiguous whatever the head's length.
#include "framework/platform/shared_file_map.hpp"

#include <windows.h>

namespace vorpane::platform {

void* map_file_after_head(NativeHandle handle, std::size_t head_bytes, std::size_t file_bytes) {
    if (handle == kNoHandle || file_bytes == 0) return nullptr;
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::size_t granularity = system.dwAllocationGranularity;
    const std::size_t head_span = (head_bytes + granularity - 1) / granularity * granularity;
    const HANDLE mapping = CreateFileMappingA(reinterpret_cast<HANDLE>(handle), nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) return nullptr;
    // A stretch is found by reserving it and letting it go, then head and view are placed in it; a
    // region cannot hold a view, so they cannot be placed inside the reservation itself. Another
    // thread may take part of the stretch in between: then another stretch is tried.
    constexpr int kAttempts = 16;
    void* head = nullptr;
    for (int attempt = 0; attempt < kAttempts && head == nullptr; ++attempt) {
        void* stretch = VirtualAlloc(nullptr, head_span + file_bytes, MEM_RESERVE, PAGE_NOACCESS);
        if (stretch == nullptr) break;
        VirtualFree(stretch, 0, MEM_RELEASE);
        auto* base = static_cast<unsigned char*>(stretch);
        if (head_span > 0 && VirtualAlloc(base, head_span, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE) == nullptr) {
            continue;
        }
        if (MapViewOfFileEx(mapping, FILE_MAP_READ, 0, 0, file_bytes, base + head_span) == nullptr) {
            if (head_span > 0) VirtualFree(base, 0, MEM_RELEASE);
            continue;
        }
        head = base + head_span - head_bytes;
    }
    CloseHandle(mapping);  // the view keeps the mapping, and the mapping the file
    return head;
}

}  // namespace vorpane::platform
