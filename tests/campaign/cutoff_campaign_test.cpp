// cutoff_campaign_test.cpp: the cut-off fault campaign. Every calculator, in single and group mode with
// 1, 2 and 4 threads, is killed with SIGKILL at random moments (in start-up and table load, in the
// work, or at a random record write or other write) and started again until its run completes. Then the
// result file must list every prime of the interval (coreutils factor) exactly once over all the runs,
// hold only whole run headers and prime lines in their exact formats, show elapsed times that never go
// backwards, and the break-point file must be gone. One seed drives every cut; it is printed with a summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/standard/table_run.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Positions lose a digit where they cross a power of ten, so records get shorter there: every
// interval straddles one.
constexpr uint64_t kTen15 = 1000000000000000ull;
constexpr uint64_t kTen17 = 100000000000000000ull;

// Seconds of cut runs for the whole campaign unless VORPANE_CAMPAIGN_SECONDS says otherwise; with the
// final uncut runs and the table loads the campaign stays within about four minutes on two cores.
constexpr double kDefaultSeconds = 150;
// However large the budget, a case is cut at most this often before it is left to complete.
constexpr unsigned kMaxCutsPerCase = 12;

struct Case {
    std::size_t index;  // into kCases: the case's own random stream does not depend on the filter
    const char* program;
    unsigned group;
    unsigned threads;
};

struct Span {
    uint64_t around;  // the interval is [around - half, around + half]
    uint64_t half;
    double seconds;   // the work of an uncut run with two threads, after start-up and table load
};

// Measured with two threads on a busy 2-core machine: a few seconds of work each. Near 10^17 a prime
// needs the table up to 3.2 x 10^8; calvorl divides by every odd number up to the square root, so it
// works near 10^15. In group mode each thread still gathers several groups of 64 with four threads,
// so a cut run leaves outputs behind.
Span span_of(const std::string& program, unsigned group) {
    const bool single = group <= 1;
    if (program == "calvor") return single ? Span{kTen17, 4000, 2.2} : Span{kTen17, 10000, 2.1};
    if (program == "calvorh") return single ? Span{kTen17, 2000, 2.4} : Span{kTen17, 6000, 2.7};
    if (program == "calvor_f") return single ? Span{kTen17, 1200, 2} : Span{kTen17, 10000, 2.8};
    if (program == "calvorh_f") return single ? Span{kTen17, 1200, 3} : Span{kTen17, 6000, 2.9};
    return single ? Span{kTen15, 8000, 1.8} : Span{kTen15, 16000, 1.7};
}

std::vector<Case> all_cases() {
    std::vector<Case> cases;
    for (const char* program : {"calvor", "calvor_f", "calvorh", "calvorh_f", "calvorl"}) {
        for (const unsigned group : {1u, 64u}) {
            for (const unsigned threads : {1u, 2u, 4u}) cases.push_back({cases.size(), program, group, threads});
        }
    }
    return cases;
}
const std::vector<Case> kCases = all_cases();

struct Tally {
    unsigned started = 0;    // processes started
    unsigned cut = 0;        // killed while their run had work left
    unsigned call_cuts = 0;  // of them, killed at a chosen system call rather than at a time
    unsigned resumed = 0;    // started on a break-point record
    std::size_t primes = 0;  // primes of the oracle compared
    std::size_t lines = 0;   // prime lines read
};
Tally g_total;
uint64_t g_seed = 0;
double g_budget = kDefaultSeconds;

struct Listed {
    uint64_t prime;
    uint32_t elapsed_ms;
    unsigned thread;
    unsigned run;  // 1 for the lines after the first run header, and so on
};

std::string shown(const std::string& line) {
    std::string out;
    for (const char c : line) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Reads every line of the result file in its exact format: an empty line followed by a run header of
// this case, or a prime line; each ends with CR LF, the last one included.
std::vector<Listed> read_strictly(const std::string& text, const Case& c) {
    static const std::regex header(
        R"(([a-z_]+\.exe) \(group=(\d+), threads=(\d+)\) >>> (Mon|Tue|Wed|Thu|Fri|Sat|Sun) )"
        R"((Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d\d \d\d:\d\d:\d\d \d{4})");
    static const std::regex prime_line(R"((\d{1,20}) ,  (\d{1,10}) ms   \( thread (\d) ,  \+(\d{1,10}) ms \))");
    std::vector<Listed> listed;
    unsigned runs = 0;
    unsigned number = 0;
    bool header_due = false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        ++number;
        if (end == std::string::npos) {
            ADD_FAILURE() << "line " << number << " is torn: it ends without CR LF: " << shown(text.substr(at));
            break;
        }
        const std::string line = text.substr(at, end - at);
        at = end + 2;
        std::smatch m;
        if (header_due) {
            header_due = false;
            if (!std::regex_match(line, m, header)) {
                ADD_FAILURE() << "line " << number << " should be a run header: " << shown(line);
                continue;
            }
            EXPECT_EQ(m[1].str(), std::string(c.program) + ".exe") << "line " << number;
            EXPECT_EQ(m[2].str(), std::to_string(c.group)) << "line " << number;
            EXPECT_EQ(m[3].str(), std::to_string(c.threads)) << "line " << number;
            ++runs;
        } else if (line.empty()) {
            header_due = true;
        } else if (runs > 0 && std::regex_match(line, m, prime_line)) {
            const uint64_t elapsed = std::stoull(m[2].str());
            EXPECT_LE(elapsed, 0xFFFFFFFFull) << "line " << number;
            listed.push_back({std::stoull(m[1].str()), static_cast<uint32_t>(elapsed),
                              static_cast<unsigned>(std::stoul(m[3].str())), runs});
        } else {
            ADD_FAILURE() << "line " << number << " is neither a run header nor a prime line: " << shown(line);
        }
    }
    EXPECT_FALSE(header_due) << "the file ends with an empty line instead of a run header";
    return listed;
}

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

