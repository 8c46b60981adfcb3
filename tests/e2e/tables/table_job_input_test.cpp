// table_job_input_test.cpp: what the table job does with the data and break-point files it finds:
// each case with its message pair, whether the pair reached the log, and how the process ended. A job
// that goes on to run is cut off after its first write, which is enough to see it started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/support/e2e_support.hpp"

namespace fs = std::filesystem;
using vorpane::e2e::read_file;
using vorpane::e2e::write_file;

namespace {

// The byte sizes of the two complete files at 4 bytes per entry: 203273679 * 4 = 813094716 for the
// prime table and 430893184 * 4 = 1723572736 for the factor file. kLast is the top of the range
// both files cover, so it is the last entry of a complete file.
constexpr uint64_t kPrimeBytes = 813094716;
constexpr uint64_t kFactorBytes = 1723572736;
constexpr uint32_t kLast = 4294967291u;

// completes: status 0; runs, goes_back: cut off after the first write (a fresh job, or one gone back to
// what its data proves); fails: status 1.
enum class End { completes, runs, goes_back, fails };

// One row is one run of the job: make_data lays out the data file, the break-point text goes into
// the .chk file, then want is looked for on the console and in the log, and end picks the checks
// on how the process ended.
struct Case {
    const char* name;
    const char* variant;
    int64_t data_length;            // -1: no data file; -2: a folder in its place
    uint32_t last_entry;            // stored in the data file's last 4 bytes
    std::vector<uint32_t> entries;  // or these entries as the whole data file
    const char* breakpoint;         // nullptr: no break-point file; "<dir>": a folder in its place
    const char* want;               // English text expected on the console
    bool logged;
    End end;
};

// The cases are tried in this order: a folder (-2) wins over everything, then explicit entries
// written as the whole file, then no file for any other negative length. Otherwise a zero-filled
// file of data_length bytes gets last_entry in its final 4 bytes, as in "short data": 100 bytes
// with 7 at offset 96.
void make_data(const fs::path& file, const Case& c) {
    if (c.data_length == -2) {
        fs::create_directory(file);
        return;
    }
    if (!c.entries.empty()) {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(c.entries.data()), static_cast<std::streamsize>(c.entries.size() * 4));
        return;
    }
    if (c.data_length < 0) return;
    { std::ofstream create(file, std::ios::binary); }
    fs::resize_file(file, static_cast<uint64_t>(c.data_length));
    // A file shorter than 4 bytes has no room for a last entry and stays all zeros.
    if (c.data_length < 4) return;
    // Opened with in as well as out, so the stream keeps the resized bytes instead of truncating
    // the file.
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(c.data_length - 4);
    out.write(reinterpret_cast<const char*>(&c.last_entry), 4);
}

// The fixture's dir is the folder each job runs in and writes its log to.
class TableJobInput : public vorpane::e2e::WorkFolder {};

