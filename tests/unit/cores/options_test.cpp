// options_test.cpp: vorpane-cores' command line, each form against what it means, and the CPU lists
// against the CPUs they name.
#include "cores/options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorpane::cores {
namespace {

// The views point into "arguments", so they are valid only while that vector lives. A braced
// temporary passed in lives until the end of the full expression that calls parse_command_line.
std::vector<std::string_view> words(const std::vector<std::string>& arguments) {
    return {arguments.begin(), arguments.end()};
}

// Starts from default Options and applies one captureless lambda, which converts to this function
// pointer. Each case then names only the fields it sets.
Options with(void (*change)(Options&)) {
    Options o;
    change(o);
    return o;
}

// Each option is accepted both as "--name value" and as "--name=value". An argument with a space,
// such as "a b.ini", stays one value. No arguments at all give the default Options.
TEST(CommandLine, EachOptionSetsItsField) {
    struct Case {
        std::vector<std::string> arguments;
        Options want;
    };
    const Case cases[] = {
        {{}, Options{}},
        {{"-f", "test3.ini"}, with([](Options& o) { o.config = "test3.ini"; })},
        {{"--program", "calvorl"}, with([](Options& o) { o.program = "calvorl"; })},
        {{"--program=calvorh_f"}, with([](Options& o) { o.program = "calvorh_f"; })},
        {{"--cpus", "0-3,8"}, with([](Options& o) { o.cpus = "0-3,8"; })},
        {{"--seconds-per-core", "5"}, with([](Options& o) { o.seconds_per_core = 5; })},
        {{"--seconds-per-core=10000000"}, with([](Options& o) { o.seconds_per_core = 10000000; })},
        {{"--rounds", "3"}, with([](Options& o) { o.rounds = 3; })},
        {{"--smt", "--keep-going", "--all-at-once"},
         with([](Options& o) { o.smt = o.keep_going = o.all_at_once = true; })},
        {{"--all-at-once", "-f", "a b.ini", "--rounds=2", "--smt"}, with([](Options& o) {
             o.all_at_once = o.smt = true;
             o.config = "a b.ini";
             o.rounds = 2;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        // Every accepted case must also come back as a plain run request, not help or version.
        const ParsedCommandLine parsed = parse_command_line(words(c.arguments));
        EXPECT_EQ(parsed.request, Request::run);
        EXPECT_EQ(parsed.options, c.want);
    }
}

// Help and version are honoured only on their own. Any further argument turns the request into a
// refusal.
TEST(CommandLine, HelpAndVersionAlone) {
    EXPECT_EQ(parse_command_line(words({"--help"})).request, Request::help);
    EXPECT_EQ(parse_command_line(words({"-h"})).request, Request::help);
    EXPECT_EQ(parse_command_line(words({"--version"})).request, Request::version);
    EXPECT_EQ(parse_command_line(words({"--help", "--smt"})).request, Request::refused);
}

// When the option is wrong (unknown, repeated, missing its value, or a flag given a value),
// bad_argument names the word and bad_option stays empty. When the value is wrong, bad_argument
// holds the value and bad_option the option, e.g. "--rounds=2x" gives "2x" and "--rounds".
TEST(CommandLine, RefusedNamingTheArgumentAtFault) {
    struct Case {
        std::vector<std::string> arguments;
        std::string argument;
        std::string option;  // set when a value was bad
    };
    const Case cases[] = {
        {{"--bogus"}, "--bogus", ""},
        {{"-f"}, "-f", ""},  // no value
        {{"--rounds"}, "--rounds", ""},
        {{"--smt", "--smt"}, "--smt", ""},  // twice
        {{"-f", "a.ini", "-f", "b.ini"}, "-f", ""},
        {{"--smt=1"}, "--smt=1", ""},  // a flag takes no value
        {{"--seconds-per-core", "0"}, "0", "--seconds-per-core"},
        {{"--seconds-per-core", "10000001"}, "10000001", "--seconds-per-core"},
        {{"--seconds-per-core", "-5"}, "-5", "--seconds-per-core"},
        {{"--rounds=2x"}, "2x", "--rounds"},
        {{"--rounds="}, "", "--rounds"},
        {{"--program="}, "", "--program"},
        {{"stray"}, "stray", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const ParsedCommandLine parsed = parse_command_line(words(c.arguments));
        EXPECT_EQ(parsed.request, Request::refused);
        EXPECT_EQ(parsed.bad_argument, c.argument);
        EXPECT_EQ(parsed.bad_option, c.option);
    }
}

// The usable list matters only for "all". Numbers and ranges are joined, sorted and deduplicated,
// e.g. "8,0-1,1" gives {0, 1, 8}. 1023 is accepted and 1024 refused, so numbers run from 0 to
// 1023.
TEST(CpuList, NumbersAndRangesAscendingOnce) {
    const std::vector<uint32_t> usable{0, 1, 2, 3, 8, 9};
    struct Case {
        std::string text;
        std::vector<uint32_t> want;
    };
    const Case cases[] = {
        {"0", {0}},
        {"0-3,8", {0, 1, 2, 3, 8}},
        {"8,0-1,1", {0, 1, 8}},
        {"5-5", {5}},  // unusable CPUs are the caller's to refuse
        {"1023", {1023}},
        {"all", usable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto cpus = parse_cpu_list(c.text, usable);
        ASSERT_TRUE(cpus.has_value());
        EXPECT_EQ(*cpus, c.want);
    }
    // Refused: empty lists and items, a reversed range, open or doubled dashes, letters, "all" in
    // another case, and separators other than commas.
    for (const std::string text : {"", ",", "0,", "3-1", "1024", "a", "0-", "-3", "0--3", "ALL", "1;2"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_cpu_list(text, usable).has_value());
    }
}

// A run of two or more consecutive CPUs is written as first-last, and a lone CPU as its number.
// For example, {2, 4, 5, 6, 7, 9, 10} gives "2,4-7,9-10".
TEST(CpuList, WrittenAsTheCalculatorsReadIt) {
    EXPECT_EQ(cpu_list_text({0}), "0");
    EXPECT_EQ(cpu_list_text({0, 1}), "0-1");
    EXPECT_EQ(cpu_list_text({0, 1, 2, 3, 8}), "0-3,8");
    EXPECT_EQ(cpu_list_text({2, 4, 5, 6, 7, 9, 10}), "2,4-7,9-10");
    // What it writes reads back as the same CPUs.
    const std::vector<uint32_t> cpus{1, 3, 4, 5, 100, 101, 102, 1023};
    // The usable list can stay empty here, because written text never contains "all".
    EXPECT_EQ(parse_cpu_list(cpu_list_text(cpus), {}), cpus);
}

}  // namespace
}  // namespace vorpane::cores
