// fuzz_support.hpp: what the fuzz targets share: a private working folder, a quiet console, and an
// end of process that unwinds back into the target instead of ending the fuzzer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "framework/messages.hpp"

namespace vorpane::fuzz {

struct ProcessEnded {
    int status;
};

[[noreturn]] inline void throw_end(int status) { throw ProcessEnded{status}; }

// Once per fuzzer: a fresh folder as working directory, standard output to /dev/null.
inline void prepare_once() {
    static const bool done = [] {
        char pattern[] = "/tmp/vorpane-fuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) std::abort();
        if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
        set_end_handler(throw_end);
        return true;
    }();
    (void)done;
}

inline void write_input(const char* name, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(name, "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

}  // namespace vorpane::fuzz
