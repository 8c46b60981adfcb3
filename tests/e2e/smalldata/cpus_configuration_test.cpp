// cpus_configuration_test.cpp: the "cpus=" key as calvorl reads it: one pinned worker per listed CPU,
// "threads=" then ignored and said so in the log once; a list that does not read, a CPU the machine
// lacks or one this process may not use (taskset) is named with the CPUs it may use, status 1, and
// nothing of a run is written.
#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/support/e2e_support.hpp"
#include "tests/e2e/support/machine_cpus.hpp"

namespace vorpane::e2e {
namespace {

const std::string kTinyInterval = "minimal=1000\nmaximum=1010\n";

class CpusKey : public WorkFolder {
protected:
    RunResult run(const std::string& config, const std::vector<std::string>& before = {}) {
        write_file(dir / "c.ini", config);
        std::vector<std::string> argv = before;
        for (const std::string& part : {program_path("calvorl"), std::string("-f"), std::string("c.ini")}) {
            argv.push_back(part);
        }
        return run_program(dir, argv);
    }
    void expect_nothing_of_a_run() const {
        EXPECT_FALSE(std::filesystem::exists(dir / "calvor.txt"));
        EXPECT_FALSE(std::filesystem::exists(dir / "calvorl.chk"));
        EXPECT_FALSE(std::filesystem::exists(dir / "calvorl.ch_"));
    }
};

TEST_F(CpusKey, ListsThatDoNotReadAreRefused) {
    for (const char* list : {"", "x", "3-1", "1,", "0-1;2", "1024"}) {
        SCOPED_TRACE(list);
        const RunResult result = run(kTinyInterval + "cpus=" + list + "\n");
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_NE(result.output.find("Invalid CPU list '" + std::string(list) +
                                     "' (e.g. cpus=0-7,16-23 or cpus=all)\nCPU列表'" + list + "'无效"),
                  std::string::npos)
            << result.output;
        expect_nothing_of_a_run();
    }
    const RunResult too_many = run(kTinyInterval + "cpus=0-1023,0\n");
    EXPECT_EQ(too_many.status, 1);
    EXPECT_NE(too_many.output.find("CPU list '0-1023,0' lists more than 1024 CPUs"), std::string::npos)
        << too_many.output;
}

TEST_F(CpusKey, ACpuTheMachineLacksIsNamedWithTheUsableOnes) {
    const RunResult result = run(kTinyInterval + "cpus=0,1000\n");
    EXPECT_EQ(result.status, 1) << result.output;
    const std::string english =
        "CPU 1000 does not exist on this machine; this process may use CPUs " + usable_cpu_list();
    const std::string chinese = "本机没有CPU 1000；本进程可以使用的CPU为" + usable_cpu_list();
    EXPECT_NE(result.output.find(english + "\n" + chinese), std::string::npos) << result.output;
    EXPECT_NE(read_file(dir / "Vorpane.log").find(english), std::string::npos);
    expect_nothing_of_a_run();
}

TEST_F(CpusKey, ACpuOutsideTheAffinityIsNamedWithTheUsableOnes) {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    if (CPU_COUNT(&set) < 2 || !CPU_ISSET(0, &set) || !CPU_ISSET(1, &set)) GTEST_SKIP() << "needs CPUs 0 and 1";
    const RunResult result = run(kTinyInterval + "cpus=1\n", {"/usr/bin/taskset", "-c", "0"});
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find("CPU 1 may not be used by this process; it may use CPUs 0\n"
                                 "本进程不能使用CPU 1；本进程可以使用的CPU为0"),
              std::string::npos)
        << result.output;
    expect_nothing_of_a_run();
}

// cpus=all: a worker for every usable CPU, whatever "threads=" says (logged once); the run header
// counts the workers.
TEST_F(CpusKey, AllTakesEveryUsableCpuAndOverridesThreads) {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    const std::string workers = std::to_string(CPU_COUNT(&set));
    const RunResult result = run(kTinyInterval + "threads=1\ncpus=all\nthreads=4\nlanguage=2\n");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(read_file(dir / "calvor.txt").find("calvorl.exe (group=1, threads=" + workers + ")"), std::string::npos);
    const std::string log = read_file(dir / "Vorpane.log");
    const std::string said = "threads= is ignored since cpus= is set: " + workers + " worker threads";
    EXPECT_NE(log.find(said), std::string::npos) << log;
    EXPECT_EQ(log.find(said), log.rfind(said)) << log;
    EXPECT_EQ(distinct_primes(parse_prime_lines(read_file(dir / "calvor.txt"))), oracle_primes(1000, 1010));
}

// group x workers keeps its limit, with the workers "cpus=" gives.
TEST_F(CpusKey, GroupTimesWorkersKeepsItsLimit) {
    const RunResult result = run(kTinyInterval + "group=65537\ncpus=0,0,0,0\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("Too large of group*threads : 65537*4 > 262144"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace vorpane::e2e
