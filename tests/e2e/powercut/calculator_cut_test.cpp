// calculator_cut_test.cpp: every calculator run on powercut_fs, the power failing at a spread of
// operations through its run (its very last one included), under both loss models; then started
// again on what the disk kept, with the same settings. The finished result file must list every prime
// of the interval (coreutils factor) once, and nothing else; no restart may be refused. Each cut prints
// what it cut and what it found, and the suite ends with the counts per calculator and mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/powercut/cut_tally.hpp"
#include "tests/e2e/standard/table_run.hpp"
#include "tests/e2e/support/powercut_mount.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

// Near 10^12 a prime needs divisors up to 10^6 only: the runs are short and output often, so a cut
// falls among hundreds of records and appends.
constexpr uint64_t kLow = 1000000000000ull, kHigh = kLow + 6000;
// Cuts per case: one in start-up, then evenly to the run's last operation.
constexpr unsigned kCuts = 10;

struct CutCase {
    const char* program;
    unsigned threads;
    unsigned group;
};

void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.program << " threads=" << c.threads << " group=" << c.group;
}

std::vector<CutCase> all_cases() {
    std::vector<CutCase> cases;
    for (const char* program : {"calvor", "calvor_f", "calvorh", "calvorh_f", "calvorl"}) {
        for (const unsigned group : {1u, 64u}) {
            for (const unsigned threads : {1u, 2u}) cases.push_back({program, threads, group});
        }
    }
    return cases;
}

// The lines of `text` that are neither prime lines, run headers nor empty, escaped, for a failure message.
std::string malformed_lines(const std::string& text) {
    std::string shown;
    size_t at = 0;
    for (unsigned found = 0; at < text.size() && found < 4;) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
        at = end == std::string::npos ? text.size() : end + 1;
        int bad = 0;
        parse_prime_lines(line, &bad);
        if (bad == 0) continue;
        ++found;
        shown += "\n  at byte " + std::to_string(at - line.size()) + ": \"";
        for (const char c : line) {
            if (c == '\r') shown += "\\r";
            else if (c == '\n') shown += "\\n";
            else if (c == '\0') shown += "\\0";
            else shown += c;
        }
        shown += "\"";
    }
    return shown;
}

class CalculatorPowerCut : public PowercutFolder, public ::testing::WithParamInterface<CutCase> {
protected:
    void SetUp() override {
        PowercutFolder::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const CutCase& c = GetParam();
        config_ = "language=2\nminimal=" + std::to_string(kLow) + "\nmaximum=" + std::to_string(kHigh) +
                  "\nthreads=" + std::to_string(c.threads) + "\ngroup=" + std::to_string(c.group) + "\n";
        oracle_ = oracle_primes(kLow, kHigh);
    }

    // The disk as a fresh job finds it: its settings (durable before the mount) and links to the
    // tables, which the calculators read past the simulated file system.
    void fresh_disk() {
        for (const auto& entry : fs::directory_iterator(disk)) fs::remove_all(entry.path());
        write_file(disk / "c.ini", config_);
        for (const char* table : {"prime32.dat", "prim32h.dat"}) {
            fs::create_symlink(fs::path(VORPANE_TABLE_DATA) / table, disk / table);
        }
    }

    std::vector<std::string> argv() const { return {program_path(GetParam().program), "-f", "c.ini"}; }

    // The ops of a whole run with nothing cut; its result is held to the oracle like any other.
    uint64_t count_ops() {
        fresh_disk();
        PowercutMount mount(disk, work, mnt, PowerCut{}, report_file);
        EXPECT_TRUE(mount.mounted()) << mount.error();
        const RunResult run = run_program(mnt, argv());
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(mount.unmount());
        check_result("uncut", run.output);
        return mount.ops_counted();
    }

