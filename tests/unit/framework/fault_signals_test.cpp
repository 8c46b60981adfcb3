// fault_signals_test.cpp: a machine fault in a worker thread reaches the handler with its name, a blown
// stack included (the handler runs on the thread's alternate stack). Each fault runs in a death test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "framework/platform/fault_signals.hpp"

namespace vorpane::platform {
namespace {

[[noreturn]] void report_fault(const char* fault) {
    std::fprintf(stderr, "caught %s\n", fault);
    std::_Exit(3);
}

volatile int g_zero = 0;
volatile int g_numerator = 1;
volatile int* volatile g_bad = nullptr;
// Never reached; keeps the compiler from seeing an endless recursion.
volatile uint64_t g_bottom = ~uint64_t{0};

void divide_by_zero() {
    g_numerator = g_numerator / g_zero;
}

void write_through_a_bad_pointer() {
    *g_bad = 1;
}

uint64_t recurse(uint64_t depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth == g_bottom) return 0;
    return recurse(depth + 1) + static_cast<uint64_t>(frame[0]);
}

void overflow_the_stack() {
    g_numerator = static_cast<int>(recurse(0));
}

struct Case {
    const char* what;
    void (*fault)();
    const char* want;  // the handler's word, as the signal is named
};

class FaultSignals : public ::testing::TestWithParam<Case> {};

TEST_P(FaultSignals, AFaultInAWorkerReachesTheHandlerWithItsName) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Case& c = GetParam();
    EXPECT_EXIT(
        {
            catch_machine_faults(report_fault);
            std::thread worker([&] {
                prepare_thread_for_faults();
                c.fault();
            });
            worker.join();
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), std::string("caught ") + c.want);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultSignals,
                         ::testing::Values(Case{"divide", divide_by_zero, "SIGFPE"},
                                           Case{"segv", write_through_a_bad_pointer, "SIGSEGV"},
                                           Case{"stack", overflow_the_stack, "SIGSEGV"}),
                         [](const ::testing::TestParamInfo<Case>& test) { return std::string(test.param.what); });

}  // namespace
}  // namespace vorpane::platform
