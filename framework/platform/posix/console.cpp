// console.cpp: standard output through the C library's stream: a terminal decodes the bytes itself.
#include "framework/platform/console.hpp"

#include <cstdio>

namespace vorpane::platform {

bool write_standard_output(const char* text, std::size_t length) {
    const bool written = std::fwrite(text, 1, length, stdout) == length;
    return std::fflush(stdout) == 0 && written;
}

}  // namespace vorpane::platform
