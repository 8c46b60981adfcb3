// table_step_test.cpp: a split of calvor: every job links the one table file in table/, the first job
// runs the table step (here it finds the file complete), and the merge of the jobs is exact. With -t
// local the jobs link a table folder of the node instead, which the first job there fills once for
// every split; -t shared and a calculator without a table write the split of old.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/split/split_run.hpp"
#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

class TableStep : public SplitFolder {};

TEST_F(TableStep, JobsShareOneTableAndMergeExactly) {
    constexpr uint64_t kLow = 1000000000000ull;
    constexpr uint64_t kHigh = kLow + 30000;
    split_into(3, "calvor", kLow, kHigh);
    // The table built once per build tree stands in for the one the table step would build.
    fs::create_symlink(fs::path(VORPANE_TABLE_DATA) / "prime32.dat", split / "table" / "prime32.dat");
    for (const char* job : {"job-0001", "job-0002", "job-0003"}) {
        EXPECT_EQ(fs::read_symlink(split / job / "prime32.dat"), fs::path("../table/prime32.dat"));
        const RunResult run =
            run_program(dir, {(split / "run-job.sh").string(), job}, std::chrono::minutes(5));
        ASSERT_EQ(run.status, 0) << job << "\n" << run.output;
    }
    EXPECT_TRUE(fs::exists(split / "table" / "table.done"));
    // The table step listed nothing: its interval holds no candidate.
    EXPECT_TRUE(parse_prime_lines(read_file(split / "table" / "calvor.txt")).empty());
    const RunResult merged = merge();
    ASSERT_EQ(merged.status, 0) << merged.output;
    expect_merged_exact(kLow, kHigh);
}

// The configuration split_into writes.
void write_settings(const fs::path& dir, uint64_t low = kSplitLow, uint64_t high = kSplitHigh) {
    write_file(dir / "c.ini", "threads=1\nlanguage=2\nshow=0\ncheckpoint=0\nminimal=" + std::to_string(low) +
                                  "\nmaximum=" + std::to_string(high) + "\n");
}

// Splits c.ini into `folder`, with `options` added.
RunResult split_again(const fs::path& dir, const std::string& folder, unsigned jobs, const std::string& calculator,
                      const std::vector<std::string>& options) {
    std::vector<std::string> argv{
        program_path("vorpane-split"), "-f", "c.ini", "-j", std::to_string(jobs), "-o", folder, "-c", calculator};
    argv.insert(argv.end(), options.begin(), options.end());
    return run_program(dir, argv, std::chrono::minutes(1));
}

// Every file and link under `folder`: the bytes of a file, the target of a link.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink()) {
            files[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            files[name] = read_file(entry.path());
        }
    }
    return files;
}

// The processes waiting for an flock on `file`, as /proc/locks lists them ("-> FLOCK ... maj:min:inode").
int lock_waiters(const fs::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) return 0;
    std::istringstream locks(read_file("/proc/locks"));
    std::string inode = ":";
    inode.append(std::to_string(info.st_ino)).append(" ");
    int waiters = 0;
    for (std::string line; std::getline(locks, line);) {
        if (line.find("-> FLOCK") != std::string::npos && line.find(inode) != std::string::npos) ++waiters;
    }
    return waiters;
}

fs::path local_tables(const fs::path& base) {
    return base / ("vorpane-tables-" + std::to_string(getuid()));
}

struct SameSplit {
    const char* name;
    const char* calculator;
    std::vector<std::string> options;
};

void PrintTo(const SameSplit& c, std::ostream* out) {
    *out << c.name;
}

const SameSplit kSameSplits[] = {
    {"shared_named", "calvor", {"-t", "shared"}},
    {"no_table_local", "calvorl", {"-t", "local"}},
    {"no_table_local_folder", "calvorl", {"-t", "local:/scratch/node"}},
};

class SameAsDefault : public SplitFolder, public ::testing::WithParamInterface<SameSplit> {};

// Byte for byte, links included: the default split stands as it was.
TEST_P(SameAsDefault, WritesTheDefaultSplit) {
    const SameSplit& c = GetParam();
    split_into(3, c.calculator);
    const auto plain = snapshot(split);
    ASSERT_TRUE(plain.count("run-job.sh"));
    fs::remove_all(split);
    const RunResult again = split_again(dir, "split", 3, c.calculator, c.options);
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(snapshot(split), plain);
}