class CutOffCampaign : public TableFolder, public ::testing::WithParamInterface<Case> {};

TEST_P(CutOffCampaign, ResumedRunsListEveryPrimeInWholeLines) {
    const Case c = GetParam();
    const Span span = span_of(c.program, c.group);
    const Config config{span.around - span.half, span.around + span.half, c.threads, c.group};
    configure(config);
    const fs::path record = dir / (c.program == std::string("calvor") || c.program == std::string("calvorh")
                                       ? std::string(c.program) + ".chk"
                                       : std::string("calvorl.chk"));
    const std::vector<uint64_t> want = oracle_primes(config.minimal, config.maximum);  // from coreutils factor
    ASSERT_FALSE(want.empty());
    std::seed_seq stream{static_cast<uint32_t>(g_seed), static_cast<uint32_t>(g_seed >> 32),
                         static_cast<uint32_t>(c.index)};
    std::mt19937_64 random(stream);
    // One thread takes about twice as long; four share the same two cores as two.
    const double work_seconds = span.seconds * (c.threads == 1 ? 1.7 : 1.0);
    // Most cuts fall into the work, up to a little over half of it, so that most cut runs leave work
    // for the next one; the others fall into start-up and table load, counted from the start.
    std::uniform_int_distribution<int> in_work(0, static_cast<int>(work_seconds * 600));
    std::uniform_int_distribution<int> in_start(0, 1000);
    const auto allowance = std::chrono::duration<double>(g_budget / static_cast<double>(kCases.size()));
    const std::vector<std::string> argv{program_path(c.program), "-f", "c.ini"};
    const std::string finished = "Calculating 64bit primes OK (range " + std::to_string(config.minimal);
    // Printed once the table is loaded and the record read, just before the run header is written.
    const std::string announced = "Calculating 64bit primes (";
    // The machine may be faster or slower than measured, and groups of four threads come out later:
    // the moments grow while cuts in the work leave no output, and shrink when a run completes
    // before its first cut.
    double scale = 1;
    bool work_cut = false;
    bool call_cut = false;
    const auto cut_run = [&] {
        const auto at = [&](std::uniform_int_distribution<int>& d) {
            return std::chrono::milliseconds(static_cast<int>(d(random) * scale));
        };
        const auto kind = random() % 10;
        call_cut = kind >= 7 && syscall_cuts_available();
        work_cut = kind >= 2 && !call_cut;
        // A third of the cuts fall at a random record write or a random write (of prime lines, console
        // and log): the moments between two steps of one output that a timed kill almost never hits.
        if (call_cut) {
            // Spread over what is left of the run: a worker thread writes its record twice per output
            // (one pwrite64 each), and its prime lines to the file and the console.
            const std::vector<uint64_t> listed = distinct_primes(parse_prime_lines(read_file(dir / "calvor.txt")));
            const uint64_t per_thread = (want.size() - std::min(want.size(), listed.size())) / c.threads + 1;
            const uint64_t outputs = c.group > 1 ? per_thread / 20 + 1 : per_thread;
            const bool cut_record = random() % 2 == 0;
            const uint64_t calls = cut_record ? 2 * outputs : 3 * outputs + per_thread;
            return run_until_syscall(dir, argv, cut_record ? "pwrite64" : "write",
                                     static_cast<unsigned>(1 + random() % calls));
        }
        if (!work_cut) return run_until_killed(dir, argv, at(in_start));
        return run_until_killed_after(dir, argv, announced, at(in_work));
    };
    const auto prime_lines_now = [&] { return count_of(read_file(dir / "calvor.txt"), " ms   ( thread "); };

    Tally tally;
    const auto begin = Clock::now();
    for (bool completed = false; !completed;) {
        // Cut while the case has time left, and in any case until two runs have started on a record,
        // so that every case resumes at least once from a cut run.
        const bool cut = tally.cut < kMaxCutsPerCase &&
                         (tally.cut == 0 || tally.resumed < 2 || Clock::now() - begin < allowance);
        ++tally.started;
        // Fewer than four bytes is read as no record: a fresh start.
        if (fs::exists(record) && fs::file_size(record) > 3) ++tally.resumed;
        const std::size_t finished_before = count_of(read_file(dir / "Vorpane.log"), finished);
        const std::size_t lines_before = prime_lines_now();
        const RunResult result = cut ? cut_run() : run_program(dir, argv);
        if (!result.killed) {
            ASSERT_EQ(result.status, 0) << "run " << tally.started << ":\n" << result.output;
            completed = true;
        } else if (!fs::exists(record) && count_of(read_file(dir / "Vorpane.log"), finished) > finished_before) {
            // Killed while the process ended after its final message: the run was complete, and starting
            // again would begin a new one.
            completed = true;
        } else {
            ASSERT_TRUE(cut) << "an uncut run was killed:\n" << result.output;
            ++tally.cut;
            if (call_cut) ++tally.call_cuts;
            if (work_cut && prime_lines_now() == lines_before) scale = std::min(scale * 1.5, 4.0);
        }
        if (completed && tally.cut == 0 && scale > 0.1) {
            // Nothing was cut: start afresh with earlier cuts.
            scale /= 2;
            completed = false;
            for (const char* name : {"calvor.txt", "Vorpane.log"}) fs::remove(dir / name);
            fs::remove(record);
        }
    }

    EXPECT_FALSE(fs::exists(record)) << "the break-point file outlives the completed run";
    const std::vector<Listed> listed = read_strictly(read_file(dir / "calvor.txt"), c);
    std::set<uint64_t> distinct;
    std::map<uint64_t, unsigned> run_of;  // where each prime was listed first
    // Thread k examines top - 2k, top - 2k - 2T, ...: the class of an odd prime names its thread.
    const uint64_t top = config.maximum % 2 == 1 ? config.maximum : config.maximum - 1;
    uint32_t latest = 0;
    for (const Listed& line : listed) {
        distinct.insert(line.prime);
        EXPECT_GE(line.elapsed_ms, latest) << line.prime << " in run " << line.run << ": time went backwards";
        latest = std::max(latest, line.elapsed_ms);
        if (line.prime % 2 == 1 && line.prime <= top) {
            EXPECT_EQ(line.thread, (top - line.prime) / 2 % c.threads + 1) << line.prime;
        }
        // A resumed run passes over the primes its cut-off predecessor listed after its last record:
        // each prime is listed once over all runs of the job.
        const auto [seen, fresh] = run_of.emplace(line.prime, line.run);
        EXPECT_TRUE(fresh) << line.prime << " listed in run " << seen->second << " and again in run " << line.run;
    }
    EXPECT_EQ(std::vector<uint64_t>(distinct.begin(), distinct.end()), want)
        << "primes of [" << config.minimal << ", " << config.maximum << "] after " << tally.cut << " cut-offs";
    tally.primes = want.size();
    tally.lines = listed.size();
    std::cout << c.program << " group=" << c.group << " threads=" << c.threads << ": " << tally.started
              << " runs, " << tally.cut << " cut off (" << tally.call_cuts << " at a system call), " << tally.resumed
              << " resumed, " << listed.size() << " prime lines, " << want.size() << " primes\n";
    g_total.started += tally.started;
    g_total.cut += tally.cut;
    g_total.call_cuts += tally.call_cuts;
    g_total.resumed += tally.resumed;
    g_total.primes += tally.primes;
    g_total.lines += tally.lines;
}

