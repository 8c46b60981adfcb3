// calvorl_resume_test.cpp: break points: runs cut off with SIGKILL and started again lose no prime;
// records written by hand are resumed exactly or refused with their message.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include <signal.h>

#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {
namespace {

std::string config(uint64_t minimal, uint64_t maximum, unsigned threads, unsigned group) {
    return "language=2\nminimal=" + std::to_string(minimal) + "\nmaximum=" + std::to_string(maximum) +
           "\nthreads=" + std::to_string(threads) + "\ngroup=" + std::to_string(group) + "\n";
}

struct CutCase {
    unsigned threads;
    unsigned group;
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.threads << "x" << c.group; }

class CutOff : public WorkFolder, public ::testing::WithParamInterface<CutCase> {};

// Around 2^50 each prime costs about 2^24 divisions, so a run of a few thousand numbers takes long
// enough to be cut several times.
TEST_P(CutOff, ResumedRunsTogetherListEveryPrime) {
    const CutCase c = GetParam();
    const uint64_t low = (uint64_t{1} << 50) - 3000;
    const uint64_t high = (uint64_t{1} << 50) + 1000;
    write_file(dir / "c.ini", config(low, high, c.threads, c.group));
    const uint64_t seed = std::random_device{}();
    std::cout << "cut-off seed " << seed << "\n";
    std::mt19937_64 random(seed);
    // Several cut-offs at random moments, then one run that is left to complete.
    int cuts = 0;
    bool completed = false;
    for (int attempt = 0; attempt < 6 && !completed; ++attempt) {
        const auto after = std::chrono::milliseconds(50 + random() % 900);
        const RunResult run = run_until_killed(dir, {program_path("calvorl"), "-f", "c.ini"}, after);
        if (!run.killed) {
            ASSERT_EQ(run.status, 0) << run.output;
            completed = true;
        } else {
            ++cuts;
            // A kill that lands while the process exits after its final message cuts nothing: the job
            // was complete and its break-point file deleted, so starting again would be a new job.
            completed = read_file(dir / "Vorpane.log").find("Calculating 64bit primes OK") != std::string::npos;
        }
    }
    if (!completed) {
        const RunResult last = run_program(dir, {program_path("calvorl"), "-f", "c.ini"});
        ASSERT_EQ(last.status, 0) << last.output;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "calvorl.chk"));
    int malformed = 0;
    const std::vector<PrimeLine> lines = parse_prime_lines(read_file(dir / "calvor.txt"), &malformed);
    EXPECT_EQ(malformed, 0);
    EXPECT_EQ(distinct_primes(lines), oracle_primes(low, high)) << "after " << cuts << " cut-offs";
    // Elapsed times add up across runs: within each thread's lines they never go backwards.
    uint32_t latest[5] = {};
    for (const PrimeLine& line : lines) {
        EXPECT_GE(line.elapsed_ms, latest[line.thread]) << line.prime;
        latest[line.thread] = line.elapsed_ms;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, CutOff, ::testing::Values(CutCase{1, 1}, CutCase{2, 1}, CutCase{4, 1}, CutCase{2, 8},
                                                          CutCase{4, 32}),
                         [](const auto& case_info) {
                             return "threads" + std::to_string(case_info.param.threads) + "_group" +
                                    std::to_string(case_info.param.group);
                         });

TEST_F(WorkFolder, ResumesEachThreadFromItsSavedPosition) {
    write_file(dir / "c.ini", config(1000, 2000, 2, 1));
    // Thread 1 examines 1999, 1995, ... and thread 2 1997, 1993, ...
    write_file(dir / "calvorl.chk", "file=calvor.txt\r\nth=2\r\nt=5000\r\ni=\r\n1503\r\n1497\r\nn=\r\n4294967291\r\n4294967291\r\n");
    const RunResult run = run_program(dir, {program_path("calvorl"), "-f", "c.ini"});
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<uint64_t> want;
    for (const uint64_t p : oracle_primes(1000, 2000)) {
        if ((p % 4 == 3 && p <= 1503) || (p % 4 == 1 && p <= 1497)) want.push_back(p);
    }
    std::vector<uint64_t> listed;
    for (const PrimeLine& line : parse_prime_lines(read_file(dir / "calvor.txt"))) {
        listed.push_back(line.prime);
        EXPECT_GE(line.elapsed_ms, 5000u);
        EXPECT_EQ(line.thread, line.prime % 4 == 3 ? 1u : 2u);
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, want);
    EXPECT_NE(read_file(dir / "Vorpane.log")
                  .find(" == Last break point: write to file 'calvor.txt', prime 1503, time usage        5.000 seconds"),
              std::string::npos);
}

TEST_F(WorkFolder, FinishedThreadStaysFinished) {
    write_file(dir / "c.ini", config(1000, 2000, 2, 1));
    write_file(dir / "calvorl.chk", "file=calvor.txt\nth=2\nt=0\ni=\n0\n1497\nn=\n4294967291\n4294967291\n");
    ASSERT_EQ(run_program(dir, {program_path("calvorl"), "-f", "c.ini"}).status, 0);
    for (const PrimeLine& line : parse_prime_lines(read_file(dir / "calvor.txt"))) {
        EXPECT_EQ(line.prime % 4, 1u);
        EXPECT_LE(line.prime, 1497u);
    }
}

TEST_F(WorkFolder, TinyBreakPointFileIsAFreshStart) {
    write_file(dir / "c.ini", config(1000, 1100, 2, 1));
    write_file(dir / "calvorl.chk", "\r\n");
    ASSERT_EQ(run_program(dir, {program_path("calvorl"), "-f", "c.ini"}).status, 0);
    EXPECT_EQ(parse_prime_lines(read_file(dir / "calvor.txt")).size(), oracle_primes(1000, 1100).size());
    EXPECT_NE(read_file(dir / "Vorpane.log").find("prime 1099, time usage        0.000 seconds"), std::string::npos);
}

TEST_F(WorkFolder, PositionAboveALoweredMaximumContinuesInItsClass) {
    write_file(dir / "c.ini", config(1000, 1500, 2, 1));
    write_file(dir / "calvorl.chk", "file=calvor.txt\nth=2\nt=0\ni=\n1999\n1997\nn=\n4294967291\n4294967291\n");
    ASSERT_EQ(run_program(dir, {program_path("calvorl"), "-f", "c.ini"}).status, 0);
    std::vector<uint64_t> listed;
    for (const PrimeLine& line : parse_prime_lines(read_file(dir / "calvor.txt"))) listed.push_back(line.prime);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, oracle_primes(1000, 1500));
}

