// prime_lines_test.cpp: the merge takes exactly the calculators' prime lines, each prime once, highest
// first, and never a line a cut-off left unfinished.
#include "split/prime_lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorpane::split {
namespace {

TEST(PrimeLines, OnlyWholePrimeLinesCount) {
    const std::string text =
        "\r\ncalvorl.exe (group=1, threads=2) >>> Sun Dec 13 03:30:31 2026\r\n"
        "18446744073709551557 ,  120 ms   ( thread 1 ,  +120 ms )\r\n"
        "1844674407370955 ,  12"  // cut off in the middle of its write
        "\r\ncalvorl.exe (group=1, threads=2) >>> Sun Dec 13 03:31:00 2026\r\n"
        "18446744073709551533 ,  240 ms   ( thread 2 ,  +5 ms )\r\n"
        "18446744073709551557 ,  300 ms   ( thread 1 ,  +60 ms )\r\n"
        "18446744073709551521 ,  400 ms   ( thread 1 ,  +100 ms )\r\n";
    std::vector<ListedLine> lines = listed_lines(text);
    ASSERT_EQ(lines.size(), 4u);
    order_descending_once(lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].prime, 18446744073709551557ull);
    EXPECT_EQ(lines[0].text,
              "18446744073709551557 ,  120 ms   ( thread 1 ,  +120 ms )");  // the first listing kept
    EXPECT_EQ(lines[1].prime, 18446744073709551533ull);
    EXPECT_EQ(lines[2].prime, 18446744073709551521ull);
}

TEST(PrimeLines, LinesThatOnlyLookAlikeAreSkipped) {
    for (const char* text : {"17 ,  1 ms   ( thread 1 ,  +1 ms ) extra", "17 , 1 ms ( thread 1 , +1 ms )",
                             "17 ,  1 ms   ( thread 1 ,  +1 ms", "017 ,  1 ms   ( thread 1 ,  +1 ms )"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(listed_lines(text).empty());
    }
}

}  // namespace
}  // namespace vorpane::split
