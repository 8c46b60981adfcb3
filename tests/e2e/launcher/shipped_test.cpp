// shipped_test.cpp: the files the build lays out in the home folder: their digest list checks with
// md5sum, each preset is one a calculator accepts (run over a small interval and checked against
// coreutils factor), and the batch script runs the calculators it names one after another.
// Outside programs are named by full path: the runner execs without a PATH search.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kBin = VORPANE_HOME_BIN;
const fs::path kHome = kBin.parent_path();

// key=value lines of a configuration file, comments left out.
std::map<std::string, std::string> keys_of(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        keys[line.substr(0, eq)] = eq == std::string::npos ? "" : line.substr(eq + 1);
    }
    return keys;
}

using LauncherShipped = WorkFolder;

TEST_F(LauncherShipped, DigestListChecksEveryShippedFile) {
    const auto check = run_program(kHome, {"/usr/bin/md5sum", "-c", "md5/md5.txt"}, std::chrono::seconds(30));
    EXPECT_EQ(check.status, 0) << check.output;
    const std::string list = read_file(kHome / "md5" / "md5.txt");
    const std::set<std::string> shipped = {
        "bin/prime.ini", "bin/test1.ini", "bin/test2.ini", "bin/test3.ini", "bin/test_batch.sh",
        "bin/backup/prime.ini", "bin/backup/test1.ini", "bin/backup/test2.ini", "bin/backup/test3.ini",
        "bin/backup/test_batch.sh", "doc/guide.md",
        // the programs, as linked: the calculators in bin/ and the launcher at the root
        "bin/calvor", "bin/calvor_f", "bin/calvorh", "bin/calvorh_f", "bin/calvorl",
#ifdef VORPANE_WITH_LAUNCHER
        "Vorpane",
#endif
    };
    std::set<std::string> listed;
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) {
        ASSERT_GT(line.size(), 34u) << line;
        EXPECT_EQ(line.substr(32, 2), "  ") << line;  // md5sum's text-mode format
        EXPECT_TRUE(listed.insert(line.substr(34)).second) << "listed twice: " << line;
    }
    EXPECT_EQ(listed, shipped);
    for (const auto& name : shipped) {
        EXPECT_TRUE(fs::is_regular_file(kHome / name)) << name;
    }
}

TEST_F(LauncherShipped, PresetsHoldTheDefaultIntervalAndTwoThreadsAndAreAccepted) {
    for (const char* name : {"prime.ini", "test1.ini", "test2.ini", "test3.ini"}) {
        SCOPED_TRACE(name);
        const std::string text = read_file(kBin / name);
        auto keys = keys_of(text);
        EXPECT_EQ(keys["threads"], "2");
        EXPECT_EQ(keys["minimal"], "18446744073709547520");
        EXPECT_EQ(keys["maximum"], "18446744073709551615");
        EXPECT_EQ(read_file(kBin / "backup" / name), text);

        // The same file with a small interval, so calvorl finishes at once.
        std::string small;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("minimal=", 0) == 0) line = "minimal=1000";
            if (line.rfind("maximum=", 0) == 0) line = "maximum=1100";
            small += line + "\n";
        }
        fs::remove(dir / "calvor.txt");
        write_file(dir / name, small);
        const auto run = run_program(dir, {program_path("calvorl"), "-f", name}, std::chrono::seconds(60));
        EXPECT_EQ(run.status, 0) << run.output;
        std::vector<uint64_t> found;
        for (const auto& line : parse_prime_lines(read_file(dir / "calvor.txt"))) found.push_back(line.prime);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, oracle_primes(1000, 1100));
    }
}

TEST_F(LauncherShipped, BatchScriptRunsTheCalculatorsOneAfterAnother) {
    const auto syntax =
        run_program(dir, {"/bin/bash", "-n", (kBin / "test_batch.sh").string()}, std::chrono::seconds(10));
    EXPECT_EQ(syntax.status, 0) << syntax.output;

    // Stand-ins that record their names and arguments; calvor_f and calvorh are left out on purpose.
    fs::copy_file(kBin / "test_batch.sh", dir / "test_batch.sh");
    for (const char* name : {"calvorl", "calvorh_f", "calvor"}) {
        write_file(dir / name, std::string("#!/bin/sh\necho \"") + name + " $*\" >> runs.txt\n");
        fs::permissions(dir / name, fs::perms::owner_exec, fs::perm_options::add);
    }
    const auto run = run_program(dir, {"/bin/sh", "test_batch.sh"}, std::chrono::seconds(30));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(read_file(dir / "runs.txt"),
              "calvorl -f test2.ini\ncalvorh_f -f test1.ini\ncalvor -f test3.ini\n");
}

}  // namespace
}  // namespace vorpane::e2e
