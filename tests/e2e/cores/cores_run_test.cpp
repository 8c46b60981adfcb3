// cores_run_test.cpp: vorpane-cores runs the fault tree's calvorl core by core on CPUs 0 and 1. With
// the kernels lying on CPU 1 only (VORPANE_FAULT=cpu:1), the summary must name CPU 1 FAIL and CPU 0
// PASS; honest, both PASS; cut off mid-cycle, a restart finishes the cycle and the summary covers every
// core. The oracle is the fault's own CPU, chosen by the test, against the CPU the summary blames.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

// 10^12 upwards: cheap candidates, thousands each second, so a lie about some of them shows within a
// turn of a few seconds; far too many to finish in one, so every turn is stopped by its time.
constexpr const char* kConfig = "minimal=1000000000000\nmaximum=1000010000000\ngroup=1\nthreads=2\n";
constexpr const char* kSecondsPerCore = "4";

struct Row {
    std::string core;
    std::string seconds;
    unsigned runs = 0;
    unsigned errors = 0;
    std::string verdict;
};

// cores.csv by CPU, its header checked.
std::map<unsigned, Row> read_summary(const fs::path& file) {
    std::map<unsigned, Row> rows;
    std::string text = read_file(file);
    std::erase(text, '\r');
    std::size_t at = text.find('\n');
    EXPECT_EQ(text.substr(0, at), "cpu,core,package,seconds,runs,errors,verdict");
    while (at != std::string::npos && at + 1 < text.size()) {
        const std::size_t end = text.find('\n', at + 1);
        std::vector<std::string> fields;
        std::string line = text.substr(at + 1, end - at - 1);
        for (std::size_t comma; (comma = line.find(',')) != std::string::npos; line.erase(0, comma + 1))
            fields.push_back(line.substr(0, comma));
        fields.push_back(line);
        EXPECT_EQ(fields.size(), 7u) << text;
        if (fields.size() == 7) {
            rows[std::stoul(fields[0])] = {fields[1], fields[3], static_cast<unsigned>(std::stoul(fields[4])),
                                           static_cast<unsigned>(std::stoul(fields[5])), fields[6]};
        }
        at = end;
    }
    return rows;
}

