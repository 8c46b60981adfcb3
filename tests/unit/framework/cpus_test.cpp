// cpus_test.cpp: the logical CPUs as the platform layer sees them, against the system's own tools: the
// usable set as taskset and nproc show it, pinning as taskset sees it and where the thread then runs,
// and which CPUs share a core or a package as lscpu groups them.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/platform/cpus.hpp"

namespace vorpane::platform {
namespace {

std::string command_output(const std::string& command) {
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    std::string output;
    char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;) output.append(block, got);
    pclose(pipe);
    return output;
}

// A CPU list as taskset prints it: "0-3,6,8-9".
std::vector<uint32_t> parse_cpu_list(const std::string& text) {
    std::vector<uint32_t> cpus;
    std::stringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
        const std::size_t dash = item.find('-');
        const uint32_t first = static_cast<uint32_t>(std::stoul(item.substr(0, dash)));
        const uint32_t last =
            dash == std::string::npos ? first : static_cast<uint32_t>(std::stoul(item.substr(dash + 1)));
        for (uint32_t cpu = first; cpu <= last; ++cpu) cpus.push_back(cpu);
    }
    return cpus;
}

// The affinity of a process or thread as `taskset -pc` prints it ("pid 12's current affinity list: 0,1").
std::vector<uint32_t> taskset_affinity(long id) {
    const std::string output = command_output("taskset -pc " + std::to_string(id));
    const std::size_t colon = output.rfind(": ");
    if (colon == std::string::npos) return {};
    return parse_cpu_list(output.substr(colon + 2, output.find('\n', colon) - colon - 2));
}

std::vector<uint32_t> usable() {
    std::vector<uint32_t> cpus(kMaxCpus);
    cpus.resize(usable_cpus(cpus.data(), kMaxCpus));
    return cpus;
}

long thread_id() {
    return syscall(SYS_gettid);
}

TEST(Cpus, UsableCpusAreTheAffinityTasksetAndNprocShow) {
    const std::vector<uint32_t> want = taskset_affinity(getpid());
    ASSERT_FALSE(want.empty()) << "taskset printed no affinity";
    EXPECT_EQ(usable(), want);
    EXPECT_EQ(std::to_string(usable().size()) + "\n", command_output("nproc"));
    for (const uint32_t cpu : want) EXPECT_TRUE(cpu_exists(cpu)) << cpu;
}

// A thread that taskset confines from outside sees only the CPU it was given.
TEST(Cpus, UsableCpusFollowAnAffinitySetFromOutside) {
    const uint32_t last = usable().back();
    std::promise<long> started;
    std::promise<void> confined;
    std::vector<uint32_t> seen;
    std::thread confined_thread([&] {
        started.set_value(thread_id());
        confined.get_future().wait();
        seen = usable();
    });
    const long id = started.get_future().get();
    const std::string set = command_output("taskset -pc " + std::to_string(last) + " " + std::to_string(id));
    confined.set_value();
    confined_thread.join();
    EXPECT_EQ(seen, std::vector<uint32_t>{last}) << set;
}

// Pinned in a thread of its own, so the test process keeps its affinity.
TEST(Cpus, APinnedThreadRunsOnItsCpuAndTasksetSeesThePin) {
    std::thread pinned([] {
        for (const uint32_t cpu : usable()) {
            SCOPED_TRACE(cpu);
            ASSERT_TRUE(pin_current_thread(cpu));
            EXPECT_EQ(taskset_affinity(thread_id()), std::vector<uint32_t>{cpu});
            volatile uint64_t sum = 0;
            for (uint64_t i = 0; i < 1000000; ++i) sum = sum + i;  // gives the scheduler time to move it
            EXPECT_EQ(current_cpu(), cpu);
        }
    });
    pinned.join();
    EXPECT_FALSE(pin_current_thread(kMaxCpus));
}

// lscpu numbers cores and sockets its own way, so the check is which CPUs share them, not the numbers.
TEST(Cpus, PlacesGroupTheCpusAsLscpuDoes) {
    std::map<uint32_t, std::pair<std::string, std::string>> lscpu;  // cpu: core, socket
    std::stringstream lines(command_output("lscpu -p=CPU,CORE,SOCKET"));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t first = line.find(',');
        const std::size_t second = line.find(',', first + 1);
        ASSERT_NE(second, std::string::npos) << line;
        lscpu[static_cast<uint32_t>(std::stoul(line.substr(0, first)))] = {line.substr(first + 1, second - first - 1),
                                                                           line.substr(second + 1)};
    }
    ASSERT_FALSE(lscpu.empty()) << "lscpu listed no CPU";
    for (const auto& [a, a_place] : lscpu) {
        const CpuPlace place_a = cpu_place(a);
        EXPECT_GE(place_a.core, 0) << a;
        EXPECT_GE(place_a.package, 0) << a;
        for (const auto& [b, b_place] : lscpu) {
            SCOPED_TRACE("cpu " + std::to_string(a) + " and cpu " + std::to_string(b));
            const CpuPlace place_b = cpu_place(b);
            const bool same_package = place_a.package == place_b.package;
            EXPECT_EQ(same_package, a_place.second == b_place.second);
            EXPECT_EQ(same_package && place_a.core == place_b.core, a_place == b_place);
        }
    }
    EXPECT_TRUE(cpu_exists(lscpu.rbegin()->first));
    const std::vector<uint32_t> all = parse_cpu_list(command_output("cat /sys/devices/system/cpu/present"));
    EXPECT_FALSE(cpu_exists(all.back() + 1));
}

TEST(Cpus, PlacesOfCpusThatDoNotExistAreUnknown) {
    const CpuPlace place = cpu_place(kMaxCpus + 1);
    EXPECT_EQ(place.core, -1);
    EXPECT_EQ(place.package, -1);
    EXPECT_FALSE(cpu_exists(kMaxCpus + 1));
}

}  // namespace
}  // namespace vorpane::platform
