// shared_file_map.cpp: one reservation for head and file, then the file mapped over its tail, so the
// two are contiguous whatever the head's length: the head ends where a page begins.
#include "framework/platform/shared_file_map.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <tuple>

namespace vorpane::platform {

void* map_file_after_head(NativeHandle handle, std::size_t head_bytes, std::size_t file_bytes) {
    const int fd = static_cast<int>(handle);
    if (fd < 0 || file_bytes == 0) return nullptr;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t head_span = (head_bytes + page - 1) / page * page;
    void* region =
        mmap(nullptr, head_span + file_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) return nullptr;
    auto* base = static_cast<unsigned char*>(region);
    void* file_part = mmap(base + head_span, file_bytes, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0);
    if (file_part == MAP_FAILED) {
        std::ignore = munmap(region, head_span + file_bytes);
        return nullptr;
    }
#ifdef MADV_HUGEPAGE
    std::ignore = madvise(file_part, file_bytes, MADV_HUGEPAGE);  // a hint: small pages give the same results
#endif
    std::ignore = madvise(file_part, file_bytes, MADV_WILLNEED);
    return base + head_span - head_bytes;
}

}  // namespace vorpane::platform
