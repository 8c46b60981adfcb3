// windows_table_test.cpp: the Windows table users under Wine. Each reads the table files the Linux
// table job built once for this build tree (the table_files fixture checks them against outside
// oracles) and lists the primes coreutils factor lists, as the Linux program lists them; the Windows
// table job, started by a first run in an empty folder, writes the very bytes of the Linux table files
// and their digests; a damaged table is named.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/support/e2e_support.hpp"
#include "tests/e2e/support/table_edit.hpp"
#include "tests/e2e/windows/wine_run.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

// Whether two files hold the same bytes, read a megabyte at a time.
bool same_bytes(const fs::path& a, const fs::path& b) {
    std::ifstream in_a(a, std::ios::binary);
    std::ifstream in_b(b, std::ios::binary);
    if (!in_a || !in_b || fs::file_size(a) != fs::file_size(b)) return false;
    std::vector<char> block_a(1 << 20);
    std::vector<char> block_b(1 << 20);
    while (in_a && in_b) {
        in_a.read(block_a.data(), static_cast<std::streamsize>(block_a.size()));
        in_b.read(block_b.data(), static_cast<std::streamsize>(block_b.size()));
        if (in_a.gcount() != in_b.gcount() ||
            !std::equal(block_a.begin(), block_a.begin() + in_a.gcount(), block_b.begin())) {
            return false;
        }
    }
    return true;
}

struct TableUserCase {
    const char* program;
    unsigned group;
};

void PrintTo(const TableUserCase& c, std::ostream* out) {
    *out << c.program << " group " << c.group;
}

class WindowsTableUser : public WineFolder, public ::testing::WithParamInterface<TableUserCase> {};

// The default interval (the 4096 numbers below 2^64, where every divisor of the table is tried on each
// prime), by the Windows program and by the Linux one of this build, on the same table files.
TEST_P(WindowsTableUser, ListsTheDefaultIntervalAsFactorAndTheLinuxBuildDo) {
    const TableUserCase& c = GetParam();
    const uint64_t high = 18446744073709551615ull;
    const uint64_t low = high - 4095;
    const fs::path linux_dir = dir / "linux";
    fs::create_directories(linux_dir);
    for (const fs::path& folder : {dir, linux_dir}) {
        for (const char* name : {"prime32.dat", "prim32h.dat", "prime32.dat.digest", "prim32h.dat.digest"}) {
            const fs::path data = fs::path(VORPANE_TABLE_DATA) / name;
            ASSERT_TRUE(fs::exists(data)) << data;
            fs::create_symlink(data, folder / name);
        }
        write_file(folder / "c.ini", wine_config(low, high, 2, c.group));
    }
    const RunResult run = run_program(dir, windows_command(c.program));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string results = read_file(dir / "calvor.txt");
    const ResultContent windows(results);
    EXPECT_EQ(windows.malformed, 0) << results;
    EXPECT_EQ(distinct_primes(parse_prime_lines(results)), oracle_primes(low, high));  // want: coreutils factor
    EXPECT_TRUE(only_crlf_line_ends(results));
    EXPECT_TRUE(only_crlf_line_ends(read_file(dir / "Vorpane.log")));
    for (const char* left : {"calvor.chk", "calvorh.chk", "calvorl.chk"}) EXPECT_FALSE(fs::exists(dir / left)) << left;

    const RunResult linux_run = run_program(linux_dir, {program_path(c.program), "-f", "c.ini"});
    ASSERT_EQ(linux_run.status, 0) << linux_run.output;
    const ResultContent linux_results(read_file(linux_dir / "calvor.txt"));
    EXPECT_EQ(windows.headers, linux_results.headers);
    EXPECT_EQ(windows.primes, linux_results.primes);
    EXPECT_EQ(windows.line_ends, linux_results.line_ends);
}

// Group mode keeps the runs short under Wine; single mode once for each table's worker.
INSTANTIATE_TEST_SUITE_P(Programs, WindowsTableUser,
                         ::testing::Values(TableUserCase{"calvor", 1}, TableUserCase{"calvor", 256},
                                           TableUserCase{"calvor_f", 256}, TableUserCase{"calvorh", 256},
                                           TableUserCase{"calvorh_f", 256}, TableUserCase{"calvorl", 256}),
                         [](const auto& case_info) {
                             return std::string(case_info.param.program) + "_group_" +
                                    std::to_string(case_info.param.group);
                         });

