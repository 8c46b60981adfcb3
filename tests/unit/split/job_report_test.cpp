// job_report_test.cpp: the merge reads a job's final pair in either language from the very texts the
// calculators log, and takes the last record of a log.
#include "split/job_report.hpp"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "framework/texts.hpp"

namespace vorpane::split {
namespace {

// Both bounds have twenty digits, the most a uint64_t prints with, so a parse that narrowed either
// value would fail the equality checks below.
constexpr uint64_t kLow = 18446744073709547520ull;
constexpr uint64_t kHigh = 18446744073709551615ull;

// The format attribute lets the compiler check the arguments of each call whose format text it can
// see.
std::string format(const char* text, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* text, ...) {
    // vsnprintf stops at the buffer's size, so each case's text must fit in 2047 characters or the
    // parse sees a cut message.
    char out[2048];
    va_list arguments;
    va_start(arguments, text);
    std::vsnprintf(out, sizeof out, text, arguments);
    va_end(arguments);
    return out;
}

// Each case formats a logged text from known values and expects the parse to give back the error
// count, the seconds and both bounds; a finished run carries no count, so zero is expected.
TEST(FinalMessage, ReadsBothLanguagesOfBothEndings) {
    struct Case {
        std::string text;
        uint32_t errors;
        double seconds;
    };
    const Case cases[] = {
        {format(texts::kRunFinished.english, kLow, kHigh, "calvor.txt", 12.5), 0, 12.5},
        {format(texts::kRunFinished.chinese, kLow, kHigh, "calvor.txt", 3.25), 0, 3.25},
        {format(texts::kRunFailedTest.english, 3u, kLow, kHigh, "CPU 5 (core 2): 3 errors", 7.0), 3, 7.0},
        {format(texts::kRunFailedTest.chinese, 12u, kLow, kHigh, "CPU 5（核心2）：12个错误", 1234.5), 12, 1234.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_final_message(c.text);
        // A failed ASSERT returns from the whole test, so the cases after it are not run.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->computation_errors, c.errors);
        // The seconds go through text and back, so the parse must reproduce 1234.5 and 3.25 to
        // within a few units in the last place.
        EXPECT_DOUBLE_EQ(parsed->seconds, c.seconds);
        EXPECT_EQ(parsed->low, kLow);
        EXPECT_EQ(parsed->high, kHigh);
    }
}

TEST(FinalMessage, OtherRecordsAreNotFinal) {
    // A break-point record, a computation-error record and a bare prefix cut before its range must
    // each be refused.
    for (const std::string& text : {format(texts::kLastBreakPoint.english, "calvor.txt", kHigh, 1.0),
                                    format(texts::kComputationErrorDivisionSaysPrime.english, kHigh, "thread 1, CPU 1, core 1"),
                                    std::string("Calculating 64bit primes OK (range")}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_final_message(text).has_value());
    }
}

// Records begin with a ctime line, and each text follows on its own line after " == "; the last
// record comes back with its time and its texts stripped of the marker and of "\r\n".
TEST(LogRecords, TheLastRecordWithItsTexts) {
    const std::string log =
        "Sun Dec 13 03:30:31 2026\r\n == first\r\n == 第一\r\n"
        "Sun Dec 13 04:00:00 2026\r\n == second\r\n == 第二\r\n";
    const auto record = last_log_record(log);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->when, "Sun Dec 13 04:00:00 2026");
    ASSERT_EQ(record->texts.size(), 2u);
    EXPECT_EQ(record->texts[0], "second");
    EXPECT_EQ(record->texts[1], "第二");
    // An empty log has no record at all.
    EXPECT_FALSE(last_log_record("").has_value());
}

TEST(LogRecords, CtimeTextsGiveTheirDistance) {
    const auto a = parse_ctime("Sun Dec 13 03:30:31 2026");
    const auto b = parse_ctime("Sun Dec 13 04:31:32 2026");
    ASSERT_TRUE(a && b);
    // From 03:30:31 to 04:31:32 is 1 h 1 min 1 s, that is 3600 + 60 + 1 = 3661 seconds.
    EXPECT_EQ(*b - *a, 3661);
    // Text that is not a ctime date gives no value.
    EXPECT_FALSE(parse_ctime("yesterday").has_value());
}

}  // namespace
}  // namespace vorpane::split
