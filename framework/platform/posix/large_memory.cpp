// large_memory.cpp: anonymous mappings with a transparent huge-page hint.
#include "framework/platform/large_memory.hpp"

#include <sys/mman.h>

#include <tuple>

namespace vorpane::platform {

void* allocate_large(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    std::ignore = madvise(block, bytes, MADV_HUGEPAGE);  // only a hint: small pages give the same results
#endif
    return block;
}

}  // namespace vorpane::platform