INSTANTIATE_TEST_SUITE_P(Options, SameAsDefault, ::testing::ValuesIn(kSameSplits),
                         [](const ::testing::TestParamInfo<SameSplit>& param) { return param.param.name; });

struct LocalPlace {
    const char* name;
    std::string option;  // {} stands for the test's folder
    std::string base;    // where the node-local tables go; {} as above
};

const LocalPlace kLocalPlaces[] = {
    {"var_tmp", "local", "/var/tmp"},
    {"named_folder", "local:{}/node", "{}/node"},
    {"folder_spelled_loosely", "local:{}/./x/../node/", "{}/node"},
};

void PrintTo(const LocalPlace& c, std::ostream* out) {
    *out << c.name;
}

std::string with_folder(std::string text, const fs::path& dir) {
    if (const auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, dir.string());
    return text;
}

class LocalLinks : public SplitFolder, public ::testing::WithParamInterface<LocalPlace> {};

// Links to the absolute path resolve on whichever node runs the job; nothing is made there at split time.
TEST_P(LocalLinks, NameTheNodeFolderOfTheTable) {
    const LocalPlace& c = GetParam();
    write_settings(dir);
    split = dir / "split";
    const RunResult result = split_again(dir, "split", 2, "calvor", {"-t", with_folder(c.option, dir)});
    ASSERT_EQ(result.status, 0) << result.output;
    const fs::path folder = local_tables(with_folder(c.base, dir)) / "prime32";
    for (const char* job : {"job-0001", "job-0002"}) {
        EXPECT_EQ(fs::read_symlink(split / job / "prime32.dat"), folder / "prime32.dat");
        EXPECT_EQ(fs::read_symlink(split / job / "prime32.dat.digest"), folder / "prime32.dat.digest");
    }
    EXPECT_FALSE(fs::exists(dir / "node")) << "the split made the node's folder";
    // table/ keeps the table step's configuration, which each node copies; the table is not there.
    EXPECT_TRUE(fs::exists(split / "table" / "table.ini"));
    EXPECT_FALSE(fs::exists(split / "table" / "prime32.dat"));
}

INSTANTIATE_TEST_SUITE_P(Places, LocalLinks, ::testing::ValuesIn(kLocalPlaces),
                         [](const ::testing::TestParamInfo<LocalPlace>& param) { return param.param.name; });

