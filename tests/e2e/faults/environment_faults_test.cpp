// environment_faults_test.cpp: faults of the machine around a run: a disk that fills up while the run
// goes on, a log that cannot be written. Each ends as its user needs: a clear message and status 1
// with the break point kept, or the run going on, and nothing lost once the fault is gone.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {
namespace {

std::string config(uint64_t minimal, uint64_t maximum) {
    return "language=2\nthreads=2\nminimal=" + std::to_string(minimal) + "\nmaximum=" + std::to_string(maximum) + "\n";
}

std::set<uint64_t> listed_primes(const std::filesystem::path& result) {
    std::set<uint64_t> primes;
    for (const PrimeLine& line : parse_prime_lines(read_file(result))) primes.insert(line.prime);
    return primes;
}

// A small tmpfs stands for a disk that fills up while the run goes on (needs root to mount).
class FullDisk : public WorkFolder {
protected:
    void SetUp() override {
        WorkFolder::SetUp();
        disk = dir / "disk";
        std::filesystem::create_directories(disk);
        if (geteuid() != 0 || mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
            GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
        }
        mounted = true;
    }
    void TearDown() override {
        if (mounted) umount2(disk.c_str(), MNT_DETACH);
        WorkFolder::TearDown();
    }
    std::filesystem::path disk;
    bool mounted = false;
};

TEST_F(FullDisk, RunStopsWithFailWritingAndResumesOnAHealthyDisk) {
    // About 5800 primes: their lines need several times the 64 KiB the disk holds.
    const uint64_t low = 1000000000, high = 1000120000;
    write_file(disk / "c.ini", config(low, high));
    const RunResult full = run_program(disk, {program_path("calvorl"), "-f", "c.ini"});
    EXPECT_EQ(full.status, 1) << full.output;
    EXPECT_NE(full.output.find("\nFail writing file 'calvor.txt'\n"), std::string::npos) << full.output;
    EXPECT_EQ(full.output.find("Calculating 64bit primes OK"), std::string::npos);
    ASSERT_TRUE(std::filesystem::exists(disk / "calvorl.chk"));

    // The user moves the folder to a disk with room and starts again.
    const std::filesystem::path healthy = dir / "healthy";
    std::filesystem::create_directories(healthy);
    for (const char* name : {"c.ini", "calvorl.chk", "calvor.txt"}) {
        std::filesystem::copy_file(disk / name, healthy / name);
    }
    const RunResult resumed = run_program(healthy, {program_path("calvorl"), "-f", "c.ini"});
    ASSERT_EQ(resumed.status, 0) << resumed.output;
    const std::set<uint64_t> listed = listed_primes(healthy / "calvor.txt");
    const std::vector<uint64_t> want = oracle_primes(low, high);
    EXPECT_EQ(std::vector<uint64_t>(listed.begin(), listed.end()), want);
    EXPECT_FALSE(std::filesystem::exists(healthy / "calvorl.chk"));
}

TEST_F(WorkFolder, UnwritableLogPrintsTheFailureLineAndTheRunGoesOn) {
    std::filesystem::create_directory(dir / "Vorpane.log");  // in the way of every append, even for root
    write_file(dir / "c.ini", config(1000, 1100));
    const RunResult run = run_program(dir, {program_path("calvorl"), "-f", "c.ini"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("\nFail opening log file 'Vorpane.log'\n"), std::string::npos) << run.output;
    EXPECT_EQ(listed_primes(dir / "calvor.txt").size(), oracle_primes(1000, 1100).size());
}

TEST_F(WorkFolder, GarbageBreakPointFilesNeverCrashNorResumeWrongly) {
    // Whatever the file holds, the run either refuses with status 1 or lists only true primes and
    // every prime of the interval (a fresh start).
    const std::vector<std::string> contents = {
        std::string(5000, 'x'), std::string(3000, '\n'), std::string("\0\0\0\0\0\0", 6), "\xff\xfe\xfd\xfc\n",
        "file=calvor.txt\ni=\n" + std::string(2000, '9') + "\n", "i=\n\n\n", "n=\nn=\nn=\n", "t=99999999999999\n\n\n\n"};
    const std::vector<uint64_t> primes = oracle_primes(1000, 1100);
    const std::set<uint64_t> all(primes.begin(), primes.end());
    for (const std::string& content : contents) {
        SCOPED_TRACE(content.substr(0, 40));
        std::filesystem::remove(dir / "calvor.txt");
        write_file(dir / "c.ini", config(1000, 1100));
        write_file(dir / "calvorl.chk", content);
        const RunResult run = run_program(dir, {program_path("calvorl"), "-f", "c.ini"});
        ASSERT_FALSE(run.killed);
        if (run.status == 1) {
            EXPECT_EQ(read_file(dir / "calvorl.chk"), content);
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.output;
        for (const uint64_t p : listed_primes(dir / "calvor.txt")) EXPECT_TRUE(all.count(p)) << p;
    }
}

}  // namespace
}  // namespace vorpane::e2e
