// windows_split_test.cpp: a split made by vorpane-split.exe under Wine, its jobs run one after another
// by a plain loop through run-job.bat (wine cmd /c), one job cut off and the loop run again, and the
// jobs merged by vorpane-merge.exe: the merged primes against coreutils factor, the merged file
// against a Linux split and merge of the same interval (times and dates aside). With a table user,
// the table step runs once and the jobs reach the table by hard links.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/e2e/support/e2e_support.hpp"
#include "tests/e2e/windows/wine_run.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

struct SplitCase {
    const char* name;
    const char* calculator;
    uint64_t low;
    uint64_t high;
    unsigned jobs;
    const char* cut_job;  // cut off after its first prime, or nullptr
};

void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << c.name;
}

// Near 10^15 calvorl spends about a second on 12000 numbers: jobs of a few seconds, long enough to be
// cut after their first prime. Near 10^12 calvor_f streams little of its table.
const SplitCase kCases[] = {
    {"calvorl", "calvorl", 1000000000000000ull, 1000000000000000ull + 72000, 3, "job-0002"},
    {"calvor_f", "calvor_f", 1000000000000ull, 1000000000000ull + 20000, 2, nullptr},
};

std::string config_of(const SplitCase& c) {
    return "threads=1\nlanguage=2\nshow=0\ncheckpoint=0\nminimal=" + std::to_string(c.low) +
           "\nmaximum=" + std::to_string(c.high) + "\n";
}

std::string job_name(unsigned index) {
    char name[16];
    std::snprintf(name, sizeof name, "job-%04u", index + 1);
    return name;
}

