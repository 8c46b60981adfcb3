// windows_table_test.cpp: the Windows table users under Wine. Each reads the table files the Linux
// table job built once for this build tree (the table_files fixture checks them against outside
// oracles) and lists the primes coreutils factor lists; and the Windows table job, started by calvor's
// first run in an empty folder, writes the very bytes of the Linux table file and its digest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/support/e2e_support.hpp"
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

class WindowsTableUser : public WineFolder, public ::testing::WithParamInterface<const char*> {};

TEST_P(WindowsTableUser, ListsWhatFactorListsWithTheLinuxTables) {
    const std::string program = GetParam();
    for (const char* name : {"prime32.dat", "prim32h.dat", "prime32.dat.digest", "prim32h.dat.digest"}) {
        const fs::path data = fs::path(VORPANE_TABLE_DATA) / name;
        ASSERT_TRUE(fs::exists(data)) << data;
        fs::create_symlink(data, dir / name);
    }
    // Just below 2^64, where every divisor of the table is tried on each prime.
    const uint64_t high = 18446744073709551615ull;
    const uint64_t low = high - 300;
    write_file(dir / "c.ini", wine_config(low, high, 2, 1));
    const RunResult run = run_program(dir, windows_command(program));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string results = read_file(dir / "calvor.txt");
    EXPECT_EQ(distinct_primes(parse_prime_lines(results)), oracle_primes(low, high));  // want: coreutils factor
    EXPECT_TRUE(only_crlf_line_ends(results));
    EXPECT_TRUE(only_crlf_line_ends(read_file(dir / "Vorpane.log")));
    for (const char* left : {"calvor.chk", "calvorh.chk", "calvorl.chk"}) EXPECT_FALSE(fs::exists(dir / left)) << left;
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowsTableUser, ::testing::Values("calvor", "calvor_f", "calvorh", "calvorh_f"),
                         [](const auto& case_info) { return std::string(case_info.param); });

TEST_F(WineFolder, TheTableJobWritesTheLinuxTableBytes) {
    // Nothing to list (1 is no candidate): the run is the table job that calvor's first start runs.
    write_file(dir / "c.ini", wine_config(1, 1, 2, 1));
    const RunResult run = run_program(dir, windows_command("calvor"), std::chrono::minutes(30));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(fs::exists(dir / "prime32.chk"));
    const fs::path linux_data = VORPANE_TABLE_DATA;
    EXPECT_TRUE(same_bytes(dir / "prime32.dat", linux_data / "prime32.dat"));
    EXPECT_TRUE(same_bytes(dir / "prime32.dat.digest", linux_data / "prime32.dat.digest"));
}

}  // namespace
}  // namespace vorpane::e2e
