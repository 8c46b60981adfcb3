// cpus_probe.cpp: what the platform layer sees of the logical CPUs, printed for the tests to compare
// with the system's own tools and between the Linux and the Windows build: the usable CPUs, the place
// of each, and where a thread pinned to each one runs. `cpus_probe fault NAME` makes a worker thread
// fault as NAME says and prints what the fault handler was given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "framework/platform/cpus.hpp"
#include "framework/platform/fault_signals.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using namespace vorpane::platform;

[[noreturn]] void report_fault(const char* fault) {
    std::printf("caught %s\n", fault);
    std::fflush(stdout);
    std::_Exit(3);
}

// Long enough for the system to move a thread that was running elsewhere.
void spin() {
    volatile uint64_t sum = 0;
    for (uint64_t i = 0; i < 20000000; ++i) sum = sum + i;
}

int print_cpus() {
    uint32_t usable[kMaxCpus];
    const uint32_t count = usable_cpus(usable, kMaxCpus);
    std::printf("usable");
    for (uint32_t i = 0; i < count; ++i) std::printf(" %u", usable[i]);
    std::printf("\n");
    uint32_t exists = 0;
    while (exists < kMaxCpus && cpu_exists(exists)) ++exists;
    std::printf("exists %u\n", exists);
    for (uint32_t i = 0; i < count; ++i) {
        const CpuPlace place = cpu_place(usable[i]);
        std::printf("place %u core %d package %d\n", usable[i], place.core, place.package);
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (!pin_current_thread(usable[i])) {
            std::printf("pinned %u refused\n", usable[i]);
            continue;
        }
        spin();
        std::printf("pinned %u on %u\n", usable[i], current_cpu());
    }
    return 0;
}

// Never true; keeps the compiler from seeing an endless recursion.
volatile uint64_t g_bottom = ~uint64_t{0};

uint64_t recurse(uint64_t depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth == g_bottom) return 0;
    return recurse(depth + 1) + static_cast<uint64_t>(frame[0]);
}

// Faults that the handler must not see, as they are handled where they happen: a C++ exception and,
// on Windows, an access violation the system library catches itself (a first-chance exception).
int survive_handled_exceptions() {
    try {
        throw std::runtime_error("handled");
    } catch (const std::runtime_error&) {
    }
#ifdef _WIN32
    if (lstrlenA(reinterpret_cast<LPCSTR>(uintptr_t{16})) != 0) return 1;
#endif
    std::printf("survived\n");
    return 0;
}

int fault_in_this_thread(const char* name) {
    volatile int zero = 0;
    volatile int numerator = 1;
    volatile int* volatile bad = nullptr;
    const char* volatile bad_text = nullptr;
    std::size_t (*volatile length)(const char*) = std::strlen;
    if (std::strcmp(name, "divide") == 0) {
        std::printf("%d\n", numerator / zero);
    } else if (std::strcmp(name, "segv") == 0) {
        *bad = 1;
    } else if (std::strcmp(name, "segv-in-library") == 0) {
        std::printf("%zu\n", length(bad_text));  // the C library's code faults, not the program's
    } else if (std::strcmp(name, "stack") == 0) {
        std::printf("%llu\n", static_cast<unsigned long long>(recurse(0)));
    } else if (std::strcmp(name, "handled") == 0) {
        return survive_handled_exceptions();
    } else {
        std::fprintf(stderr, "unknown fault %s\n", name);
        return 1;
    }
    std::printf("no fault\n");
    return 1;
}

// On a thread of its own, prepared as a worker prepares itself.
int make_fault(const char* name) {
    catch_machine_faults(report_fault);
    int status = 1;
    std::thread worker([&] {
        prepare_thread_for_faults();
        status = fault_in_this_thread(name);
    });
    worker.join();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) return print_cpus();
    if (argc == 3 && std::strcmp(argv[1], "fault") == 0) return make_fault(argv[2]);
    std::fprintf(stderr, "usage: cpus_probe [fault divide|segv|segv-in-library|stack|handled]\n");
    return 1;
}