std::string process_text(const fs::path& file) {
    std::string text = read_file(file);
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

// The Wine process of `program` ("calvorl.exe") that runs in `folder`, told by its command line and
// its Unix working folder, which Wine keeps at the Windows one; -1 when there is none.
pid_t wine_process_in(const fs::path& folder, const std::string& program) {
    return process_in_folder(folder, [&](const fs::path& proc) {
        return process_text(proc / "cmdline").find(program) != std::string::npos;
    });
}

// The merged file's header without its date, and its prime lines without their times: what a Linux
// and a Windows merge of one interval share.
struct MergedContent {
    std::string header;
    std::vector<std::pair<uint64_t, unsigned>> primes;  // in the file's order, with the thread
    int malformed = 0;

    explicit MergedContent(const std::string& text) {
        const size_t first = text.find('\n');
        const size_t arrows = text.find(" >>> ");
        if (first != std::string::npos && arrows != std::string::npos && arrows > first) {
            header = text.substr(0, arrows + 5);
        }
        for (const PrimeLine& line : parse_prime_lines(text, &malformed)) primes.emplace_back(line.prime, line.thread);
    }
};

class WindowsSplit : public WineFolder, public ::testing::WithParamInterface<SplitCase> {
protected:
    void SetUp() override {
        WineFolder::SetUp();
        for (const char* program : {"vorpane-split", "vorpane-merge"}) {
            ASSERT_TRUE(fs::exists(windows_program(program)))
                << windows_program(program) << " is missing: build it with scripts/build-windows.sh";
        }
    }

    // Every line of jobs.txt, one after another, by the loop the user guide gives.
    void run_list() {
        write_file(dir / "loop.bat",
                   "@echo off\r\nfor /f \"usebackq delims=\" %%j in (\"jobs.txt\") do cmd /c \"%%j\"\r\n");
        const RunResult run = run_program(split, {wine_path(), "cmd", "/c", "..\\loop.bat"}, std::chrono::minutes(5));
        EXPECT_EQ(run.status, 0) << run.output;
    }

    // Every job's runner by itself, through wine cmd /c, one after another.
    void run_each(unsigned jobs) {
        for (unsigned i = 0; i < jobs; ++i) {
            const RunResult run =
                run_program(split, {wine_path(), "cmd", "/c", "run-job.bat", job_name(i)}, std::chrono::minutes(5));
            EXPECT_EQ(run.status, 0) << job_name(i) << "\n" << run.output;
        }
    }

    // Starts the job's runner, waits for the calculator's first prime line and kills the calculator
    // (the Wine process itself, by its pid); false when the job ended first.
    bool cut_after_first_prime(const std::string& job, const std::string& program) {
        Background runner = start_program(split, {wine_path(), "cmd", "/c", "run-job.bat", job}, dir / "cut.out");
        const fs::path folder = split / job;
        bool cut = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (std::chrono::steady_clock::now() < deadline) {
            const pid_t pid = wine_process_in(folder, program);
            if (pid > 0 && !parse_prime_lines(read_file(folder / "calvor.txt")).empty()) {
                cut = kill(pid, SIGKILL) == 0;
                break;
            }
            if (pid < 0 && fs::exists(folder / "calvor.txt") && !fs::exists(folder / "calvorl.chk")) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Wine gives a killed process the status 0, so the runner's status says nothing here.
        std::ignore = wait_program(runner, std::chrono::minutes(2));
        return cut && fs::exists(folder / "calvorl.chk");
    }

    // The same interval split, run and merged by the Linux programs of this build.
    std::string linux_merged(const SplitCase& c) {
        const fs::path folder = dir / "linux";
        fs::create_directories(folder);
        write_file(folder / "c.ini", config_of(c));
        const RunResult made = run_program(folder, {program_path("vorpane-split"), "-f", "c.ini", "-j",
                                                    std::to_string(c.jobs), "-o", "split", "-c", c.calculator});
        EXPECT_EQ(made.status, 0) << made.output;
        if (c.calculator != std::string("calvorl")) {
            fs::create_symlink(fs::path(VORPANE_TABLE_DATA) / "prime32.dat",
                               folder / "split" / "table" / "prime32.dat");
        }
        for (unsigned i = 0; i < c.jobs; ++i) {
            const RunResult run = run_program(folder, {(folder / "split" / "run-job.sh").string(), job_name(i)});
            EXPECT_EQ(run.status, 0) << run.output;
        }
        const RunResult merged = run_program(folder, {program_path("vorpane-merge"), "split"});
        EXPECT_EQ(merged.status, 0) << merged.output;
        return read_file(folder / "split" / "calvor.txt");
    }

    fs::path split;
};

TEST_P(WindowsSplit, JobsRunByAPlainLoopMergeExactly) {
    const SplitCase& c = GetParam();
    const std::string program = std::string(c.calculator) + ".exe";
    write_file(dir / "c.ini", config_of(c));
    const RunResult made = run_program(dir, {wine_path(), windows_program("vorpane-split"), "-f", "c.ini", "-j",
                                             std::to_string(c.jobs), "-o", "split", "-c", c.calculator});
    ASSERT_EQ(made.status, 0) << made.output;
    split = dir / "split";
    EXPECT_TRUE(fs::exists(split / "run-job.bat"));
    EXPECT_FALSE(fs::exists(split / "run-job.sh"));
    EXPECT_FALSE(fs::exists(split / "slurm.sh")) << "no Slurm on Windows";
    EXPECT_TRUE(only_crlf_line_ends(read_file(split / "run-job.bat")));
    const std::string list = read_file(split / "jobs.txt");
    EXPECT_TRUE(only_crlf_line_ends(list));
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), static_cast<long>(c.jobs)) << list;
    EXPECT_NE(list.find("\\run-job.bat\" job-0001\r\n"), std::string::npos) << list;

    const bool table_user = c.calculator != std::string("calvorl");
    if (table_user) {
        // The table built once per build tree stands in for the one the table step would build.
        for (const char* name : {"prime32.dat", "prime32.dat.digest"}) {
            fs::create_symlink(fs::path(VORPANE_TABLE_DATA) / name, split / "table" / name);
        }
    }

    if (c.cut_job != nullptr) {
        ASSERT_TRUE(cut_after_first_prime(c.cut_job, program)) << c.cut_job << " ended before it could be cut off";
        const RunResult refused = run_program(dir, {wine_path(), windows_program("vorpane-merge"), "split"});
        EXPECT_EQ(refused.status, 1) << refused.output;
        EXPECT_NE(refused.output.find(std::string("Job '") + c.cut_job + "' not completed"), std::string::npos)
            << refused.output;
        EXPECT_FALSE(fs::exists(split / "calvor.txt"));
    }
    run_list();
    // Each job again: every one completed, so none runs a second time.
    const std::vector<std::string> before = [&] {
        std::vector<std::string> texts;
        for (unsigned i = 0; i < c.jobs; ++i) texts.push_back(read_file(split / job_name(i) / "calvor.txt"));
        return texts;
    }();
    run_each(c.jobs);
    for (unsigned i = 0; i < c.jobs; ++i) {
        const std::string text = read_file(split / job_name(i) / "calvor.txt");
        EXPECT_EQ(text, before[i]) << job_name(i);
        const size_t runs = parse_run_headers(text).size();
        EXPECT_EQ(runs, c.cut_job != nullptr && job_name(i) == c.cut_job ? 2u : 1u)
            << job_name(i) << ": a cut job resumes from its break point, the others run once";
    }

    if (table_user) {
        // The table step ran once, listing nothing; every job reaches the one table by a hard link: the
        // very file the table folder names, not a copy and not a symbolic link.
        EXPECT_TRUE(fs::exists(split / "table" / "table.done"));
        EXPECT_TRUE(parse_prime_lines(read_file(split / "table" / "calvor.txt")).empty());
        for (unsigned i = 0; i < c.jobs; ++i) {
            const fs::path linked = split / job_name(i) / "prime32.dat";
            EXPECT_FALSE(fs::is_symlink(linked)) << job_name(i);
            EXPECT_TRUE(fs::equivalent(linked, split / "table" / "prime32.dat")) << job_name(i);
        }
    }

    // The folder as Windows names it (drive letter, backslashes), from the job list.
    const std::string windows_folder = list.substr(1, list.find("\\run-job.bat\"") - 1);
    EXPECT_EQ(windows_folder.substr(1, 2), ":\\") << windows_folder;
    const RunResult merged = run_program(dir, {wine_path(), windows_program("vorpane-merge"), windows_folder});
    ASSERT_EQ(merged.status, 0) << windows_folder << "\n" << merged.output;
    EXPECT_NE(merged.output.find("Merging OK: " + std::to_string(c.jobs) + " jobs, "), std::string::npos)
        << merged.output;
    const std::string text = read_file(split / "calvor.txt");
    EXPECT_TRUE(only_crlf_line_ends(text));
    EXPECT_TRUE(only_crlf_line_ends(read_file(split / "Vorpane.log")));
    const MergedContent windows(text);
    EXPECT_EQ(windows.malformed, 1) << "the merge's own header is the one line that is no prime line";
    std::vector<uint64_t> listed;
    for (const auto& [prime, thread] : windows.primes) listed.push_back(prime);
    EXPECT_TRUE(std::is_sorted(listed.rbegin(), listed.rend()));
    EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end()) << "a prime listed twice";
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, oracle_primes(c.low, c.high));  // want: coreutils factor

    const MergedContent linux_content(linux_merged(c));
    EXPECT_FALSE(windows.header.empty()) << text.substr(0, 200);
    EXPECT_EQ(windows.header, linux_content.header);
    EXPECT_EQ(windows.primes, linux_content.primes);
}

INSTANTIATE_TEST_SUITE_P(Calculators, WindowsSplit, ::testing::ValuesIn(kCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace vorpane::e2e
