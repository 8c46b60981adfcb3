// cpu_list_test.cpp: the text of "cpus=" read into the CPUs it lists, and lists of CPUs written as the
// messages name them; cases written out by hand.
#include "framework/cpu_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorpane {
namespace {

// Each case gives the text, the reading it must get and, for a listed reading, the CPUs in the
// order written. Every case is read with 1023 as the largest CPU and room for 16 entries.
TEST(CpuList, ReadsNumbersRangesAndAll) {
    struct Case {
        const char* text;
        CpuListReading reading;
        std::vector<uint32_t> cpus;
    };
    const Case cases[] = {
        {"0", CpuListReading::listed, {0}},
        {"5", CpuListReading::listed, {5}},
        {"0-3", CpuListReading::listed, {0, 1, 2, 3}},
        {"0-2,8,10-11", CpuListReading::listed, {0, 1, 2, 8, 10, 11}},
        {"0,1,0,1", CpuListReading::listed, {0, 1, 0, 1}},  // more workers than CPUs, in the order listed
        {"3,1", CpuListReading::listed, {3, 1}},
        {" 1 - 2 , 4 ", CpuListReading::listed, {1, 2, 4}},
        {"7-7", CpuListReading::listed, {7}},
        {"1023", CpuListReading::listed, {1023}},
        {"all", CpuListReading::all, {}},
        {" all ", CpuListReading::all, {}},
        {"", CpuListReading::invalid, {}},
        {"ALL", CpuListReading::invalid, {}},
        {"all,1", CpuListReading::invalid, {}},
        {"3-1", CpuListReading::invalid, {}},
        {"1,", CpuListReading::invalid, {}},
        {",1", CpuListReading::invalid, {}},
        {"1-", CpuListReading::invalid, {}},
        {"-1", CpuListReading::invalid, {}},
        {"1;2", CpuListReading::invalid, {}},
        {"0x1", CpuListReading::invalid, {}},
        {"1024", CpuListReading::invalid, {}},        // beyond the largest CPU a run may name
        {"4294967297", CpuListReading::invalid, {}},  // would wrap to 1 in 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Room for 16 is more than the six CPUs of the longest case needs, so none of these cases
        // can come back too_long.
        uint32_t out[16] = {};
        // The largest CPU of 1023 is why "1023" is listed and "1024" is invalid.
        const CpuListParse parsed = parse_cpu_list(c.text, 1023, out, 16);
        EXPECT_EQ(parsed.reading, c.reading);
        // CPUs are compared only for a listed reading. For all and invalid readings, neither count
        // nor out is checked.
        if (c.reading == CpuListReading::listed) {
            EXPECT_EQ(std::vector<uint32_t>(out, out + parsed.count), c.cpus);
        }
    }
}

// With room for 4, "0-3" fills it exactly and "0-4" needs a fifth entry. Repeats take room too, so
// "0,1,0,1,0" is five entries and too long.
TEST(CpuList, MoreCpusThanRoomIsTooLong) {
    uint32_t out[4];
    EXPECT_EQ(parse_cpu_list("0-3", 1023, out, 4).reading, CpuListReading::listed);
    EXPECT_EQ(parse_cpu_list("0-4", 1023, out, 4).reading, CpuListReading::too_long);
    EXPECT_EQ(parse_cpu_list("0,1,0,1,0", 1023, out, 4).reading, CpuListReading::too_long);
}

TEST(CpuList, WritesTheShortestListOfRanges) {
    struct Case {
        std::vector<uint32_t> cpus;
        const char* text;
    };
    // Two or more consecutive CPUs become one range, so {0, 1} is written "0-1". The empty list is
    // written as the empty string.
    const Case cases[] = {
        {{}, ""},
        {{0}, "0"},
        {{0, 1}, "0-1"},
        {{0, 1, 2, 3, 8, 16, 17, 18}, "0-3,8,16-18"},
        {{1, 3, 5}, "1,3,5"},
    };
    for (const Case& c : cases) {
        char out[64];
        EXPECT_STREQ(format_cpu_list(c.cpus.data(), static_cast<uint32_t>(c.cpus.size()), out, sizeof out), c.text);
    }
    // Cut short with "..." rather than overrun.
    const std::vector<uint32_t> odd = {1, 3, 5, 7, 9, 11, 13, 15, 17, 19};
    char small[12];
    // The expected "1,3,5,7..." is 10 characters, which with its terminator fits the 12-byte
    // buffer.
    EXPECT_STREQ(format_cpu_list(odd.data(), static_cast<uint32_t>(odd.size()), small, sizeof small), "1,3,5,7...");
}

}  // namespace
}  // namespace vorpane
