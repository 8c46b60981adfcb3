// calculator_table_progress_test.cpp: what a calculator prints while it builds its own table file: the
// progress lines and the resume record must count the candidates done, from the first segment on, so a
// user watching a first start sees the job move. calvorh_f builds the factor table (the quicker one,
// seconds) and then streams it, so a small interval ends at once without loading 1.7 GB.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double kLargestPrime32 = 4294967291.0;  // the last candidate of the table job

// English only, so the log and the console carry one text each; an interval that ends at once.
const char* const kConfig = "threads=2\nlanguage=2\nminimal=1000\nmaximum=1100\n";

struct Progress {
    double percent;
    bool save;  // a write-out line ("/ save"), else a full-buffer line
};

// The table job's progress lines, between its start and its final message.
std::vector<Progress> table_progress(const std::string& output) {
    const auto begin = output.find("Calculating 32bit primes ...");
    const auto end = output.find("Calculating 32bit primes OK");
    EXPECT_NE(begin, std::string::npos) << output;
    EXPECT_NE(end, std::string::npos) << output;
    std::vector<Progress> lines;
    if (begin == std::string::npos || end == std::string::npos) return lines;
    static const std::regex kLine(
        R"(^\s*(\d+\.\d\d) % ,  \d+ ms   \( thread \d+ \)(  / save\s+(\d+\.\d\d) %)?\s*$)");
    const std::string part = output.substr(begin, end - begin);
    size_t from = 0;
    while (from < part.size()) {
        const auto next = part.find_first_of("\r\n", from);
        const std::string line =
            part.substr(from, next == std::string::npos ? std::string::npos : next - from);
        std::smatch m;
        if (std::regex_match(line, m, kLine)) {
            lines.push_back({std::stod(m[1]), m[2].matched});
            if (m[2].matched) {
                EXPECT_EQ(m[1], m[3]) << line;  // the same share printed twice
            }
        }
        if (next == std::string::npos) break;
        from = next + 1;
    }
    return lines;
}

using CalculatorTableProgress = WorkFolder;

TEST_F(CalculatorTableProgress, ProgressLinesCountTheCandidatesFromTheFirstSegmentToTheEnd) {
    write_file(dir / "run.ini", kConfig);
    const auto run = run_program(dir, {program_path("calvorh_f"), "-f", "run.ini"}, 10min);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto lines = table_progress(run.output);
    ASSERT_FALSE(lines.empty()) << run.output;

    double last_save = 0;
    bool any_save = false;
    for (const auto& line : lines) {
        SCOPED_TRACE(line.percent);
        // Even the first full buffer lies past 0.005 % of the range, so no line may show 0.00.
        EXPECT_GT(line.percent, 0.0);
        EXPECT_LE(line.percent, 100.0);
        if (line.save) {
            EXPECT_GE(line.percent, last_save);  // the written part only grows
            last_save = line.percent;
            any_save = true;
        }
    }
    ASSERT_TRUE(any_save) << run.output;
    // The last write-out leaves the head at the largest 32-bit prime: the whole range.
    EXPECT_EQ(last_save, 100.0);
}

TEST_F(CalculatorTableProgress, ResumeRecordShowsTheShareAlreadyWritten) {
    write_file(dir / "run.ini", kConfig);
    // Cut off as soon as one write-out is on disk: the break point then lies past the first segment.
    const auto cut =
        run_until_killed_after(dir, {program_path("calvorh_f"), "-f", "run.ini"}, "/ save", 0ms, 10min);
    ASSERT_TRUE(cut.killed) << "the table job ended before the cut\n" << cut.output;

    unsigned i = 0;
    const std::string record = read_file(dir / "prim32h.chk");
    const auto at = record.find("i=");
    ASSERT_NE(at, std::string::npos) << record;
    ASSERT_EQ(std::sscanf(record.c_str() + at, "i=%u", &i), 1) << record;
    char want[32];
    std::snprintf(want, sizeof want, "%5.2f", i * (100.0 / kLargestPrime32));

    const auto resumed = run_program(dir, {program_path("calvorh_f"), "-f", "run.ini"}, 10min);
    ASSERT_EQ(resumed.status, 0) << resumed.output;
    const std::string log = read_file(dir / "Vorpane.log");
    static const std::regex kResume(
        R"(Last break point: write to file 'prim32h\.dat', progress\s*(\d+\.\d\d) %)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, kResume)) << log;
    EXPECT_EQ(m[1].str(), std::string(want).substr(std::string(want).find_first_not_of(' ')));
    EXPECT_GT(std::stod(m[1]), 0.0);

    // The resumed job goes on from there.
    const auto lines = table_progress(resumed.output);
    ASSERT_FALSE(lines.empty()) << resumed.output;
    for (const auto& line : lines) {
        if (line.save) {
            EXPECT_GE(line.percent, std::stod(m[1]));
        }
    }
}

}  // namespace
}  // namespace vorpane::e2e
