// machine_fault_test.cpp: a worker of a pinned calvorl run gets the signal a faulting machine raises
// (SIGSEGV, SIGFPE, SIGBUS, SIGILL, sent to that one thread): the run reports it as a computation
// error of the worker's thread, CPU and core, in both languages and in the log, keeps its break point,
// and ends with status 1 instead of dying without a word; started again, it finishes the interval
// with exactly the primes coreutils factor finds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/e2e/support/e2e_support.hpp"
#include "tests/e2e/support/machine_cpus.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

// Near 10^12 calvorl lists primes at once; the interval lasts long enough to be hit mid-run.
constexpr uint64_t kLow = 1000000000000ull, kHigh = kLow + 600000;

// The thread of process `pid` that runs pinned to CPU `cpu` alone (a worker of "cpus="), or -1.
int pinned_thread(int pid, unsigned cpu) {
    std::error_code none;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", none)) {
        const std::string status = read_file(task.path() / "status");
        const std::size_t at = status.find("Cpus_allowed_list:\t");
        if (at == std::string::npos) continue;
        const std::string list = status.substr(at + 19, status.find('\n', at) - at - 19);
        if (list == std::to_string(cpu)) return std::stoi(task.path().filename().string());
    }
    return -1;
}

class MachineFault : public WorkFolder, public ::testing::WithParamInterface<int> {};

TEST_P(MachineFault, InAWorkerIsAComputationErrorOfItsCpu) {
    if (!may_use_cpu(0) || !may_use_cpu(1)) GTEST_SKIP() << "needs CPUs 0 and 1";
    const int signal = GetParam();
    write_file(dir / "c.ini", "minimal=" + std::to_string(kLow) + "\nmaximum=" + std::to_string(kHigh) +
                                  "\ncpus=0,1\ncheckpoint=0\n");
    Background run = start_program(dir, {program_path("calvorl"), "-f", "c.ini"}, dir.parent_path() /
                                                                                    (dir.filename().string() + ".out"));
    ASSERT_GT(run.pid, 0);
    // Worker 2 runs on CPU 1; it is hit once the run lists primes.
    int worker = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        worker = pinned_thread(run.pid, 1);
        if (worker > 0 && !parse_prime_lines(read_file(dir / "calvor.txt")).empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(worker, 0) << "no worker pinned to CPU 1";
    ASSERT_EQ(syscall(SYS_tgkill, run.pid, worker, signal), 0);
    const RunResult result = wait_program(run, std::chrono::minutes(2));
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_FALSE(result.killed) << result.output;
    const std::string name = sigabbrev_np(signal);
    const std::string english = "Computation error (thread 2, CPU 1, core " + core_of_cpu(1) +
                                "): the machine faulted: SIG" + name;
    const std::string chinese = "计算错误（线程2，CPU 1，核心" + core_of_cpu(1) + "）：机器出现故障：SIG" + name;
    for (const std::string& text : {result.output, read_file(dir / "Vorpane.log")}) {
        EXPECT_NE(text.find(english), std::string::npos) << text;
        EXPECT_NE(text.find(chinese), std::string::npos) << text;
    }
    EXPECT_TRUE(fs::exists(dir / "calvorl.chk"));

    const RunResult again = run_program(dir, {program_path("calvorl"), "-f", "c.ini"});
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_FALSE(fs::exists(dir / "calvorl.chk"));
    const std::vector<PrimeLine> lines = parse_prime_lines(read_file(dir / "calvor.txt"));
    EXPECT_EQ(lines.size(), distinct_primes(lines).size()) << "a prime listed twice";
    EXPECT_EQ(distinct_primes(lines), oracle_primes(kLow, kHigh));
}

INSTANTIATE_TEST_SUITE_P(Signals, MachineFault, ::testing::Values(SIGSEGV, SIGFPE, SIGBUS, SIGILL),
                         [](const ::testing::TestParamInfo<int>& signal) { return std::string(sigabbrev_np(signal.param)); });

}  // namespace
}  // namespace vorpane::e2e
