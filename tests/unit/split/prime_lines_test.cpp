// prime_lines_test.cpp: a completed job's result file passes only as the calculators write it: run
// headers of the split's calculator, whole prime lines in the job's range, each prime once; the
// first line that is not is named. The lines come back highest first, in whatever order they were
// listed.
#include "split/prime_lines.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "framework/settings.hpp"

namespace vorpane::split {
namespace {

// The job covers 18446744073709551000 through 18446744073709551615, the range quoted in the
// below_the_range message.
const ManifestJob kJob{"job-0007", 18446744073709551000ull, 18446744073709551615ull, 0};
// Each header starts with "\r\n", so it takes two lines, an empty one and the header, and every
// line number in kBadFiles counts both.
const std::string kHeader = "\r\ncalvorl.exe (group=64, threads=2) >>> Sun Dec 13 03:30:31 2026\r\n";

// Checks `text` as job-0007 of a calvorl split, with what it says captured.
std::optional<std::vector<ListedLine>> check(const std::string& text, std::string& said) {
    // This fixes the message language so the texts said match the English expectations below.
    settings().language = 2;
    // With Route::print, messages go to standard output, so capturing it collects everything the
    // check said; a sound file must say nothing.
    testing::internal::CaptureStdout();
    auto lines = checked_prime_lines(text, kJob, "calvorl.exe", Route::print);
    said = testing::internal::GetCapturedStdout();
    return lines;
}

// The primes are listed 533 before 557, a line of spaces and a second header come between them,
// and they must come back ordered 557, 533, 521.
TEST(PrimeLines, ASoundFileGivesItsPrimesHighestFirst) {
    const std::string text = kHeader +
                             "18446744073709551533 ,  240 ms   ( thread 2 ,  +5 ms )\r\n"
                             "18446744073709551557 ,  240 ms   ( thread 1 ,  +0 ms )\r\n"
                             "                      \r\n"  // blanked by a start after a power failure
                             + kHeader + "18446744073709551521 ,  400 ms   ( thread 1 ,  +100 ms )\r\n";
    std::string said;
    const auto lines = check(text, said);
    ASSERT_TRUE(lines.has_value()) << said;
    EXPECT_EQ(said, "");
    ASSERT_EQ(lines->size(), 3u);
    EXPECT_EQ((*lines)[0].prime, 18446744073709551557ull);
    // The stored text is the line without its "\r\n".
    EXPECT_EQ((*lines)[0].text, "18446744073709551557 ,  240 ms   ( thread 1 ,  +0 ms )");
    EXPECT_EQ((*lines)[1].prime, 18446744073709551533ull);
    EXPECT_EQ((*lines)[2].prime, 18446744073709551521ull);
    // Only prime lines count: the two headers and the line of spaces are not counted.
    EXPECT_EQ(prime_line_count(text), 3u);
}

struct BadFile {
    const char* name;
    std::string text;
    const char* said;
};

const BadFile kBadFiles[] = {
    {"cut_in_its_last_line", kHeader + "18446744073709551557 ,  1 ms   ( thread 1 ,  +1 ms )\r\n1844674407370955",
     "Job 'job-0007': its result file ends in the middle of line 4"},
    {"piece_of_a_line", kHeader + "1844674407370955 ,  12\r\n" + kHeader,
     "Job 'job-0007': line 3 of its result file is neither a prime line nor a run header"},
    {"padded_number", kHeader + "018446744073709551557 ,  1 ms   ( thread 1 ,  +1 ms )\r\n",
     "Job 'job-0007': line 3 of its result file is neither a prime line nor a run header"},
    {"below_the_range", kHeader + "18446744073709550671 ,  1 ms   ( thread 1 ,  +1 ms )\r\n",
     "Job 'job-0007': line 3 of its result file lists 18446744073709550671, outside the job's range "
     "18446744073709551000 - 18446744073709551615"},
    {"composite", kHeader + "18446744073709551559 ,  1 ms   ( thread 1 ,  +1 ms )\r\n",
     "Job 'job-0007': line 3 of its result file lists 18446744073709551559, which is not prime"},
    {"listed_twice",
     kHeader + "18446744073709551557 ,  1 ms   ( thread 1 ,  +1 ms )\r\n" + kHeader +
         "18446744073709551557 ,  9 ms   ( thread 1 ,  +1 ms )\r\n",
     "Job 'job-0007': line 6 of its result file lists 18446744073709551557 again"},
    {"another_calculator", "\r\ncalvor.exe (group=64, threads=2) >>> Sun Dec 13 03:30:31 2026\r\n",
     "Job 'job-0007': line 2 of its result file is the run header of another calculator (the split's is "
     "calvorl.exe)"},
};

void PrintTo(const BadFile& file, std::ostream* out) {
    *out << file.name;
}

class BadResultFile : public ::testing::TestWithParam<BadFile> {};

// The expected text need only appear somewhere in what was said, so other output may surround it.
TEST_P(BadResultFile, IsNamedByItsFirstBadLine) {
    std::string said;
    EXPECT_FALSE(check(GetParam().text, said).has_value());
    EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadResultFile, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& param) { return param.param.name; });

}  // namespace
}  // namespace vorpane::split