TEST_F(TableJobInput, EachFileStateGivesItsPairRouteAndStatus) {
    // Adding 4 to this gives "long data" exactly one entry too many, so only the length is wrong.
    const auto prime = static_cast<int64_t>(kPrimeBytes);
    const Case cases[] = {
        {"missing data", "prime", -1, 0, {}, nullptr, "File 'prime32.dat' not found", false, End::runs},
        {"short data", "prime", 100, 7, {}, nullptr, "Uncompleted file 'prime32.dat'", false, End::runs},
        {"long data", "prime", prime + 4, kLast, {}, nullptr, "Wrong length of file 'prime32.dat'", true, End::runs},
        {"factor file as prime table", "prime", static_cast<int64_t>(kFactorBytes), kLast, {}, nullptr,
         "Wrong length of file 'prime32.dat'", true, End::runs},
        {"wrong last entry", "prime", prime, 4294967279u, {}, nullptr, "Wrong data in file 'prime32.dat'", true, End::runs},
        {"complete with stale break point", "prime", prime, kLast, {}, "file=prime32.dat\ni=65537\nc=1\nt=5\n",
         "File 'prime32.dat' already exist", false, End::completes},
        {"complete factor file", "factor", static_cast<int64_t>(kFactorBytes), kLast, {}, nullptr,
         "File 'prim32h.dat' already exist", false, End::completes},
        {"break point of the other variant", "prime", -1, 0, {}, "file=prim32h.dat\ni=65535\nc=0\nt=0\n",
         "Last break point: current file name 'prime32.dat' not match", true, End::fails},
        {"break point of the other variant, factor", "factor", -1, 0, {}, "file=prime32.dat\n",
         "Last break point: current file name 'prim32h.dat' not match", true, End::fails},
        {"name with a trailing blank", "prime", -1, 0, {}, "file=prime32.dat \n",
         "Last break point: current file name 'prime32.dat' not match", true, End::fails},
        {"c beyond the total", "prime", -1, 0, {}, "file=prime32.dat\ni=65537\nc=203273680\nt=0\n",
         "Last break point: value 'c=203273680' not match", true, End::fails},
        {"c beyond 32 bits", "factor", -1, 0, {}, "file=prim32h.dat\ni=65537\nc=4294967297\n",
         "Last break point: value 'c=4294967297' not match", true, End::fails},
        {"even i", "prime", -1, 0, {}, "file=prime32.dat\ni=100000\n", "Last break point: value 'i=100000' not match",
         true, End::fails},
        {"i below the first start", "prime", -1, 0, {}, "i=65533\n", "Last break point: value 'i=65533' not match",
         true, End::fails},
        {"i at the last candidate", "prime", -1, 0, {}, "i=4294967291\n",
         "Last break point: value 'i=4294967291' not match", true, End::fails},
        {"entries without progress", "prime", -1, 0, {}, "file=prime32.dat\ni=65535\nc=5\nt=0\n",
         "Last break point: value 'c=5' not match", true, End::fails},
        {"progress without entries", "prime", -1, 0, {}, "file=prime32.dat\ni=70001\nc=0\nt=0\n",
         "Last break point: value 'c=0' not match", true, End::fails},
        {"unknown line", "prime", -1, 0, {}, "file=prime32.dat\nx=1\n", "Unknown parameter 'x=1'", true, End::fails},
        {"key in capitals", "factor", -1, 0, {}, "C=0\n", "Unknown parameter 'C=0'", true, End::fails},
        {"data file gone", "prime", -1, 0, {}, "file=prime32.dat\ni=65539\nc=2\nt=0\n",
         "Fail opening file 'prime32.dat'", true, End::fails},
        {"data shorter than counted", "prime", -1, 0, {65537, 65539}, "file=prime32.dat\ni=65543\nc=3\nt=0\n",
         "File 'prime32.dat' proves only 2 entries of the 3 its break point counts: the job goes on from there", true,
         End::goes_back},
        {"data from another run", "prime", -1, 0, {65537, 65539, 99991}, "file=prime32.dat\ni=65543\nc=3\nt=0\n",
         "File 'prime32.dat' proves only 2 entries of the 3 its break point counts: the job goes on from there", true,
         End::goes_back},
        {"empty break point", "prime", -1, 0, {}, "",
         "File 'prime32.dat' not found", false, End::runs},
        {"data file cannot be created", "prime", -2, 0, {}, nullptr, "Fail creating file 'prime32.dat'", true,
         End::fails},
        {"break point cannot be created", "factor", -1, 0, {}, "<dir>", "Fail creating file 'prim32h.chk'", true,
         End::fails},
    };
    // Set once for every case, so any job that gets as far as writing data is killed at its first
    // write rather than building a whole file.
    setenv("VORPANE_KILL_AT_WRITE", "1", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so no data, break-point or log file left by the
        // previous case can change its outcome.
        fs::remove_all(dir);
        fs::create_directories(dir);
        const bool prime_variant = std::string(c.variant) == "prime";
        const fs::path data = dir / (prime_variant ? "prime32.dat" : "prim32h.dat");
        const fs::path breakpoint = dir / (prime_variant ? "prime32.chk" : "prim32h.chk");
        make_data(data, c);
        // "<dir>" is a marker, not break-point text: a folder in place of the .chk file keeps the
        // job from creating it.
        if (c.breakpoint && std::string(c.breakpoint) == "<dir>") {
            fs::create_directory(breakpoint);
        } else if (c.breakpoint) {
            write_file(breakpoint, c.breakpoint);
        }
        write_file(dir / "t.ini", "threads=2\n");
        const auto run = vorpane::e2e::run_until_killed(dir, {VORPANE_TABLE_JOB, c.variant, "-f", "t.ini"},
                                                        std::chrono::minutes(2));
        // The console must always show the message, but the log check is two-sided: a case with
        // logged false fails if the text does reach the log.
        EXPECT_NE(run.output.find(c.want), std::string::npos) << run.output.substr(0, 3000);
        const std::string log = read_file(dir / "Vorpane.log");
        EXPECT_EQ(log.find(c.want) != std::string::npos, c.logged) << log;
        switch (c.end) {
            case End::completes: EXPECT_EQ(run.status, 0) << run.output; break;
            case End::fails: EXPECT_EQ(run.status, 1) << run.output; break;
            case End::runs:
                EXPECT_TRUE(run.killed) << run.output;
                EXPECT_NE(run.output.find("Calculating 32bit primes ..."), std::string::npos);
                // After its first write, a killed fresh job holds 65536 entries, 262144 bytes,
                // whatever file state it found.
                EXPECT_EQ(fs::file_size(data), 65536u * 4) << "a fresh job starts an empty data file";
                break;
            case End::goes_back: {
                EXPECT_TRUE(run.killed) << run.output;
                EXPECT_NE(run.output.find("Calculating 32bit primes ..."), std::string::npos);
                // The first two entries, 65537 and 65539, are what the file proves. Whether the
                // third entry was missing or wrong (99991), the job must keep those two and go on
                // from there.
                const std::string kept = read_file(data);
                ASSERT_GE(kept.size(), 8u);
                uint32_t first[2];
                std::memcpy(first, kept.data(), 8);
                EXPECT_EQ(first[0], 65537u) << "the entries the file proves stay";
                EXPECT_EQ(first[1], 65539u);
                break;
            }
        }
        // A file found complete must end the job before it starts calculating.
        if (c.end == End::completes) {
            EXPECT_EQ(run.output.find("Calculating 32bit primes ..."), std::string::npos) << "no job may run";
        }
        // Only runs that went on to calculate may show worker output; the completes and fails
        // cases must start no worker.
        if (c.end != End::runs && c.end != End::goes_back) {
            EXPECT_EQ(run.output.find("( thread"), std::string::npos) << "no worker may run";
        }
    }
    unsetenv("VORPANE_KILL_AT_WRITE");
}

// A single run, outside the table, covers the empty .chk file. It checks that the empty file
// counts as a fresh start and that the zero-progress break point is written to the log but not to
// the console.
TEST_F(TableJobInput, AnEmptyBreakPointFileIsAFreshStartAndIsLogged) {
    write_file(dir / "prime32.chk", "");
    write_file(dir / "t.ini", "threads=1\n");
    setenv("VORPANE_KILL_AT_WRITE", "1", 1);
    const auto run = vorpane::e2e::run_until_killed(dir, {VORPANE_TABLE_JOB, "prime", "-f", "t.ini"}, std::chrono::minutes(2));
    unsetenv("VORPANE_KILL_AT_WRITE");
    EXPECT_TRUE(run.killed);
    const std::string log = read_file(dir / "Vorpane.log");
    // The log line is matched with its exact padding, so a change in the field widths of the
    // progress or time fields breaks this check.
    EXPECT_NE(log.find("Last break point: write to file 'prime32.dat', progress  0.00 %, time usage        0.000 seconds"),
              std::string::npos)
        << log;
    // The break-point line is matched only by its start here, so no form of it may appear on the
    // console.
    EXPECT_EQ(run.output.find("Last break point"), std::string::npos) << "logged only";
}

}  // namespace
