// table_job_cut_test.cpp: the table job on powercut_fs. calvorh_f builds prim32h.dat itself when it is
// missing; the power fails at a spread of operations through that build (its last one included), and
// the calculator is started again on what the disk kept. The finished table must equal the one built
// once for all tests, byte for byte, and the run that follows must list its primes exactly.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/powercut/cut_tally.hpp"
#include "tests/e2e/standard/table_run.hpp"
#include "tests/e2e/support/powercut_mount.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kLow = 1000000000000ull, kHigh = kLow + 2000;
constexpr unsigned kCuts = 4;

bool same_bytes(const fs::path& a, const fs::path& b) {
    if (!fs::exists(a) || !fs::exists(b) || fs::file_size(a) != fs::file_size(b)) return false;
    std::ifstream left(a, std::ios::binary), right(b, std::ios::binary);
    std::vector<char> x(1 << 20), y(1 << 20);
    while (left && right) {
        left.read(x.data(), static_cast<std::streamsize>(x.size()));
        right.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (left.gcount() != right.gcount() || !std::equal(x.begin(), x.begin() + left.gcount(), y.begin()))
            return false;
    }
    return true;
}

class TableJobPowerCut : public PowercutFolder, public ::testing::WithParamInterface<unsigned> {
protected:
    void fresh_disk() {
        for (const auto& entry : fs::directory_iterator(disk)) fs::remove_all(entry.path());
        write_file(disk / "c.ini", "language=2\nminimal=" + std::to_string(kLow) +
                                       "\nmaximum=" + std::to_string(kHigh) +
                                       "\nthreads=" + std::to_string(GetParam()) + "\ngroup=64\n");
    }
    std::vector<std::string> argv() const { return {program_path("calvorh_f"), "-f", "c.ini"}; }

    // The table must be the reference one and the run's primes those of the interval, each once.
    std::string check(const std::string& what) {
        const bool table_right = same_bytes(disk / "prim32h.dat", fs::path(VORPANE_TABLE_DATA) / "prim32h.dat");
        EXPECT_TRUE(table_right) << what << ": prim32h.dat differs from the reference table";
        EXPECT_FALSE(fs::exists(disk / "prim32h.chk")) << what;
        int malformed = 0;
        const std::vector<PrimeLine> lines = parse_prime_lines(read_file(disk / "calvor.txt"), &malformed);
        EXPECT_EQ(malformed, 0) << what;
        std::vector<uint64_t> listed;
        for (const PrimeLine& line : lines) listed.push_back(line.prime);
        std::sort(listed.begin(), listed.end());
        const std::vector<uint64_t> want = oracle_primes(kLow, kHigh);
        EXPECT_EQ(listed, want) << what;
        return std::string(table_right ? "table right" : "TABLE WRONG") + ", " + std::to_string(lines.size()) + " of " +
               std::to_string(want.size()) + " primes listed";
    }
};

TEST_P(TableJobPowerCut, RestartFinishesTheSameTable) {
    const unsigned threads = GetParam();
    const std::string name = "calvorh_f table job threads=" + std::to_string(threads);
    fresh_disk();
    uint64_t total = 0;
    {
        PowercutMount mount(disk, work, mnt, PowerCut{}, report_file);
        ASSERT_TRUE(mount.mounted()) << mount.error();
        const RunResult run = run_program(mnt, argv());
        EXPECT_EQ(run.status, 0) << run.output;
        ASSERT_TRUE(mount.unmount());
        total = mount.ops_counted();
    }
    check("uncut");
    ASSERT_GT(total, 0u);
    for (unsigned i = 0; i < kCuts; ++i) {
        // Spread through the build and the run after it, the two thread counts between each other's
        // points, the last one at the run's last operation (a run of fewer ops then ends uncut).
        const uint64_t at = total * (2 * i + threads) / (2 * kCuts);
        const bool some = (i + threads) % 2 == 0;
        const std::string mode = some ? "lose-some" : "lose-all";
        SCOPED_TRACE(name + ", " + mode + " cut at op " + std::to_string(at) + " of " + std::to_string(total));
        CutCounts& counts = cut_tally().of(name, mode);
        ++counts.runs;
        fresh_disk();
        std::string cut_line;
        {
            PowercutMount mount(disk, work, mnt,
                                PowerCut{at, some ? PowerCut::Mode::lose_some : PowerCut::Mode::lose_all, 77u + i},
                                report_file);
            ASSERT_TRUE(mount.mounted()) << mount.error();
            const RunResult run = run_until_killed(mnt, argv(), std::chrono::minutes(5));
            if (run.killed) {
                ASSERT_TRUE(mount.wait_cut(std::chrono::minutes(2))) << mount.report();
            } else {
                EXPECT_EQ(run.status, 0) << run.output;
                EXPECT_TRUE(mount.unmount());
            }
            cut_line = mount.cut_line();
        }
        counts.cuts += !cut_line.empty();
        if (cut_line.empty()) {
            std::printf("%s, %s: no cut at op %llu, the run ended first: %s\n", name.c_str(), mode.c_str(),
                        static_cast<unsigned long long>(at), check("uncut").c_str());
            continue;
        }
        const uint64_t kept = fs::exists(disk / "prim32h.dat") ? fs::file_size(disk / "prim32h.dat") : 0;
        const RunResult restart = run_program(disk, argv());
        EXPECT_EQ(restart.status, 0) << restart.output;
        counts.refused += restart.status != 0;
        const std::string found = check("after the cut");
        const bool went_back = restart.output.find("the job goes on from there") != std::string::npos;
        std::printf("%s, %s: %s; prim32h.dat %llu bytes on disk; restart status %d%s: %s\n", name.c_str(), mode.c_str(),
                    cut_line.c_str(), static_cast<unsigned long long>(kept), restart.status,
                    went_back ? ", went back" : "", found.c_str());
        std::fflush(stdout);
        if (found.find("WRONG") != std::string::npos) ++counts.wrong;
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, TableJobPowerCut, ::testing::Values(1u, 2u),
                         [](const ::testing::TestParamInfo<unsigned>& param) {
                             return "threads" + std::to_string(param.param);
                         });

}  // namespace
}  // namespace vorpane::e2e
