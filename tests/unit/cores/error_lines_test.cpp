// error_lines_test.cpp: the places of computation errors read from the calculators' lines in both
// languages, as their console and their log show them; the lines are the calculators' message forms
// written out by hand, so the reader is held to the messages, not to itself.
#include "cores/error_lines.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

namespace vorpane::cores {
namespace {

TEST(ErrorPlace, NamesThreadCpuCoreAndPackage) {
    struct Case {
        std::string line;
        ErrorPlace want;
    };
    const Case cases[] = {
        {"Computation error at 18446744073709551557 (thread 2, CPU 5, core 2): trial division says prime, the "
         "check says composite",
         {Language::english, 2, 5, 2, -1}},
        {"Computation error at 1000000000039 (thread 1, CPU 11, core 5, package 1): a division kernel answered "
         "outside its bounds",
         {Language::english, 1, 11, 5, 1}},
        {"Computation error (thread 3, CPU 7, core 3): the machine faulted: signal SIGSEGV",
         {Language::english, 3, 7, 3, -1}},
        {"Computation error (thread 1, CPU 0, core 0): the machine faulted: EXCEPTION_ACCESS_VIOLATION",
         {Language::english, 1, 0, 0, -1}},
        {"计算错误：18446744073709551557（线程2，CPU 5，核心2）：试除结果为质数，校验结果为合数",
         {Language::chinese, 2, 5, 2, -1}},
        {"计算错误：1000000000039（线程1，CPU 11，核心5，封装1）：除法内核的结果超出范围",
         {Language::chinese, 1, 11, 5, 1}},
        // A progress line before it on the console, the prefix of a log record, a CR LF line end.
        {"\r 42.5%\r 42.6%\rComputation error at 99 (thread 4, CPU 12, core 6): x", {Language::english, 4, 12, 6, -1}},
        {" == Computation error at 99 (thread 1, CPU 1, core 1): x\r", {Language::english, 1, 1, 1, -1}},
        {" == 计算错误：99（线程1，CPU 1，核心1）：x", {Language::chinese, 1, 1, 1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto place = error_place(c.line);
        ASSERT_TRUE(place.has_value());
        EXPECT_EQ(*place, c.want);
    }
}

TEST(ErrorPlace, OtherLinesNameNone) {
    for (const std::string line : {
             // The final pair names the failed CPUs too, but is a summary of the errors already counted.
             "Calculating 64bit primes finished with 4 computation errors (range 1 - 100), this machine failed "
             "the test on CPU 5 (core 2): 3 errors; CPU 11 (core 5): 1 error, total time usage 12.000 seconds",
             "Calculating 64bit primes OK (range 1 - 100), finish writing file 'calvor.txt', total time usage 1.0 "
             "seconds",
             "18446744073709551557 1234 1 56",                // a prime line
             "Computation error at 99 (thread 1): no place",  // without a CPU it blames no core
             "Computation error at 99 (thread 1, CPU x, core 1): x",
             "Computation error at 99 (thread 1, CPU 1, core 1",
             "Computation error at 99 (thread 1, CPU 99999999999, core 1): x",
             "note: Computation error at 99 (thread 1, CPU 1, core 1): x",
             "计算错误：99（线程1，CPU 1）：x",
             "",
         }) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(error_place(line).has_value());
    }
}

TEST(ErrorCounter, EachErrorOnceWhicheverLanguagesAndPieces) {
    // language=0 prints each pair English first, then Chinese; CPU 5 twice, CPU 11 once.
    const std::string output =
        "\r 10.0%\nComputation error at 7 (thread 1, CPU 5, core 2): a\n计算错误：7（线程1，CPU 5，核心2）：a\n"
        "18446744073709551557 10 1 0\r\n\r 20.0%\nComputation error at 9 (thread 1, CPU 5, core 2): b\n"
        "计算错误：9（线程1，CPU 5，核心2）：b\n\nComputation error at 11 (thread 2, CPU 11, core 5): c\n"
        "计算错误：11（线程2，CPU 11，核心5）：c\n\r 30.0%";
    // Whole, and in pieces that cut lines and characters anywhere.
    for (const std::size_t piece : {output.size(), std::size_t{1}, std::size_t{7}, std::size_t{64}}) {
        SCOPED_TRACE(piece);
        ErrorCounter counter;
        std::string lines;
        for (std::size_t at = 0; at < output.size(); at += piece) lines += counter.take(output.substr(at, piece));
        lines += counter.finish();
        EXPECT_EQ(counter.errors_on(5), 2u);
        EXPECT_EQ(counter.errors_on(11), 1u);
        EXPECT_EQ(counter.errors_on(2), 0u);
        EXPECT_EQ(counter.total(), 3u);
        EXPECT_EQ((std::map<uint32_t, uint32_t>{{5, 2}, {11, 1}}), counter.per_cpu());
        // Every error line comes back to be shown, in both languages.
        EXPECT_NE(lines.find("CPU 11, core 5): c\n"), std::string::npos);
        EXPECT_NE(lines.find("（线程1，CPU 5，核心2）：b\n"), std::string::npos);
    }
}

TEST(ErrorCounter, ChineseAloneCountsToo) {
    ErrorCounter counter;
    std::ignore = counter.take("计算错误：7（线程1，CPU 3，核心3）：a\n计算错误：9（线程1，CPU 3，核心3）：a");
    std::ignore = counter.finish();
    EXPECT_EQ(counter.errors_on(3), 2u);
}

TEST(ErrorCounter, KeepsTheLastWordsForAStopWithoutVerdict) {
    ErrorCounter counter;
    for (int i = 0; i < 1000; ++i) std::ignore = counter.take("\r 12.5%");
    std::ignore = counter.take("\nUnknown parameter 'cpus=0'\n");
    EXPECT_NE(counter.tail().find("Unknown parameter 'cpus=0'"), std::string::npos);
    EXPECT_LE(counter.tail().size(), 4096u);
    EXPECT_EQ(counter.total(), 0u);
}

}  // namespace
}  // namespace vorpane::cores
