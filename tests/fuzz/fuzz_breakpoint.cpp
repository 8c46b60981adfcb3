// fuzz_breakpoint.cpp: the 64-bit break-point reader on arbitrary file contents: whatever it accepts
// leaves every thread a position inside the interval (or 0) and a usable divisor bound.
#include "framework/run.hpp"
#include "framework/settings.hpp"
#include "framework/small_primes.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {
constexpr vorpane::RunProfile kProfile{
    .program_name = "fuzz.exe",
    .breakpoint_name = "fuzz.chk",
    .announcement = {"", ""},
    .initial_n = vorpane::kLargestPrime32,
    .n_acceptable = vorpane::bound_acceptable,
    .n_square = vorpane::bound_square,
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorpane;
    fuzz::prepare_once();
    fuzz::write_input("fuzz.chk", data, size);
    settings() = Settings{};
    settings().threads = size > 0 ? 1u << (data[0] % 3) : 2;  // 1, 2 or 4 threads
    settings().minimal = 1000;
    settings().maximum = 1u << 20;
    prepare_range(kProfile);
    try {
        resume_or_create();
        RunState& r = run();
        for (uint32_t k = 0; k < r.threads; ++k) {
            const uint64_t position = r.thread[k].position;
            if (position != 0 && (position % 2 == 0 || position > r.maximum)) std::abort();
            if (position != 0 && r.thread[k].n_square < position && r.thread[k].n != kLargestPrime32) std::abort();
        }
    } catch (const fuzz::ProcessEnded& ended) {
        if (ended.status != 1) std::abort();
    }
    run().breakpoint.close();
    return 0;
}