TEST_F(WorkFolder, ShortSavedBoundIsNotTrusted) {
    // A bound of 3 would prove every number without the factor 3 prime.
    write_file(dir / "c.ini", config(1000, 1100, 1, 1));
    write_file(dir / "calvorl.chk", "file=calvor.txt\nth=1\nt=0\ni=\n1099\nn=\n3\n");
    ASSERT_EQ(run_program(dir, {program_path("calvorl"), "-f", "c.ini"}).status, 0);
    std::vector<uint64_t> listed;
    for (const PrimeLine& line : parse_prime_lines(read_file(dir / "calvor.txt"))) listed.push_back(line.prime);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, oracle_primes(1000, 1099));
}

struct RefusalCase {
    const char* name;
    std::string record;
    std::string message;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class Refusal : public WorkFolder, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, EndsWithItsMessageAndKeepsTheFile) {
    const RefusalCase& c = GetParam();
    write_file(dir / "c.ini", config(1000, 1100, 2, 1));
    write_file(dir / "calvorl.chk", c.record);
    const RunResult run = run_program(dir, {program_path("calvorl"), "-f", "c.ini"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_NE(read_file(dir / "Vorpane.log").find(c.message), std::string::npos);
    EXPECT_EQ(read_file(dir / "calvorl.chk"), c.record);
    EXPECT_FALSE(std::filesystem::exists(dir / "calvor.txt"));
}

const std::string kHead = "file=calvor.txt\nth=2\nt=0\ni=\n1099\n1097\n";

INSTANTIATE_TEST_SUITE_P(
    Records, Refusal,
    ::testing::Values(
        RefusalCase{"other_thread_count", "file=calvor.txt\nth=4\n",
                    "Last break point: current parallel threads number '2' not match"},
        RefusalCase{"name_with_blank", "file=calvor.txt \n", "Last break point: current file name 'calvor.txt' not match"},
        RefusalCase{"even_bound", kHead + "n=\n4294967290\n4294967291\n", "Last break point: value '4294967290' not match"},
        RefusalCase{"bound_above_largest_prime", kHead + "n=\n4294967293\n4294967291\n",
                    "Last break point: value '4294967293' not match"},
        RefusalCase{"unknown_line", kHead + "x=1\n", "Unknown parameter 'x=1'"},
        RefusalCase{"capital_key", "TH=2\n", "Unknown parameter 'TH=2'"},
        RefusalCase{"garbage_position", "file=calvor.txt\nth=2\nt=0\ni=\n1099\nabc\n", "Invalid integer of 'abc'"},
        RefusalCase{"line_after_record", kHead + "n=\n4294967291\n4294967291\n12345\n", "Unknown parameter '12345'"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(WorkFolder, SecondRunOnABusyBreakPointFileTouchesNothing) {
    // Near 2^64 every prime costs a pass over all odd divisors up to 2^32: the first run is still
    // busy when the second starts.
    write_file(dir / "c.ini", config(18446744073709531615ull, 18446744073709551615ull, 2, 1));
    // The first run holds calvorl.chk while it works; a second one in the same folder must refuse.
    // The first is stopped meanwhile, so that any change to the files could only come from the second.
    Background first = start_program(dir, {program_path("calvorl"), "-f", "c.ini"}, dir / "first.out");
    ASSERT_TRUE(wait_for_lock(first.pid, dir / "calvorl.chk")) << read_file(first.output);
    ASSERT_TRUE(stop_program(first.pid));
    const std::string record = read_file(dir / "calvorl.chk");
    const std::string results = read_file(dir / "calvor.txt");
    const RunResult second = run_program(dir, {program_path("calvorl"), "-f", "c.ini"});
    kill(first.pid, SIGKILL);
    kill(first.pid, SIGCONT);
    wait_program(first);
    EXPECT_EQ(second.status, 1);
    const std::string in_use = "Break point file 'calvorl.chk' is in use by another running job";
    EXPECT_NE(second.output.find("\n" + in_use + "\n"), std::string::npos) << second.output;
    EXPECT_NE(read_file(dir / "Vorpane.log").find(" == " + in_use + "\r\n"), std::string::npos);
    EXPECT_EQ(read_file(dir / "calvorl.chk"), record);
    EXPECT_EQ(read_file(dir / "calvor.txt"), results);
}

}  // namespace
}  // namespace vorpane::e2e

namespace vorpane::e2e {
namespace {

// A cut-off in the middle of a rewrite can leave any prefix of a record, and a power failure the
// record's length with zeros where its bytes never reached the disk. Each is resumed, or started
// again from the beginning with a word, without losing a prime still due and without a false prime;
// none blocks the job.
TEST_F(WorkFolder, EveryPrefixOfARecordResumesSafely) {
    const std::string record =
        "file=calvor.txt\r\nth=2\r\nt=70\r\ni=\r\n1503\r\n1497\r\nn=\r\n4294967291\r\n4294967291\r\n";
    std::set<uint64_t> due;
    for (const uint64_t p : oracle_primes(1000, 2000)) {
        if ((p % 4 == 3 && p <= 1503) || (p % 4 == 1 && p <= 1497)) due.insert(p);
    }
    const std::vector<uint64_t> primes = oracle_primes(1000, 2000);
    const std::set<uint64_t> all_primes(primes.begin(), primes.end());
    for (size_t length = 0; length <= record.size(); ++length) {
        for (const bool zero_padded : {false, true}) {
            std::string content = record.substr(0, length);
            if (zero_padded) content.resize(record.size(), '\0');
            SCOPED_TRACE("prefix of " + std::to_string(length) + " bytes" + (zero_padded ? ", zero-padded" : ""));
            std::filesystem::remove(dir / "calvor.txt");
            write_file(dir / "c.ini", config(1000, 2000, 2, 1));
            write_file(dir / "calvorl.chk", content);
            const RunResult run = run_program(dir, {program_path("calvorl"), "-f", "c.ini"});
            ASSERT_EQ(run.status, 0) << run.output;
            std::multiset<uint64_t> listed;
            for (const PrimeLine& line : parse_prime_lines(read_file(dir / "calvor.txt"))) {
                EXPECT_TRUE(all_primes.count(line.prime)) << line.prime << " is not a prime of the interval";
                EXPECT_EQ(listed.count(line.prime), 0u) << line.prime << " listed twice";
                listed.insert(line.prime);
            }
            for (const uint64_t p : due) EXPECT_TRUE(listed.count(p)) << p << " was lost";
            EXPECT_FALSE(std::filesystem::exists(dir / "calvorl.chk"));
        }
    }
}

struct DamagedCase {
    const char* name;
    std::string record;
};

void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

class DamagedRecord : public WorkFolder, public ::testing::WithParamInterface<DamagedCase> {};

// A record that cannot be trusted and has no copy beside it: the job says so and starts again from the
// beginning of the interval, which lists every prime once.
TEST_P(DamagedRecord, StartsOverWithAWordAndListsEveryPrime) {
    const DamagedCase& c = GetParam();
    write_file(dir / "c.ini", config(1000, 1100, 2, 1));
    write_file(dir / "calvorl.chk", c.record);
    const RunResult run = run_program(dir, {program_path("calvorl"), "-f", "c.ini"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string word =
        "Break point file 'calvorl.chk' is damaged and has no usable copy: the job starts again from its beginning";
    EXPECT_NE(run.output.find(word), std::string::npos) << run.output;
    EXPECT_NE(read_file(dir / "Vorpane.log").find(" == " + word + "\r\n"), std::string::npos);
    std::vector<uint64_t> listed;
    for (const PrimeLine& line : parse_prime_lines(read_file(dir / "calvor.txt"))) listed.push_back(line.prime);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, oracle_primes(1000, 1100));
}

const std::string kSealedHead = "file=calvor.txt\r\nth=2\r\nt=0\r\ni=\r\n1099\r\n1097\r\nn=\r\n4294967291\r\n4294967291\r\n"
                                "seq=3\r\nfrom=0\r\nend=0\r\nsynced=0\r\n";

INSTANTIATE_TEST_SUITE_P(
    Records, DamagedRecord,
    ::testing::Values(
        DamagedCase{"position_line_cut_before_its_value", "file=calvor.txt\nth=2\nt=0\ni=\n1099\n\n"},
        DamagedCase{"position_cut_inside_number", "file=calvor.txt\nth=2\nt=0\ni=\n1099\n10"},
        DamagedCase{"all_zeros", std::string(60, '\0')},
        DamagedCase{"zeros_after_the_positions", "file=calvor.txt\nth=2\nt=0\ni=\n1099\n1097\n" + std::string(30, '\0')},
        // Mixed from two writes: both threads in one residue class, the other class never examined.
        DamagedCase{"two_threads_in_one_class", "file=calvor.txt\nth=2\nt=0\ni=\n1099\n1095\nn=\n4294967291\n4294967291\n"},
        DamagedCase{"seal_that_does_not_match", kSealedHead + "crc=00000000\r\n"},
        // The seal cut away: this version's record lines without their seal.
        DamagedCase{"seal_line_cut", kSealedHead + "cr"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace vorpane::e2e