INSTANTIATE_TEST_SUITE_P(Calculators, CutOffCampaign, ::testing::ValuesIn(kCases), [](const auto& case_info) {
    const Case& c = case_info.param;
    return std::string(c.program) + "_group" + std::to_string(c.group) + "_threads" + std::to_string(c.threads);
});

}  // namespace
}  // namespace vorpane::e2e

int main(int argc, char** argv) {
    using namespace vorpane::e2e;
    ::testing::InitGoogleTest(&argc, argv);
    g_seed = campaign_seed();
    g_budget = campaign_seconds(kDefaultSeconds);
    std::cout << "campaign seed " << g_seed << " (VORPANE_CAMPAIGN_SEED=" << g_seed << " repeats it), " << g_budget
              << " s of cut runs (VORPANE_CAMPAIGN_SECONDS)\n";
    if (!syscall_cuts_available()) std::cout << "strace cannot trace programs here: every cut is a timed one\n";
    const auto begin = Clock::now();
    const int status = RUN_ALL_TESTS();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - begin).count();
    std::cout << "campaign summary: seed " << g_seed << ", " << g_total.started << " runs started, " << g_total.cut
              << " cut off (" << g_total.call_cuts << " at a system call), " << g_total.resumed << " resumed, " << g_total.primes << " primes checked ("
              << g_total.lines << " prime lines), " << seconds << " s\n";
    return status;
}
