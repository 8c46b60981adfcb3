// windows_cpus_test.cpp: the Windows build's CPU probe under Wine beside the Linux build's and the
// system's own count: the same usable CPUs, a pinned thread that runs where it was pinned, the same
// grouping into cores and packages, and machine faults caught with their Windows names.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/support/e2e_support.hpp"
#include "tests/e2e/windows/wine_run.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kWindowsProbe = std::string(VORPANE_WINDOWS_TOOLS) + "/cpus_probe.exe";

// What the probe printed (Windows lines end with CR LF).
struct ProbeView {
    std::vector<uint32_t> usable;
    uint32_t exists = 0;
    std::map<uint32_t, std::pair<int, int>> places;  // cpu: core, package
    std::map<uint32_t, std::string> pinned;          // cpu: the CPU it then ran on, or "refused"
    int malformed = 0;

    explicit ProbeView(const std::string& output) {
        std::stringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::stringstream words(line);
            std::string word;
            words >> word;
            uint32_t cpu = 0;
            std::string after;
            if (word == "usable") {
                while (words >> cpu) usable.push_back(cpu);
            } else if (word == "exists") {
                words >> exists;
            } else if (word == "place" && words >> cpu >> after) {
                int core = 0;
                int package = 0;
                std::string package_word;
                words >> core >> package_word >> package;
                places[cpu] = {core, package};
            } else if (word == "pinned" && words >> cpu >> after) {
                if (after == "on") words >> after;
                pinned[cpu] = after;
            } else if (!line.empty()) {
                ++malformed;
            }
        }
    }
};

// For every pair of CPUs, whether they share a core and whether they share a package: the systems
// may number cores differently, but must group the CPUs alike.
std::vector<std::pair<bool, bool>> grouping(const ProbeView& view) {
    std::vector<std::pair<bool, bool>> shared;
    for (const auto& [a, place_a] : view.places) {
        for (const auto& [b, place_b] : view.places) {
            shared.emplace_back(place_a == place_b, place_a.second == place_b.second);
        }
    }
    return shared;
}

class WindowsCpus : public WineFolder {
protected:
    void SetUp() override {
        WineFolder::SetUp();
        ASSERT_TRUE(fs::exists(kWindowsProbe))
            << kWindowsProbe << " is missing: build it with scripts/build-windows.sh";
    }
};

TEST_F(WindowsCpus, SeesTheCpusOfTheLinuxProbeAndPinsToEach) {
    const RunResult windows_run = run_program(dir, {wine_path(), kWindowsProbe});
    ASSERT_EQ(windows_run.status, 0) << windows_run.output;
    const RunResult linux_run = run_program(dir, {VORPANE_LINUX_CPUS_PROBE});
    ASSERT_EQ(linux_run.status, 0) << linux_run.output;
    const ProbeView windows(windows_run.output);
    const ProbeView linux_view(linux_run.output);
    EXPECT_EQ(windows.malformed, 0) << windows_run.output;

    ASSERT_FALSE(windows.usable.empty()) << windows_run.output;
    EXPECT_EQ(windows.usable, linux_view.usable) << windows_run.output << linux_run.output;
    const RunResult nproc = run_program(dir, {find_on_path("nproc")});
    EXPECT_EQ(std::to_string(windows.usable.size()) + "\n", nproc.output);
    EXPECT_GT(windows.exists, windows.usable.back());
    for (const uint32_t cpu : windows.usable) {
        EXPECT_EQ(windows.pinned.count(cpu) ? windows.pinned.at(cpu) : "missing", std::to_string(cpu))
            << "the thread pinned to cpu " << cpu;
        ASSERT_TRUE(windows.places.count(cpu)) << cpu;
        EXPECT_GE(windows.places.at(cpu).first, 0) << cpu;
        EXPECT_GE(windows.places.at(cpu).second, 0) << cpu;
    }
    EXPECT_EQ(grouping(windows), grouping(linux_view)) << windows_run.output << linux_run.output;
}

// Wine hands the Linux affinity a program starts with to the Windows process as its affinity mask,
// as `start /affinity` would on Windows.
TEST_F(WindowsCpus, KeepToTheAffinityTheProcessStartedWith) {
    const ProbeView everything(run_program(dir, {VORPANE_LINUX_CPUS_PROBE}).output);
    ASSERT_FALSE(everything.usable.empty());
    const std::string last = std::to_string(everything.usable.back());
    const RunResult run = run_program(dir, {find_on_path("taskset"), "-c", last, wine_path(), kWindowsProbe});
    ASSERT_EQ(run.status, 0) << run.output;
    const ProbeView confined(run.output);
    EXPECT_EQ(confined.usable, std::vector<uint32_t>{everything.usable.back()}) << run.output;
    EXPECT_EQ(
        confined.pinned.count(everything.usable.back()) ? confined.pinned.at(everything.usable.back()) : "missing",
        last);
}

struct FaultCase {
    const char* name;
    int status;
    const char* windows_word;
    const char* linux_word;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowsFaults : public WindowsCpus, public ::testing::WithParamInterface<FaultCase> {};

// The same fault made by both builds' probes: each names it the way its system does.
TEST_P(WindowsFaults, AreCaughtWithTheirWindowsNames) {
    const FaultCase& c = GetParam();
    const RunResult windows_run = run_program(dir, {wine_path(), kWindowsProbe, "fault", c.name});
    EXPECT_EQ(windows_run.status, c.status) << windows_run.output;
    EXPECT_NE(windows_run.output.find(c.windows_word), std::string::npos) << windows_run.output;
    const RunResult linux_run = run_program(dir, {VORPANE_LINUX_CPUS_PROBE, "fault", c.name});
    EXPECT_EQ(linux_run.status, c.status) << linux_run.output;
    EXPECT_NE(linux_run.output.find(c.linux_word), std::string::npos) << linux_run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Probe, WindowsFaults,
    ::testing::Values(FaultCase{"divide", 3, "caught EXCEPTION_INT_DIVIDE_BY_ZERO", "caught SIGFPE"},
                      FaultCase{"segv", 3, "caught EXCEPTION_ACCESS_VIOLATION", "caught SIGSEGV"},
                      FaultCase{"segv-in-library", 3, "caught EXCEPTION_ACCESS_VIOLATION", "caught SIGSEGV"},
                      FaultCase{"stack", 3, "caught EXCEPTION_STACK_OVERFLOW", "caught SIGSEGV"},
                      // A C++ exception, and on Windows a fault the system library handles itself.
                      FaultCase{"handled", 0, "survived", "survived"}),
    [](const ::testing::TestParamInfo<FaultCase>& test) {
        std::string name = test.param.name;
        for (char& ch : name) {
            if (ch == '-') ch = '_';
        }
        return name;
    });

}  // namespace
}  // namespace vorpane::e2e
