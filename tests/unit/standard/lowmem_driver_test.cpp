// lowmem_driver_test.cpp: the low-memory driver opens its break-point file before it checks the table
// file, so a refused table file leaves "calvorl.chk" behind (created empty, or as it was).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "framework/settings.hpp"
#include "largedata/profile.hpp"
#include "standard/calculators.hpp"
#include "tests/unit/standard/worker_harness.hpp"

namespace vorpane::standard::test {
namespace {

struct ShortCase {
    const LowMemoryProfile* profile;
    const char* record;  // content of "calvorl.chk" before the run; nullptr for none
    std::string layout_name() const { return profile->run.program_name == std::string("calvor_f.exe") ? "calvor_f" : "calvorh_f"; }
};

void PrintTo(const ShortCase& c, std::ostream* out) {
    *out << c.profile->layout->data_file << (c.record ? " with a record" : " without a record");
}

class ShortTableFile : public WorkerTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortTableFile, IsRefusedAfterTheBreakPointFileWasOpened) {
    const ShortCase c = GetParam();
    const tables::TableLayout& layout = *c.profile->layout;
    // One byte short, and sparse: nothing of it is ever read.
    e2e::write_file(dir / layout.data_file, "");
    std::filesystem::resize_file(dir / layout.data_file, layout.bytes() - 1);
    if (c.record) e2e::write_file(dir / "calvorl.chk", c.record);
    settings().language = 2;
    EXPECT_EXIT(
        {
            dup2(2, 1);  // messages go to the console; the death test reads standard error
            std::ignore = run_low_memory(*c.profile);
        },
        ::testing::ExitedWithCode(1), std::string("Wrong data length of file '") + layout.data_file + "'");
    ASSERT_TRUE(std::filesystem::exists(dir / "calvorl.chk"));
    EXPECT_EQ(e2e::read_file(dir / "calvorl.chk"), c.record ? c.record : "");
}

const char* const kRecord = "file=calvor.txt\r\nth=2\r\nt=7\r\ni=\r\n18446744073709551557\r\n18446744073709551555\r\n"
                            "n=\r\n4294967291\r\n4294967291\r\n";

INSTANTIATE_TEST_SUITE_P(Profiles, ShortTableFile,
                         ::testing::Values(ShortCase{&kStandardLowMemory, nullptr},
                                           ShortCase{&largedata::kLargeDataLowMemory, nullptr},
                                           ShortCase{&kStandardLowMemory, kRecord}),
                         [](const auto& case_info) {
                             return std::string(case_info.param.layout_name()) + (case_info.param.record ? "_with_record" : "");
                         });

}  // namespace
}  // namespace vorpane::standard::test
