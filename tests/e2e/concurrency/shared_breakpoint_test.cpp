// shared_breakpoint_test.cpp: a job started while another running job holds the break-point file it
// would use (the same calculator twice, calvorh_f and calvorl on "calvorl.chk", two table jobs on
// "prim32h.chk" or "prime32.chk") ends at once with the in-use pair, logged and printed, and status 1,
// touching nothing: the break-point file, the result file and the table file keep their bytes. The
// first job is stopped while it holds the file, so nothing but the second one could change them, and
// then goes on as if nothing had happened.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/standard/table_run.hpp"

namespace vorpane::e2e {
namespace {

struct BusyCase {
    const char* name;
    const char* holder;      // a calculator, or "prime" / "factor" for the table job alone
    const char* second;
    const char* breakpoint;  // the file both would use
    const char* missing_table;  // removed from the folder, so that the table job has work; or nullptr
};

void PrintTo(const BusyCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> command(const std::string& kind) {
    if (kind == "prime" || kind == "factor") return {VORPANE_TABLE_JOB, kind, "-f", "c.ini"};
    return {program_path(kind), "-f", "c.ini"};
}

// Size and modification time: unchanged when nothing wrote to the file.
std::string footprint(const std::filesystem::path& path) {
    struct stat info{};
    if (stat(path.c_str(), &info) != 0) return "missing";
    return std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
}

class BusyBreakPoint : public TableFolder, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(BusyBreakPoint, SecondStartEndsAtOnceAndTouchesNothing) {
    const BusyCase& c = GetParam();
    // Near 2^50 each prime costs about 2^24 divisions: a run keeps the holders busy for a second or more.
    const Config config{(uint64_t{1} << 50) - 3000, (uint64_t{1} << 50) + 1000, 2, 1};
    write_file(dir / "c.ini", "language=0\nminimal=" + std::to_string(config.minimal) + "\nmaximum=" +
                                  std::to_string(config.maximum) + "\nthreads=2\n");
    if (c.missing_table) std::filesystem::remove(dir / c.missing_table);
    const bool table_holder = command(c.holder)[0] == VORPANE_TABLE_JOB;

    Background holder = start_program(dir, command(c.holder), dir / "holder.out");
    ASSERT_TRUE(wait_for_lock(holder.pid, dir / c.breakpoint)) << read_file(holder.output);
    ASSERT_TRUE(stop_program(holder.pid)) << read_file(holder.output);
    const std::string record = read_file(dir / c.breakpoint);
    const std::string results = read_file(dir / "calvor.txt");
    const std::string table = c.missing_table ? footprint(dir / c.missing_table) : "";
    const std::string log = read_file(dir / "Vorpane.log");

    const RunResult second = run_program(dir, command(c.second));
    const std::string english = std::string("Break point file '") + c.breakpoint + "' is in use by another running job";
    const std::string chinese = std::string("断点文件'") + c.breakpoint + "'正被另一个运行中的任务使用";
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_NE(second.output.find("\n" + english + "\n" + chinese + "\n"), std::string::npos) << second.output;
    const std::string log_after = read_file(dir / "Vorpane.log");
    EXPECT_EQ(log_after.substr(0, log.size()), log);
    EXPECT_NE(log_after.find(" == " + english + "\r\n == " + chinese + "\r\n", log.size()), std::string::npos)
        << log_after;
    EXPECT_EQ(second.output.find("( thread"), std::string::npos) << "no worker of the second job ran";
    EXPECT_EQ(read_file(dir / c.breakpoint), record);
    EXPECT_EQ(read_file(dir / "calvor.txt"), results);
    if (c.missing_table) {
        EXPECT_EQ(footprint(dir / c.missing_table), table);
    }

    if (table_holder) {
        // Building the whole table is left to the table tests.
        kill(holder.pid, SIGKILL);
        kill(holder.pid, SIGCONT);
        wait_program(holder);
        return;
    }
    // The first run goes on and completes its interval as if alone.
    kill(holder.pid, SIGCONT);
    const RunResult first = wait_program(holder);
    ASSERT_EQ(first.status, 0) << first.output.substr(0, 2000);
    int bad_headers = 0;
    const std::vector<RunHeader> headers = parse_run_headers(read_file(dir / "calvor.txt"), &bad_headers);
    EXPECT_EQ(bad_headers, 0);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].program, std::string(c.holder) + ".exe");
    expect_exact_run(config, prime_lines(), true);
    EXPECT_FALSE(std::filesystem::exists(dir / c.breakpoint));
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, BusyBreakPoint,
    ::testing::Values(BusyCase{"calvorl_twice", "calvorl", "calvorl", "calvorl.chk", nullptr},
                      BusyCase{"calvorh_f_then_calvorl", "calvorh_f", "calvorl", "calvorl.chk", nullptr},
                      BusyCase{"calvorl_then_calvorh_f", "calvorl", "calvorh_f", "calvorl.chk", nullptr},
                      BusyCase{"calvor_twice", "calvor", "calvor", "calvor.chk", nullptr},
                      BusyCase{"factor_table_job_twice", "factor", "factor", "prim32h.chk", "prim32h.dat"},
                      BusyCase{"factor_table_job_then_calvorh", "factor", "calvorh", "prim32h.chk", "prim32h.dat"},
                      BusyCase{"prime_table_job_then_calvor_f", "prime", "calvor_f", "prime32.chk", "prime32.dat"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace vorpane::e2e
