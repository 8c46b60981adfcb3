// progress_lines_test.cpp: which progress lines are held back and which are shown, at ticks the test
// chooses (no clock is read): the newest line of every thread is shown, the newest of all last.
#include "framework/progress_lines.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "framework/messages.hpp"

namespace vorpane {
namespace {

class ProgressLinesTest : public ::testing::Test {
protected:
    // What a showing at `now` writes.
    std::string take(uint32_t now) {
        char out[ProgressLines::kShownBytes];
        return std::string(out, lines->take(out, sizeof out, now));
    }

    // About 130 KB: too large for the stack.
    std::unique_ptr<ProgressLines> lines = std::make_unique<ProgressLines>();
};

TEST_F(ProgressLinesTest, TheFirstLineIsShownAtOnceAndThenOneShowingPerInterval) {
    EXPECT_TRUE(lines->keep(0, "\ra", 1000));
    EXPECT_EQ(take(1000), "\ra");
    EXPECT_TRUE(lines->empty());
    // Within the interval the lines of a thread replace each other; the newest is shown when due.
    EXPECT_FALSE(lines->keep(0, "\rb", 1050));
    EXPECT_FALSE(lines->keep(0, "\rc", 1099));
    EXPECT_FALSE(lines->empty());
    EXPECT_TRUE(lines->keep(0, "\rd", 1000 + ProgressLines::kIntervalMs));
    EXPECT_EQ(take(1100), "\rd");
    EXPECT_EQ(take(1100), "");  // nothing left to show
}

TEST_F(ProgressLinesTest, EveryThreadKeepsItsNewestLineAndTheNewestOfAllComesLast) {
    EXPECT_EQ((lines->keep(1, "\rx", 0), take(0)), "\rx");
    EXPECT_FALSE(lines->keep(1, "\r1 first", 10));
    EXPECT_FALSE(lines->keep(0, "\r0 only", 20));
    EXPECT_FALSE(lines->keep(2, "\r2 only", 30));
    EXPECT_FALSE(lines->keep(1, "\r1 newest", 40));
    // Shown before any other line, within the interval too.
    EXPECT_EQ(take(50), "\r0 only\r2 only\r1 newest");
}

TEST_F(ProgressLinesTest, AnIntervalIsMeasuredAcrossTheWrapOfTheTick) {
    EXPECT_TRUE(lines->keep(0, "\ra", 0xFFFFFFF0u));
    take(0xFFFFFFF0u);
    EXPECT_FALSE(lines->keep(0, "\rb", 0x00000010u));  // 32 ms later
    EXPECT_TRUE(lines->keep(0, "\rc", 0x00000060u));   // 112 ms later
}

TEST_F(ProgressLinesTest, ASlotPastTheLastThreadAndALongLineAreKeptCut) {
    const std::string long_line(300, 'x');
    EXPECT_TRUE(lines->keep(kMaxWorkers + 5, long_line.c_str(), 0));
    EXPECT_EQ(take(0), std::string(ProgressLines::kLineBytes - 1, 'x'));
}

// The console path: however fast the lines come, the newest progress line stands right before the
// next line of another kind, as it did when every line was printed.
TEST(ProgressLinePrinting, TheNewestProgressLineComesBeforeTheNextOtherLine) {
    testing::internal::CaptureStdout();
    for (unsigned i = 0; i <= 1000; ++i) print_progress_line(i % 2, "%c%u of 1000 ( thread %u )", 13, i, i % 2 + 1);
    print_text("\nfinal\n");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("\r1000 of 1000 ( thread 1 )\nfinal\n"), out.size() - 33) << out;
    EXPECT_EQ(out.find("\r0 of 1000 ( thread 1 )"), 0u) << out;
    // The other thread's last line is not lost either.
    EXPECT_NE(out.find("\r999 of 1000 ( thread 2 )"), std::string::npos) << out;
}

}  // namespace
}  // namespace vorpane