    // Holds the finished result file to the oracle; returns the line that sums up the findings.
    std::string check_result(const std::string& what, const std::string& output) {
        // A restart blanks with spaces the lines a cut left holding zeros between whole ones: they stay
        // as lines of spaces, and everything else must be whole lines.
        const std::string text = read_file(disk / "calvor.txt");
        std::string kept;
        unsigned blanked = 0;
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find('\n', at);
            const size_t next = end == std::string::npos ? text.size() : end + 1;
            const std::string line = text.substr(at, next - at);
            const size_t content = line.find_first_not_of(' ');
            if (content != std::string::npos && content > 0 && line.substr(content) == "\r\n") {
                ++blanked;
            } else {
                kept += line;
            }
            at = next;
        }
        int malformed = 0;
        const std::vector<PrimeLine> lines = parse_prime_lines(kept, &malformed);
        std::map<uint64_t, unsigned> times;
        for (const PrimeLine& line : lines) ++times[line.prime];
        const std::set<uint64_t> want(oracle_.begin(), oracle_.end());
        unsigned lost = 0, repeated = 0, wrong = 0;
        for (const uint64_t p : want) lost += times.count(p) == 0;
        for (const auto& [p, n] : times) {
            repeated += n - 1;
            wrong += want.count(p) == 0;
        }
        EXPECT_EQ(malformed, 0) << what << ": " << malformed_lines(kept);
        EXPECT_EQ(lost, 0u) << what << ": primes lost";
        EXPECT_EQ(repeated, 0u) << what << ": primes listed twice";
        EXPECT_EQ(wrong, 0u) << what << ": numbers listed that are not primes of the interval";
        EXPECT_FALSE(fs::exists(disk / break_point_of(GetParam().program))) << what;
        if (counts_ != nullptr) {
            counts_->lost += lost;
            counts_->repeated += repeated;
            counts_->wrong += wrong;
        }
        std::string notes;
        for (const char* note : {"is damaged", "is ahead of", "were blanked or removed", "they are not listed again"}) {
            if (output.find(note) != std::string::npos)
                notes += std::string(notes.empty() ? "" : "; ") + "\"" + note + "\"";
        }
        return std::to_string(lines.size()) + " lines, " + std::to_string(blanked) + " blanked, " +
               std::to_string(lost) + " lost, " + std::to_string(repeated) + " repeated, " + std::to_string(wrong) +
               " wrong" + (notes.empty() ? "" : ", restart said " + notes);
    }

    std::string config_;
    std::vector<uint64_t> oracle_;
    CutCounts* counts_ = nullptr;  // of the cut being checked
};

TEST_P(CalculatorPowerCut, RestartAfterAnyCutListsEveryPrimeOnce) {
    const CutCase& c = GetParam();
    const uint64_t total = count_ops();
    ASSERT_GT(total, 0u);
    const std::string name =
        std::string(c.program) + " threads=" + std::to_string(c.threads) + " group=" + std::to_string(c.group);
    for (unsigned i = 0; i < kCuts; ++i) {
        const uint64_t at = i == 0 ? std::max<uint64_t>(1, total / 50) : total * i / (kCuts - 1);
        const bool some = (i + c.threads + c.group) % 2 == 1;
        const PowerCut cut{at, some ? PowerCut::Mode::lose_some : PowerCut::Mode::lose_all,
                           1000u * i + c.threads + c.group};
        const std::string mode = some ? "lose-some" : "lose-all";
        SCOPED_TRACE(name + ", " + mode + " cut at op " + std::to_string(at) + " of " + std::to_string(total));
        counts_ = &cut_tally().of(name, mode);
        ++counts_->runs;
        fresh_disk();
        std::string cut_line;
        {
            PowercutMount mount(disk, work, mnt, cut, report_file);
            ASSERT_TRUE(mount.mounted()) << mount.error();
            const RunResult run = run_until_killed(mnt, argv(), std::chrono::minutes(5));
            // A run of fewer ops than counted ends before the cut: the unmount then keeps everything.
            if (run.killed) {
                ASSERT_TRUE(mount.wait_cut()) << mount.report();
            } else {
                EXPECT_EQ(run.status, 0) << run.output;
                EXPECT_TRUE(mount.unmount());
            }
            cut_line = mount.cut_line();
        }
        counts_->cuts += !cut_line.empty();
        const std::string cut_text = cut_line.empty() ? "no cut at op " + std::to_string(at) : cut_line;
        // Lines are written only once the break-point file is on the disk, and it goes only when the job
        // is done: lines without it are a finished job, which its log must say and a start would redo.
        const bool has_lines =
            fs::exists(disk / "calvor.txt") && !parse_prime_lines(read_file(disk / "calvor.txt")).empty();
        if (has_lines && !fs::exists(disk / break_point_of(c.program))) {
            const std::string log = fs::exists(disk / "Vorpane.log") ? read_file(disk / "Vorpane.log") : "";
            EXPECT_NE(log.find(" == Calculating 64bit primes OK"), std::string::npos) << log;
            const std::string found = check_result("finished before the cut", "");
            std::printf("%s, %s: %s; the job had finished: %s\n", name.c_str(), mode.c_str(), cut_text.c_str(),
                        found.c_str());
            continue;
        }
        const RunResult restart = run_program(disk, argv());
        EXPECT_EQ(restart.status, 0) << restart.output;
        counts_->refused += restart.status != 0;
        const std::string found = check_result("after the cut", restart.output);
        std::printf("%s, %s: %s; restart status %d: %s\n", name.c_str(), mode.c_str(), cut_text.c_str(), restart.status,
                    found.c_str());
        std::fflush(stdout);
    }
}

INSTANTIATE_TEST_SUITE_P(Calculators, CalculatorPowerCut, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<CutCase>& param) {
                             return std::string(param.param.program) + "_threads" +
                                    std::to_string(param.param.threads) + "_group" + std::to_string(param.param.group);
                         });

}  // namespace
}  // namespace vorpane::e2e
