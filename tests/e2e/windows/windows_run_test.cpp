// windows_run_test.cpp: the Windows calculators (build-windows/, MinGW-w64) run under Wine in a fresh
// folder: their primes against coreutils factor, their result file against the Linux build's run of
// the same interval, every text file in CR LF, runs killed and resumed, a break-point file refused to
// a second job while one holds it, and the break-point file gone after a run, so the next run starts
// afresh.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/e2e/support/e2e_support.hpp"
#include "tests/e2e/windows/wine_run.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

struct IntervalCase {
    const char* name;
    uint64_t low;
    uint64_t high;
    unsigned threads;
    unsigned group;
};

void PrintTo(const IntervalCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowsInterval : public WineFolder, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(WindowsInterval, ListsWhatFactorAndTheLinuxBuildList) {
    const IntervalCase& c = GetParam();
    write_file(dir / "c.ini", wine_config(c.low, c.high, c.threads, c.group));
    const RunResult run = run_program(dir, windows_command("calvorl"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Windows x86-64"), std::string::npos) << "the banner names the system";
    EXPECT_FALSE(fs::exists(dir / "calvorl.chk")) << "a completed run deletes its break-point file";

    const std::string results = read_file(dir / "calvor.txt");
    const ResultContent windows(results);
    EXPECT_EQ(windows.malformed, 0) << results;
    std::vector<uint64_t> listed;
    for (const auto& [prime, thread] : windows.primes) listed.push_back(prime);
    EXPECT_EQ(listed, oracle_primes(c.low, c.high));  // want: from coreutils factor
    EXPECT_TRUE(only_crlf_line_ends(results));
    EXPECT_TRUE(only_crlf_line_ends(read_file(dir / "Vorpane.log")));

    // The Linux calvorl of this build on the same interval writes the same lines but for times and date.
    const fs::path linux_dir = dir / "linux";
    fs::create_directories(linux_dir);
    write_file(linux_dir / "c.ini", wine_config(c.low, c.high, c.threads, c.group));
    const RunResult linux_run = run_program(linux_dir, {program_path("calvorl"), "-f", "c.ini"});
    ASSERT_EQ(linux_run.status, 0) << linux_run.output;
    const ResultContent linux_results(read_file(linux_dir / "calvor.txt"));
    EXPECT_EQ(windows.headers, linux_results.headers);
    EXPECT_EQ(windows.primes, linux_results.primes);
    EXPECT_EQ(windows.line_ends, linux_results.line_ends);
}

// 2 and 3 at the lower end; the first divisors past 2^16 (the small-prime table's end) above 2^32;
// many divisions per candidate near 2^45; a group of candidates divided together.
INSTANTIATE_TEST_SUITE_P(
    Intervals, WindowsInterval,
    ::testing::Values(IntervalCase{"from_0", 0, 3000, 2, 1},
                      IntervalCase{"around_2_32", (uint64_t{1} << 32) - 2000, (uint64_t{1} << 32) + 2000, 4, 1},
                      IntervalCase{"near_2_45_grouped", (uint64_t{1} << 45) - 600, (uint64_t{1} << 45) + 600, 2, 8},
                      IntervalCase{"near_2_45_one_thread", (uint64_t{1} << 45), (uint64_t{1} << 45) + 400, 1, 1}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// A text of a run with the parts that differ between two runs of the same interval blanked: dates
// and times of day, and the seconds a run took.
std::string without_times(const std::string& text) {
    static const std::regex date(R"([A-Z][a-z]{2} [A-Z][a-z]{2} \d{2} \d{2}:\d{2}:\d{2} \d{4})");
    static const std::regex seconds(R"( +\d+\.\d{3} )");
    return std::regex_replace(std::regex_replace(text, date, "<date>"), seconds, " <seconds> ");
}

// The Windows programs write every Chinese text as GBK bytes, to the console and the log, and the rest
// as the Linux programs write it: a run, a configuration error and a missing table, in both languages.
TEST_F(WineFolder, ConsoleAndLogAreTheLinuxTextsInGbk) {
    struct Case {
        const char* name;
        const char* program;
        std::string config;
    };
    const Case cases[] = {
        {"a run", "calvorl", "language=0\nshow=0\nthreads=2\nminimal=1000000000000\nmaximum=1000000000100\n"},
        {"a configuration error", "calvorl", "language=0\nthreads=3\nminimal=100\nmaximum=500\n"},
        {"an unknown key", "calvor_f", "language=0\nthreads=2\nminimum=5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path windows_dir = dir / "windows";
        const fs::path linux_dir = dir / "linux";
        for (const fs::path& folder : {windows_dir, linux_dir}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
            write_file(folder / "c.ini", c.config);
        }
        const RunResult windows = run_program(windows_dir, windows_command(c.program));
        const RunResult linux_run = run_program(linux_dir, {program_path(c.program), "-f", "c.ini"});
        EXPECT_EQ(windows.status, linux_run.status) << windows.output;
        const std::string linux_log = read_file(linux_dir / "Vorpane.log");
        ASSERT_TRUE(std::any_of(linux_log.begin(), linux_log.end(), [](char b) { return (b & 0x80) != 0; }))
            << "the Linux log holds Chinese: " << linux_log;
        EXPECT_EQ(without_times(read_file(windows_dir / "Vorpane.log")), without_times(as_gbk(dir, linux_log)));
        // The console but for the primes (the threads print them in no fixed order) and the system
        // the banner names; the Windows console writes each "\n" as CR LF.
        static const std::regex prime_line(R"((^|\n)\r?\d+ ,[^\n]*)");
        static const std::regex system("Linux x86-64");
        static const std::regex crlf("\r\n");
        EXPECT_EQ(
            std::regex_replace(std::regex_replace(without_times(windows.output), crlf, "\n"), prime_line, "$1<prime>"),
            std::regex_replace(
                std::regex_replace(without_times(as_gbk(dir, linux_run.output)), prime_line, "$1<prime>"), system,
                "Windows x86-64"));
    }
}

TEST_F(WineFolder, ASecondRunAfterACompletedOneStartsAfresh) {
    // The first run must leave no break-point file behind, or the second would resume the first.
    struct Interval {
        uint64_t low;
        uint64_t high;
    };
    const Interval runs[] = {{1000000, 1003000}, {5000000, 5002000}};
    size_t headers_seen = 0;
    for (const Interval& r : runs) {
        SCOPED_TRACE(r.low);
        write_file(dir / "c.ini", wine_config(r.low, r.high, 2, 1));
        const RunResult run = run_program(dir, windows_command("calvorl"));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(fs::exists(dir / "calvorl.chk"));
        // The primes of this run: the lines after its own header.
        const std::string text = read_file(dir / "calvor.txt");
        size_t header = std::string::npos;
        for (size_t i = 0; i <= headers_seen; ++i) header = text.find(" >>> ", header + 1);
        ASSERT_NE(header, std::string::npos) << text;
        ++headers_seen;
        EXPECT_EQ(distinct_primes(parse_prime_lines(text.substr(text.find('\n', header) + 1))),
                  oracle_primes(r.low, r.high));
    }
}

TEST_F(WineFolder, KilledRunsResumeAndTogetherListEveryPrime) {
    // Around 2^58 each prime costs about 2^28 divisions: a run of a few seconds, cut several times.
    const uint64_t low = (uint64_t{1} << 58) - 3000;
    const uint64_t high = (uint64_t{1} << 58) + 1000;
    write_file(dir / "c.ini", wine_config(low, high, 2, 1));
    const uint64_t seed = std::random_device{}();
    std::cout << "cut-off seed " << seed << "\n";
    std::mt19937_64 random(seed);
    int cuts = 0;
    bool completed = false;
    // The wine process itself is killed, by its pid, a random moment after the run has begun.
    for (int attempt = 0; attempt < 5 && !completed; ++attempt) {
        const auto after = std::chrono::milliseconds(100 + random() % 900);
        const RunResult run =
            run_until_killed_after(dir, windows_command("calvorl"), "Calculating 64bit primes", after);
        if (!run.killed) {
            ASSERT_EQ(run.status, 0) << run.output;
            completed = true;
        } else {
            ++cuts;
            completed = read_file(dir / "Vorpane.log").find("Calculating 64bit primes OK") != std::string::npos;
        }
    }
    if (!completed) {
        const RunResult last = run_program(dir, windows_command("calvorl"));
        ASSERT_EQ(last.status, 0) << last.output;
    }
    EXPECT_GT(cuts, 0);
    EXPECT_FALSE(fs::exists(dir / "calvorl.chk"));
    const std::string log = read_file(dir / "Vorpane.log");
    EXPECT_NE(log.find(" == Last break point: "), std::string::npos) << "a later start resumed from the break point";
    int malformed = 0;
    const std::string results = read_file(dir / "calvor.txt");
    const std::vector<PrimeLine> lines = parse_prime_lines(results, &malformed);
    EXPECT_EQ(malformed, 0);
    EXPECT_TRUE(only_crlf_line_ends(results));
    EXPECT_EQ(distinct_primes(lines), oracle_primes(low, high)) << "after " << cuts << " cut-offs";
    // Elapsed times add up across runs: within each thread's lines they never go backwards.
    uint32_t latest[5] = {};
    for (const PrimeLine& line : lines) {
        EXPECT_GE(line.elapsed_ms, latest[line.thread]) << line.prime;
        latest[line.thread] = line.elapsed_ms;
    }
}

TEST_F(WineFolder, ASecondJobOnAHeldBreakPointFileIsRefused) {
    // Long enough (seconds) that the holder is still running when it is stopped below.
    write_file(dir / "c.ini", wine_config((uint64_t{1} << 58) - 3000, (uint64_t{1} << 58) + 1000, 2, 1));
    Background holder = start_program(dir, windows_command("calvorl"), dir / "holder.out");
    // The run header follows the break-point file's lock: once it is in the result file, the file is held.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (read_file(dir / "calvor.txt").find("calvorl.exe (group=") == std::string::npos &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(read_file(dir / "calvor.txt").find("calvorl.exe (group="), std::string::npos) << read_file(holder.output);
    ASSERT_TRUE(stop_program(holder.pid)) << read_file(holder.output);
    const std::string record = read_file(dir / "calvorl.chk");
    const std::string results = read_file(dir / "calvor.txt");
    EXPECT_TRUE(only_crlf_line_ends(record)) << record;

    const RunResult second = run_program(dir, windows_command("calvorl"));
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_NE(second.output.find("Break point file 'calvorl.chk' is in use by another running job"), std::string::npos)
        << second.output;
    EXPECT_EQ(second.output.find("( thread"), std::string::npos) << "no worker of the second job ran";
    EXPECT_EQ(read_file(dir / "calvorl.chk"), record);
    EXPECT_EQ(read_file(dir / "calvor.txt"), results);

    kill(holder.pid, SIGKILL);
    std::ignore = wait_program(holder);
}

}  // namespace
}  // namespace vorpane::e2e
