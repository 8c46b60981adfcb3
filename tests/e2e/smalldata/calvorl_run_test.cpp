// calvorl_run_test.cpp: whole runs of calvorl on intervals of several magnitudes, compared with
// coreutils factor, and the files a run leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {
namespace {

// Builds the four-key configuration text with one key per line, each ending in "\n"; config(1000,
// 1100, 1, 1) gives "minimal=1000\nmaximum=1100\nthreads=1\ngroup=1\n". Some tests append more
// keys to it, such as "checkpoint=1\n".
std::string config(uint64_t minimal, uint64_t maximum, unsigned threads, unsigned group) {
    return "minimal=" + std::to_string(minimal) + "\nmaximum=" + std::to_string(maximum) +
           "\nthreads=" + std::to_string(threads) + "\ngroup=" + std::to_string(group) + "\n";
}

// The output's line order depends on the threads and the group, so the primes are sorted ascending
// before they are compared with oracle_primes. Duplicates are kept, so a prime listed twice makes
// the comparison fail.
std::vector<uint64_t> sorted_primes(const std::vector<PrimeLine>& lines) {
    std::vector<uint64_t> primes;
    for (const PrimeLine& line : lines) primes.push_back(line.prime);
    std::sort(primes.begin(), primes.end());
    return primes;
}

// The same minimal and maximum go into the configuration and into oracle_primes, so calvorl and
// factor are checked over one interval.
struct IntervalCase {
    const char* name;
    uint64_t minimal;
    uint64_t maximum;
};

// Lets gtest print a case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const IntervalCase& c, std::ostream* out) { *out << c.name; }

// Magnitudes where a fault would show: the bottom (1, 2, 3), the small primes' own range, around the
// largest 32-bit prime 4294967291 and its square, between, and the top of the 64-bit range.
const IntervalCase kIntervals[] = {
    {"bottom", 0, 300},
    {"small_prime_range", 65400, 65700},
    {"around_largest_32bit_prime", 4294967000u, 4294967400u},
    {"around_2_to_40", (uint64_t{1} << 40) - 400, (uint64_t{1} << 40) + 400},
    {"around_square_of_largest_prime", 18446744030759878681ull - 40, 18446744030759878681ull + 40},
    {"top", 18446744073709551556ull, 18446744073709551615ull},
};

// The parameter is (interval, threads, group); WorkFolder supplies the dir that each run works in.
class IntervalRun : public WorkFolder,
                    public ::testing::WithParamInterface<std::tuple<IntervalCase, unsigned, unsigned>> {};

// The test requires exit status 0 and no line that parse_prime_lines rejects. The listed primes
// must equal factor's primes for the interval, and each line's thread number must lie in
// 1..threads.
TEST_P(IntervalRun, ListsExactlyThePrimesOfFactor) {
    const auto& [interval, threads, group] = GetParam();
    write_file(dir / "c.ini", config(interval.minimal, interval.maximum, threads, group));
    const RunResult run = run_program(dir, {program_path("calvorl"), "-f", "c.ini"});
    ASSERT_EQ(run.status, 0) << run.output;
    // parse_prime_lines counts here the lines it could not read as prime lines.
    int malformed = 0;
    const std::vector<PrimeLine> lines = parse_prime_lines(read_file(dir / "calvor.txt"), &malformed);
    EXPECT_EQ(malformed, 0);
    EXPECT_EQ(sorted_primes(lines), oracle_primes(interval.minimal, interval.maximum));
    for (const PrimeLine& line : lines) {
        EXPECT_GE(line.thread, 1u);
        EXPECT_LE(line.thread, threads);
    }
    // A completed run removes its checkpoint file; when writing fails,
    // UnwritableResultFileFailsAndKeepsTheBreakPoint expects it to stay.
    EXPECT_FALSE(std::filesystem::exists(dir / "calvorl.chk"));
}

// Combine crosses 6 intervals with 3 thread counts and 2 group sizes, giving 36 runs.
INSTANTIATE_TEST_SUITE_P(Intervals, IntervalRun,
                         ::testing::Combine(::testing::ValuesIn(kIntervals), ::testing::Values(1u, 2u, 4u),
                                            ::testing::Values(1u, 16u)),
                         [](const auto& case_info) {
                             // Gives names such as "bottom_threads2_group16"; the interval names
                             // already use only letters and underscores, as gtest requires.
                             return std::string(std::get<0>(case_info.param).name) + "_threads" +
                                    std::to_string(std::get<1>(case_info.param)) + "_group" +
                                    std::to_string(std::get<2>(case_info.param));
                         });

// With one thread and group 1, the file must hold exactly one header and then prime lines in
// descending order, each line ending in CRLF. The header's date must have the layout "Www Mmm dd
// hh:mm:ss yyyy".
TEST_F(WorkFolder, SingleThreadListsPrimesInDescendingOrderWithExactFormat) {
    write_file(dir / "c.ini", config(1000, 1100, 1, 1));
    ASSERT_EQ(run_program(dir, {program_path("calvorl"), "-f", "c.ini"}).status, 0);
    const std::string text = read_file(dir / "calvor.txt");
    // regex_match must cover the whole text, so a stray line, a missing "\r\n" or a second header
    // fails the match.
    const std::regex layout(
        "\r\ncalvorl\\.exe \\(group=1, threads=1\\) >>> [A-Z][a-z]{2} [A-Z][a-z]{2} \\d\\d \\d\\d:\\d\\d:\\d\\d "
        "\\d{4}\r\n"
        "(\\d+ ,  \\d+ ms   \\( thread 1 ,  \\+\\d+ ms \\)\r\n)+");
    EXPECT_TRUE(std::regex_match(text, layout)) << text;
    std::vector<uint64_t> listed;
    for (const PrimeLine& line : parse_prime_lines(text)) listed.push_back(line.prime);
    std::vector<uint64_t> want = oracle_primes(1000, 1100);
    std::reverse(want.begin(), want.end());
    EXPECT_EQ(listed, want);
}

// The bounds are given high first, and the message still prints them low first as "range 990
// -1010".
TEST_F(WorkFolder, SwappedBoundsAndEvenMaximumStayInsideTheInterval) {
    // maximum 1010 is even and written first; 1011 is prime but outside the interval.
    write_file(dir / "c.ini", "language=2\nminimal=1010\nmaximum=990\nthreads=2\n");
    const RunResult run = run_program(dir, {program_path("calvorl"), "-f", "c.ini"});
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("Calculating 64bit primes OK (range 990 -1010), finish writing file 'calvor.txt'"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(sorted_primes(parse_prime_lines(read_file(dir / "calvor.txt"))), oracle_primes(990, 1010));
}

// The interval 1..3 holds only the odd numbers 1 and 3, fewer than the 4 threads, and the run must
// still list 2 and 3 and exit 0.
TEST_F(WorkFolder, FewerOddNumbersThanThreadsStillCompletes) {
    write_file(dir / "c.ini", config(1, 3, 4, 1));
    ASSERT_EQ(run_program(dir, {program_path("calvorl"), "-f", "c.ini"}).status, 0);
    EXPECT_EQ(sorted_primes(parse_prime_lines(read_file(dir / "calvor.txt"))), (std::vector<uint64_t>{2, 3}));
}

// A second run appends to calvor.txt rather than overwriting it, so the file holds twice the prime
// lines. Vorpane.log records the OK message.
TEST_F(WorkFolder, TwoRunsAppendTwoHeaders) {
    write_file(dir / "c.ini", config(100, 120, 2, 1));
    ASSERT_EQ(run_program(dir, {program_path("calvorl"), "-f", "c.ini"}).status, 0);
    ASSERT_EQ(run_program(dir, {program_path("calvorl"), "-f", "c.ini"}).status, 0);
    const std::string text = read_file(dir / "calvor.txt");
    // Prime lines contain no '>', so two headers give 2 × 3 = 6.
    EXPECT_EQ(std::count(text.begin(), text.end(), '>'), 6);  // ">>>" once per header
    EXPECT_EQ(parse_prime_lines(text).size(), 2 * oracle_primes(100, 120).size());
    const std::string log = read_file(dir / "Vorpane.log");
    EXPECT_NE(log.find("Calculating 64bit primes OK (range 100 -120)"), std::string::npos);
}

// Opening the link succeeds, but every write through it fails. The run must exit 1 with the
// bilingual message and no OK message, and calvorl.chk must stay.
TEST_F(WorkFolder, UnwritableResultFileFailsAndKeepsTheBreakPoint) {
    // Writes to /dev/full fail as on a full disk.
    std::filesystem::create_symlink("/dev/full", dir / "calvor.txt");
    write_file(dir / "c.ini", config(100, 200, 2, 1));
    const RunResult run = run_program(dir, {program_path("calvorl"), "-f", "c.ini"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Fail writing file 'calvor.txt'\n写入文件'calvor.txt'失败"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Calculating 64bit primes OK"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "calvorl.chk"));
    EXPECT_NE(read_file(dir / "Vorpane.log").find("Fail writing file 'calvor.txt'"), std::string::npos);
}

// A directory named calvor.txt cannot be opened as the result file, so the run exits 1 with the
// opening error.
TEST_F(WorkFolder, ResultFileThatCannotBeOpenedIsReported) {
    std::filesystem::create_directory(dir / "calvor.txt");
    write_file(dir / "c.ini", config(100, 200, 2, 1));
    const RunResult run = run_program(dir, {program_path("calvorl"), "-f", "c.ini"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Fail opening file 'calvor.txt'"), std::string::npos) << run.output;
}

// checkpoint=1 makes progress lines appear, each starting with "\r" and showing a percentage; with
// checkpoint=0 no " % ,  " appears anywhere in the output.
TEST_F(WorkFolder, ProgressLinesFollowTheCheckpointSetting) {
    // Around 2^56 a prime runs past the first progress divisor, 134217729.
    const uint64_t low = (uint64_t{1} << 56) - 100;
    write_file(dir / "c.ini", config(low, low + 100, 1, 1) + "checkpoint=1\n");
    const RunResult shown = run_program(dir, {program_path("calvorl"), "-f", "c.ini"});
    ASSERT_EQ(shown.status, 0);
    EXPECT_NE(shown.output.find("\r 3.13 % ,  "), std::string::npos) << shown.output;
    write_file(dir / "c.ini", config(low, low + 100, 1, 1) + "checkpoint=0\n");
    const RunResult hidden = run_program(dir, {program_path("calvorl"), "-f", "c.ini"});
    ASSERT_EQ(hidden.status, 0);
    EXPECT_EQ(hidden.output.find(" % ,  "), std::string::npos);
}

}  // namespace
}  // namespace vorpane::e2e