TEST_F(TableStep, NodeTableIsMadeOnceForEverySplitAndMergesExactly) {
    constexpr uint64_t kLow = 1000000000000ull;
    constexpr uint64_t kHigh = kLow + 30000;
    write_settings(dir, kLow, kHigh);
    split = dir / "split";
    const std::string option = "local:" + (dir / "node").string();
    const RunResult made = split_again(dir, "split", 3, "calvor", {"-t", option});
    ASSERT_EQ(made.status, 0) << made.output;
    // The node's folder holds the table built once per build tree, without its digest or done marker:
    // the table step runs there for real, but finds the file complete instead of spending 40 s on it.
    const fs::path local = local_tables(dir / "node") / "prime32";
    fs::create_directories(local);
    fs::create_symlink(fs::path(VORPANE_TABLE_DATA) / "prime32.dat", local / "prime32.dat");

    // Two jobs start while the lock is held here; both wait for it, and neither runs its calculator.
    const int held = open((local / "table.lock").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    Background first = start_program(dir, {(split / "run-job.sh").string(), "job-0001"}, dir / "job1.out");
    Background second = start_program(dir, {(split / "run-job.sh").string(), "job-0002"}, dir / "job2.out");
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (lock_waiters(local / "table.lock") < 2 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(lock_waiters(local / "table.lock"), 2);
    EXPECT_FALSE(fs::exists(split / "job-0001" / "calvor.txt"));
    EXPECT_FALSE(fs::exists(split / "job-0002" / "calvor.txt"));
    close(held);
    for (Background* job : {&first, &second}) {
        const RunResult run = wait_program(*job, std::chrono::minutes(5));
        EXPECT_EQ(run.status, 0) << run.output;
    }
    const RunResult third = run_program(dir, {(split / "run-job.sh").string(), "job-0003"}, std::chrono::minutes(5));
    ASSERT_EQ(third.status, 0) << third.output;

    // A second split on this node finds the table done.
    const RunResult other = split_again(dir, "other", 1, "calvor", {"-t", option});
    ASSERT_EQ(other.status, 0) << other.output;
    const RunResult other_run =
        run_program(dir, {(dir / "other" / "run-job.sh").string(), "job-0001"}, std::chrono::minutes(5));
    ASSERT_EQ(other_run.status, 0) << other_run.output;

    // One table step for three jobs of two splits: one run header, nothing listed, its files stay there.
    const std::string step = read_file(local / "calvor.txt");
    EXPECT_EQ(parse_run_headers(step).size(), 1u) << step;
    EXPECT_TRUE(parse_prime_lines(step).empty());
    EXPECT_TRUE(fs::exists(local / "Vorpane.log"));
    EXPECT_TRUE(fs::exists(local / "table.done"));
    EXPECT_EQ(read_file(local / "table.ini"), read_file(split / "table" / "table.ini"));
    // The digest the step wrote is the one the table's own build wrote.
    EXPECT_EQ(read_file(local / "prime32.dat.digest"), read_file(fs::path(VORPANE_TABLE_DATA) / "prime32.dat.digest"));
    for (const fs::path& job : {split / "job-0001", split / "job-0003", dir / "other" / "job-0001"}) {
        EXPECT_EQ(fs::read_symlink(job / "prime32.dat"), local / "prime32.dat");
        // Still a link: a job that found no digest would have written one of its own in its place.
        EXPECT_EQ(fs::read_symlink(job / "prime32.dat.digest"), local / "prime32.dat.digest");
    }
    // The shared table step never ran.
    EXPECT_FALSE(fs::exists(split / "table" / "table.done"));
    EXPECT_FALSE(fs::exists(split / "table" / "prime32.dat"));
    const RunResult merged = merge();
    ASSERT_EQ(merged.status, 0) << merged.output;
    expect_merged_exact(kLow, kHigh);
}

struct NodeFault {
    const char* name;
    void (*prepare)(const fs::path& base);  // the node's folder given to -t local:
    std::string message;                    // {} stands for the node-local table folder
};

void blocked_by_a_file(const fs::path& base) {
    write_file(base, "not a folder\n");
}

// The table is whole, its digest says otherwise: every job start holds the table to its digest.
void digest_disagrees(const fs::path& base) {
    const fs::path local = local_tables(base) / "prime32";
    fs::create_directories(local);
    fs::create_symlink(fs::path(VORPANE_TABLE_DATA) / "prime32.dat", local / "prime32.dat");
    std::string digest = read_file(fs::path(VORPANE_TABLE_DATA) / "prime32.dat.digest");
    const size_t last = digest.find_last_of("0123456789abcdef");
    digest[last] = digest[last] == '0' ? '1' : '0';
    write_file(local / "prime32.dat.digest", digest);
    write_file(local / "table.done", "");
}

const NodeFault kNodeFaults[] = {
    {"folder_not_writable", blocked_by_a_file, "run-job.sh: cannot write the table folder '{}'"},
    {"table_not_its_digest", digest_disagrees,
     "Table file 'prime32.dat' is damaged: it does not match its digest in 'prime32.dat.digest'"},
};

void PrintTo(const NodeFault& c, std::ostream* out) {
    *out << c.name;
}

class NodeTableFault : public SplitFolder, public ::testing::WithParamInterface<NodeFault> {};

TEST_P(NodeTableFault, EndsTheJobWithStatus1AndSaysWhy) {
    const NodeFault& c = GetParam();
    write_settings(dir);
    split = dir / "split";
    const fs::path base = dir / "node";
    const RunResult made = split_again(dir, "split", 1, "calvor", {"-t", "local:" + base.string()});
    ASSERT_EQ(made.status, 0) << made.output;
    c.prepare(base);
    const RunResult run = run_program(dir, {(split / "run-job.sh").string(), "job-0001"}, std::chrono::minutes(5));
    EXPECT_EQ(run.status, 1) << run.output;
    std::string message = c.message;
    if (const auto at = message.find("{}"); at != std::string::npos) {
        message.replace(at, 2, (local_tables(base) / "prime32").string());
    }
    EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
    EXPECT_TRUE(parse_prime_lines(read_file(split / "job-0001" / "calvor.txt")).empty()) << "the job listed primes";
    EXPECT_FALSE(fs::exists(split / "job-0001" / "job.done"));
}

INSTANTIATE_TEST_SUITE_P(Faults, NodeTableFault, ::testing::ValuesIn(kNodeFaults),
                         [](const ::testing::TestParamInfo<NodeFault>& param) { return param.param.name; });

}  // namespace
}  // namespace vorpane::e2e