// Whether process `pid` (a child not yet waited for) has ended: gone, or a zombie.
bool ended(int pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

class CoresRun : public WorkFolder {
protected:
    void SetUp() override {
        WorkFolder::SetUp();
        cpu_set_t usable;
        CPU_ZERO(&usable);
        if (sched_getaffinity(0, sizeof usable, &usable) != 0 || !CPU_ISSET(0, &usable) || !CPU_ISSET(1, &usable))
            GTEST_SKIP() << "CPUs 0 and 1 are not both usable here";
        // vorpane-cores runs the calculator beside it: a copy of it, beside the fault tree's calvorl.
        bin = dir / "bin";
        work = dir / "work";
        fs::create_directories(bin);
        fs::create_directories(work);
        fs::copy_file(program_path("vorpane-cores"), bin / "vorpane-cores");
        fs::create_symlink(std::string(VORPANE_FAULT_HOME_BIN) + "/calvorl", bin / "calvorl");
        write_file(work / "c.ini", kConfig);
    }

    std::vector<std::string> command(const std::string& fault) const {
        return {"/usr/bin/env",
                "VORPANE_FAULT=" + fault,
                (bin / "vorpane-cores").string(),
                "-f",
                "c.ini",
                "--program",
                "calvorl",
                "--cpus",
                "0,1",
                "--seconds-per-core",
                kSecondsPerCore};
    }

    // Lines of the calculator's own log in a turn's folder that report a computation error.
    unsigned logged_errors(const std::string& turn) const {
        const std::string log = read_file(work / "cores" / turn / "Vorpane.log");
        unsigned count = 0;
        for (std::size_t at = 0; (at = log.find(" == Computation error", at)) != std::string::npos; ++at) ++count;
        return count;
    }

    fs::path bin;
    fs::path work;
};

TEST_F(CoresRun, TheLyingCpuFailsAndTheOtherPasses) {
    const RunResult run = run_program(work, command("cpu:1"), std::chrono::minutes(3));
    EXPECT_EQ(run.status, 1) << run.output;
    const auto rows = read_summary(work / "cores.csv");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at(0).verdict, "PASS");
    EXPECT_EQ(rows.at(0).errors, 0u);
    EXPECT_EQ(rows.at(1).verdict, "FAIL");
    EXPECT_GE(rows.at(1).errors, 1u);
    // Every error counted was one the calculator itself logged in CPU 1's folder, none in CPU 0's.
    EXPECT_LE(rows.at(1).errors, logged_errors("cpu1"));
    EXPECT_EQ(logged_errors("cpu0"), 0u);
    EXPECT_NE(run.output.find("(thread 1, CPU 1, core 1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("1 failed the test: CPU 1 (core 1)"), std::string::npos) << run.output;
    EXPECT_NE(read_file(work / "cores.txt").find("FAILED: CPU 1 (core 1)"), std::string::npos);
}

TEST_F(CoresRun, HonestRunsPassOnEveryCore) {
    const RunResult run = run_program(work, command(""), std::chrono::minutes(3));
    EXPECT_EQ(run.status, 0) << run.output;
    const auto rows = read_summary(work / "cores.csv");
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& [cpu, row] : rows) {
        SCOPED_TRACE(cpu);
        EXPECT_EQ(row.verdict, "PASS");
        EXPECT_EQ(row.errors, 0u);
        EXPECT_GE(row.runs, 1u);
    }
    EXPECT_NE(run.output.find("Testing cores OK: 2 cores (2 CPUs)"), std::string::npos) << run.output;
    // Each core ran in a folder of its own, on its own CPU.
    EXPECT_NE(read_file(work / "cores" / "cpu0" / "cores.ini").find("\ncpus=0\r\n"), std::string::npos);
    EXPECT_NE(read_file(work / "cores" / "cpu1" / "cores.ini").find("\ncpus=1\r\n"), std::string::npos);
}

TEST_F(CoresRun, ACutOffCycleGoesOnWhereItStopped) {
    Background first = start_program(work, command(""), dir / "first.out");
    // Cut while CPU 1's turn runs: core 0's turn is over and the calculator runs in cpu1/.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int calculator = -1;
    while (calculator < 0 && !ended(first.pid) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        calculator = process_in_folder(work / "cores" / "cpu1", [](const fs::path&) { return true; });
    }
    ASSERT_GE(calculator, 0) << read_file(dir / "first.out");
    kill(first.pid, SIGKILL);
    const RunResult cut = wait_program(first);
    EXPECT_TRUE(cut.killed);
    // The calculator does not outlive vorpane-cores: it would hold the turn's break point.
    while (process_in_folder(work / "cores" / "cpu1", [](const fs::path&) { return true; }) >= 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_LT(process_in_folder(work / "cores" / "cpu1", [](const fs::path&) { return true; }), 0);

    const RunResult second = run_program(work, command(""), std::chrono::minutes(3));
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("Resuming the cycle: round 1 of 1, turn 2 of 2"), std::string::npos) << second.output;
    // Core 0's turn was done before the cut and is not run again.
    EXPECT_EQ(second.output.find("testing core 0 (CPU 0)"), std::string::npos) << second.output;
    const auto rows = read_summary(work / "cores.csv");
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& [cpu, row] : rows) {
        SCOPED_TRACE(cpu);
        EXPECT_EQ(row.verdict, "PASS");
        EXPECT_GE(row.runs, 1u);
    }
    EXPECT_NE(read_file(work / "cores.state").find("complete=1"), std::string::npos);
}

TEST_F(CoresRun, ACalculatorThatCannotRunIsNoVerdict) {
    // A folder where the result file should be: the calculator ends with status 1 and names no CPU.
    fs::create_directories(work / "cores" / "cpu0" / "calvor.txt");
    const RunResult run = run_program(work, command("cpu:0"), std::chrono::minutes(3));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("without a computation error: no verdict on any core"), std::string::npos) << run.output;
    for (const auto& [cpu, row] : read_summary(work / "cores.csv")) {
        SCOPED_TRACE(cpu);
        EXPECT_NE(row.verdict, "FAIL");
    }
}

}  // namespace
}  // namespace vorpane::e2e
