// environment_faults_test.cpp: faults of the machine around a run: a disk that fills up while the run
// goes on, a log that cannot be written, a break-point file that stops taking writes. Each ends as its
// user needs: a clear message and status 1 with the break point kept, or the run going on, and nothing
// lost once the fault is gone.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {
namespace {

std::string config(uint64_t minimal, uint64_t maximum) {
    return "language=2\nthreads=2\nminimal=" + std::to_string(minimal) + "\nmaximum=" + std::to_string(maximum) + "\n";
}

std::vector<uint64_t> listed_primes(const std::filesystem::path& result) {
    return distinct_primes(parse_prime_lines(read_file(result)));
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
    EXPECT_EQ(listed_primes(healthy / "calvor.txt"), oracle_primes(low, high));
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

// Sets or clears the immutable attribute, which refuses every write, even root's, also through a
// descriptor opened before; false where the file system has no such attribute.
bool set_immutable(const std::filesystem::path& file, bool on) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

// A break-point file that stops taking writes while its job runs: the job ends with the write error
// of that file and status 1, the record last written stays, and nothing written before is lost.
class UnwritableBreakPoint : public WorkFolder {
protected:
    void TearDown() override {
        if (!frozen_file.empty()) set_immutable(frozen_file, false);  // else the folder cannot go
        WorkFolder::TearDown();
    }

    // Starts `argv`, waits for its first record, and makes the file immutable while the job is
    // stopped. Returns the record as it then stood, or nothing when the attribute is not to be had
    // (the job is killed then).
    std::optional<std::string> freeze_after_first_record(const std::vector<std::string>& argv, const char* breakpoint) {
        const std::filesystem::path file = dir / breakpoint;
        job = start_program(dir, argv, dir / "output.txt");
        EXPECT_TRUE(wait_for_lock(job.pid, file)) << read_file(dir / "output.txt");
        for (int i = 0; i < 60000 && std::filesystem::exists(file) && std::filesystem::file_size(file) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(stop_program(job.pid)) << read_file(dir / "output.txt");
        const std::string record = read_file(file);
        if (!set_immutable(file, true)) {
            kill(job.pid, SIGKILL);
            kill(job.pid, SIGCONT);
            wait_program(job);
            return std::nullopt;
        }
        frozen_file = file;
        EXPECT_FALSE(record.empty()) << "the job wrote its first record";
        kill(job.pid, SIGCONT);
        return record;
    }

    void thaw() {
        EXPECT_TRUE(set_immutable(frozen_file, false));
        frozen_file.clear();
    }

    Background job;
    std::filesystem::path frozen_file;
};

TEST_F(UnwritableBreakPoint, RunEndsWithTheWriteErrorAndAResumeListsEveryPrime) {
    // Near 2^50 each prime costs about 2^24 divisions: primes come out one by one for seconds.
    const uint64_t low = (uint64_t{1} << 50) - 3000, high = (uint64_t{1} << 50) + 1000;
    write_file(dir / "c.ini", config(low, high));
    const std::optional<std::string> record =
        freeze_after_first_record({program_path("calvorl"), "-f", "c.ini"}, "calvorl.chk");
    if (!record) GTEST_SKIP() << "the file system here has no immutable attribute";
    const std::string results_then = read_file(dir / "calvor.txt");
    const RunResult run = wait_program(job);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("\nFail writing file 'calvorl.chk'\n"), std::string::npos) << run.output;
    EXPECT_NE(read_file(dir / "Vorpane.log").find(" == Fail writing file 'calvorl.chk'\r\n"), std::string::npos);
    EXPECT_EQ(read_file(dir / "calvorl.chk"), *record);
    const std::string results = read_file(dir / "calvor.txt");
    EXPECT_EQ(results.substr(0, results_then.size()), results_then) << "lines written before stay as they were";
    int malformed = 0;
    parse_prime_lines(results, &malformed);
    EXPECT_EQ(malformed, 0);

    // Once the file takes writes again, the run resumes from the record it kept and loses nothing.
    thaw();
    const RunResult resumed = run_program(dir, {program_path("calvorl"), "-f", "c.ini"});
    ASSERT_EQ(resumed.status, 0) << resumed.output;
    EXPECT_EQ(listed_primes(dir / "calvor.txt"), oracle_primes(low, high));
    EXPECT_FALSE(std::filesystem::exists(dir / "calvorl.chk"));
}

TEST_F(UnwritableBreakPoint, TableJobEndsWithTheWriteErrorAndKeepsTheEntriesItsRecordCounts) {
    write_file(dir / "t.ini", "language=2\nthreads=2\n");
    const std::optional<std::string> record =
        freeze_after_first_record({VORPANE_TABLE_JOB, "factor", "-f", "t.ini"}, "prim32h.chk");
    if (!record) GTEST_SKIP() << "the file system here has no immutable attribute";
    const RunResult run = wait_program(job);
    EXPECT_EQ(run.status, 1) << run.output.substr(0, 2000);
    EXPECT_NE(run.output.find("\nFail writing file 'prim32h.chk'\n"), std::string::npos) << run.output.substr(0, 2000);
    EXPECT_NE(read_file(dir / "Vorpane.log").find(" == Fail writing file 'prim32h.chk'\r\n"), std::string::npos);
    EXPECT_EQ(read_file(dir / "prim32h.chk"), *record);
    unsigned start = 0, count = 0;
    ASSERT_EQ(std::sscanf(record->c_str(), "file=prim32h.dat\r\ni=%u\r\nc=%u\r\n", &start, &count), 2) << *record;
    // The entries the record counts, against the odd numbers from 65537 up without a prime factor up
    // to 251, found here by plain trial division.
    const std::string data = read_file(dir / "prim32h.dat");
    ASSERT_GE(data.size(), uint64_t{count} * 4);
    uint64_t n = 65535, wrong = 0;
    for (unsigned k = 0; k < count; ++k) {
        bool has_small_factor = true;
        while (has_small_factor) {
            n += 2;
            has_small_factor = false;
            for (uint64_t p = 3; p <= 251 && !has_small_factor; p += 2) has_small_factor = n % p == 0;
        }
        uint32_t entry = 0;
        std::memcpy(&entry, data.data() + 4 * k, 4);
        if (entry != n && ++wrong <= 3) ADD_FAILURE() << "entry " << k << ": " << entry << ", want " << n;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_LE(n, start) << "no entry beyond the record's start is counted";
    bool has_small_factor = true;
    while (has_small_factor) {
        n += 2;
        has_small_factor = false;
        for (uint64_t p = 3; p <= 251 && !has_small_factor; p += 2) has_small_factor = n % p == 0;
    }
    EXPECT_GT(n, start) << "every entry up to the record's start is counted";
}

}  // namespace
}  // namespace vorpane::e2e