class WindowsTableJob : public WineFolder, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(WindowsTableJob, WritesTheLinuxTableBytes) {
    const auto [program, table] = GetParam();
    // Nothing to list (1 is no candidate): the run is the table job that the first start runs.
    write_file(dir / "c.ini", wine_config(1, 1, 2, 1));
    const RunResult run = run_program(dir, windows_command(program), std::chrono::minutes(30));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string name = table;
    EXPECT_FALSE(fs::exists(dir / (name.substr(0, name.size() - 4) + ".chk")));
    const fs::path linux_data = VORPANE_TABLE_DATA;
    EXPECT_TRUE(same_bytes(dir / name, linux_data / name));
    EXPECT_TRUE(same_bytes(dir / (name + ".digest"), linux_data / (name + ".digest")));
}

// prime32.dat walks its survivors through the small primes, prim32h.dat only the prefilter: both
// table checks, each in the variant the CPU chose.
INSTANTIATE_TEST_SUITE_P(Tables, WindowsTableJob,
                         ::testing::Values(std::make_pair("calvor", "prime32.dat"),
                                           std::make_pair("calvorh", "prim32h.dat")),
                         [](const auto& case_info) { return std::string(case_info.param.first); });

// The check of every verdict on the Windows programs: a table whose divisor 1000003 became 1000001
// before its digest was taken (still odd and in order, so it passes the entry check and the digest)
// lets 1000036000099 = 1000003 x 1000033 through trial division; the file on the disk lacks the
// divisor too, so the run ends naming the table, lists no composite and keeps its break point.
TEST_F(WineFolder, ADamagedTableIsNamedAndItsCompositeNeverListed) {
    constexpr uint64_t kTarget = 1000036000099ull;  // 1000003 x 1000033 (coreutils factor)
    constexpr uint32_t kFactor = 1000003;
    const fs::path table = dir / "prime32.dat";
    fs::copy_file(fs::path(VORPANE_TABLE_DATA) / "prime32.dat", table);
    std::fstream file(table, std::ios::binary | std::ios::in | std::ios::out);
    uint64_t low = 0, high = fs::file_size(table) / 4;
    const auto entry = [&file](uint64_t index) {
        uint32_t value = 0;
        file.seekg(static_cast<std::streamoff>(index * 4));
        file.read(reinterpret_cast<char*>(&value), 4);
        return value;
    };
    while (low < high) {
        const uint64_t middle = (low + high) / 2;
        if (entry(middle) < kFactor)
            low = middle + 1;
        else
            high = middle;
    }
    ASSERT_EQ(entry(low), kFactor);
    const uint32_t damaged = kFactor - 2;  // 101 x 9901
    file.seekp(static_cast<std::streamoff>(low * 4));
    file.write(reinterpret_cast<const char*>(&damaged), 4);
    file.close();
    write_file(dir / "prime32.dat.digest", table_digest_line(table, "prime32.dat"));
    write_file(dir / "c.ini", wine_config(kTarget - 60, kTarget + 60, 2, 1));
    for (const char* program : {"calvor", "calvor_f"}) {
        SCOPED_TRACE(program);
        fs::remove(dir / "Vorpane.log");
        const RunResult run = run_program(dir, windows_command(program));
        EXPECT_EQ(run.status, 1) << run.output;
        const char* const named =
            "Table file 'prime32.dat' is damaged: 1000036000099 = 1000003 \xA1\xC1 1000033, but the table gave no "
            "divisor. Delete 'prime32.dat' and start again to rebuild it.";  // the times sign in GBK
        EXPECT_NE(run.output.find(named), std::string::npos) << run.output;
        EXPECT_NE(read_file(dir / "Vorpane.log").find(named), std::string::npos);
        const std::vector<uint64_t> listed = distinct_primes(parse_prime_lines(read_file(dir / "calvor.txt")));
        EXPECT_EQ(std::find(listed.begin(), listed.end(), kTarget), listed.end());
        EXPECT_TRUE(fs::exists(dir / (std::string(program) == "calvor" ? "calvor.chk" : "calvorl.chk")));
    }
}

}  // namespace
}  // namespace vorpane::e2e
