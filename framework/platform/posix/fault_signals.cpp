// fault_signals.cpp: SIGFPE, SIGSEGV, SIGBUS and SIGILL caught on an alternate stack per thread. The
// stacks are a fixed array taken in turn, so a worker started while others run allocates nothing.
#include "framework/platform/fault_signals.hpp"

#include <signal.h>

#include <atomic>
#include <cstddef>
#include <tuple>

#include "framework/platform/cpus.hpp"

namespace vorpane::platform {

namespace {
// Room for the kernel's signal frame (a few KiB with AVX-512 state) and the report's formatting.
constexpr std::size_t kAltStackBytes = 32 * 1024;
// One per thread of a process: the workers, the main thread, the checkpointer, a spare few.
constexpr unsigned kAltStacks = kMaxCpus + 8;

// Touched only when a fault happens: untouched pages cost no memory.
alignas(64) char g_alt_stacks[kAltStacks][kAltStackBytes];
std::atomic<unsigned> g_next_stack{0};
FaultHandler g_handler = nullptr;

const char* signal_name(int signal) {
    switch (signal) {
        case SIGFPE: return "SIGFPE";
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGILL: return "SIGILL";
        default: return "signal";
    }
}

void on_signal(int signal, siginfo_t*, void*) {
    // A second fault while reporting the first ends the process the system's way.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigaction(signal, &plain, nullptr);
    if (g_handler != nullptr) g_handler(signal_name(signal));
    raise(signal);
}
}  // namespace

void catch_machine_faults(FaultHandler handler) {
    g_handler = handler;
    prepare_thread_for_faults();
    struct sigaction action {};
    action.sa_sigaction = on_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGFPE, SIGSEGV, SIGBUS, SIGILL}) sigaction(signal, &action, nullptr);
}

void prepare_thread_for_faults() {
    const unsigned slot = g_next_stack.fetch_add(1);
    if (slot >= kAltStacks) return;  // a thread beyond the pool faults on its own stack
    stack_t stack{};
    stack.ss_sp = g_alt_stacks[slot];
    stack.ss_size = kAltStackBytes;
    std::ignore = sigaltstack(&stack, nullptr);
}

}  // namespace vorpane::platform
