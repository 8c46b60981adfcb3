// package_test.cpp: the Debian package as a user gets it. Its files pass lintian, desktop-file-validate
// and man; installed with dpkg (as root), its calculator lists the primes coreutils factor lists, its
// launcher makes a fresh user's home from the installed files, and a purge leaves none of its files
// (the user's home stays, as the user's own).
// Outside programs are named by full path: the runner execs without a PATH search.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/package/installed_package.hpp"
#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* const kCalculators[] = {"calvor", "calvor_f", "calvorh", "calvorh_f", "calvorl"};
const char* const kShippedBin[] = {"prime.ini", "test1.ini", "test2.ini", "test3.ini", "test_batch.sh"};
// The one maintainer: the package's field, its changelog and copyright, the manual pages and the
// calculators' banner all name it.
const std::string kMaintainer = "Vorpane developers <team@vorpane.example.org>";


std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

bool tool_missing(const char* path) {
    if (fs::exists(path)) return false;
    ADD_FAILURE() << path << " is missing; scripts/setup.sh installs it";
    return true;
}

// The package's files, unpacked into the test's folder.
class PackageFiles : public WorkFolder {
protected:
    void SetUp() override {
        WorkFolder::SetUp();
        deb = package_file();
        ASSERT_FALSE(deb.empty()) << "no package in " << kPackageOut << " (the package_build fixture makes it)";
        root = dir / "root";
        const auto unpack = run_program(dir, {"/usr/bin/dpkg-deb", "-x", deb.string(), root.string()}, 60s);
        ASSERT_EQ(unpack.status, 0) << unpack.output;
    }
    fs::path deb;
    fs::path root;
};

TEST_F(PackageFiles, LintianReportsNoError) {
    if (tool_missing("/usr/bin/lintian")) return;
    const auto lint = run_program(dir, {"/usr/bin/lintian", "--fail-on", "error", deb.string()}, 240s);
    EXPECT_EQ(lint.status, 0) << lint.output;
    for (const auto& line : lines_of(lint.output)) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    std::cout << "lintian: " << (lint.output.empty() ? "no tags\n" : lint.output);
}

TEST_F(PackageFiles, DesktopEntryIsValidAndNamesTheInstalledLauncherAndIcon) {
    if (tool_missing("/usr/bin/desktop-file-validate")) return;
    const fs::path entry = root / "usr/share/applications/vorpane.desktop";
    const auto check = run_program(dir, {"/usr/bin/desktop-file-validate", entry.string()}, 30s);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output, "");
    const auto lines = lines_of(read_file(entry));
    for (const char* want : {"Exec=vorpane", "Icon=vorpane", "Terminal=false", "Name=Vorpane"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;
    }
    for (const char* key : {"Name[zh_CN]=", "Comment=", "Comment[zh_CN]=", "Categories="}) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(key, 0) == 0; }))
            << key;
    }
    EXPECT_TRUE(fs::is_regular_file(root / "usr/bin/vorpane"));
    EXPECT_TRUE(fs::is_regular_file(root / "usr/share/icons/hicolor/scalable/apps/vorpane.svg"));
    for (int size : {16, 32, 48, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_TRUE(fs::is_regular_file(root / "usr/share/icons/hicolor" / folder / "apps/vorpane.png")) << folder;
    }
}

TEST_F(PackageFiles, EveryProgramHasAManualPageThatFormatsWithoutWarnings) {
    if (tool_missing("/usr/bin/man") || tool_missing("/usr/bin/lexgrog")) return;
    std::vector<std::string> programs(std::begin(kCalculators), std::end(kCalculators));
    programs.push_back("vorpane");
    programs.push_back("vorpane-cores");
    for (const auto& name : programs) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::is_regular_file(root / "usr/bin" / name));
        const fs::path page = root / "usr/share/man/man1" / (name + ".1.gz");
        ASSERT_TRUE(fs::exists(page));
        // Warnings go to standard error; the formatted page is thrown away.
        const auto warnings = run_program(
            dir, {"/bin/sh", "-c", "MANWIDTH=80 /usr/bin/man --warnings -l \"$0\" 2>&1 >/dev/null", page.string()},
            60s);
        EXPECT_EQ(warnings.status, 0) << warnings.output;
        EXPECT_EQ(warnings.output, "");
        const auto whatis = run_program(dir, {"/usr/bin/lexgrog", page.string()}, 30s);
        EXPECT_EQ(whatis.status, 0) << whatis.output;
        EXPECT_NE(whatis.output.find("\"" + name + " - "), std::string::npos) << whatis.output;
    }
}

TEST_F(PackageFiles, EveryPlaceNamesTheSameMaintainer) {
    const auto field = run_program(dir, {"/usr/bin/dpkg-deb", "-f", deb.string(), "Maintainer"}, 30s);
    EXPECT_EQ(field.status, 0) << field.output;
    EXPECT_EQ(field.output, kMaintainer + "\n");
    const fs::path doc = root / "usr/share/doc/vorpane";
    const auto changelog = run_program(dir, {"/bin/gzip", "-dc", (doc / "changelog.gz").string()}, 30s);
    EXPECT_NE(changelog.output.find("\n -- " + kMaintainer + "  "), std::string::npos) << changelog.output;
    EXPECT_NE(read_file(doc / "copyright").find("\nUpstream-Contact: " + kMaintainer + "\n"), std::string::npos);
    for (const char* page : {"calvor.1.gz", "vorpane.1.gz", "vorpane-split.1.gz", "vorpane-cores.1.gz"}) {
        const auto text =
            run_program(dir, {"/bin/gzip", "-dc", (root / "usr/share/man/man1" / page).string()}, 30s);
        EXPECT_NE(text.output.find("\n.SH AUTHORS\nVorpane developers (沃潘开发组)\n.MT team@vorpane.example.org\n"),
                  std::string::npos)
            << page;
    }
    // Without arguments a calculator prints its banner and the usage.
    const auto banner = run_program(dir, {(root / "usr/bin/calvorl").string()}, 30s);
    EXPECT_EQ(banner.status, 1) << banner.output;
    for (const char* line : {"*** Made by the Vorpane developers ***", "*** 制作：沃潘开发组 ***",
                             "Mail: team@vorpane.example.org", "邮件：team@vorpane.example.org"}) {
        EXPECT_NE(banner.output.find(line), std::string::npos) << line << "\n" << banner.output;
    }
}



TEST_F(InstalledPackage, CalculatorAndLauncherRunAndPurgeLeavesNothing) {
    const auto listing = run_program(dir, {"/usr/bin/dpkg-query", "-L", "vorpane"}, 30s);
    ASSERT_EQ(listing.status, 0) << listing.output;
    const auto files = lines_of(listing.output);
    for (const char* name : kCalculators) {
        EXPECT_NE(std::find(files.begin(), files.end(), std::string("/usr/bin/") + name), files.end()) << name;
    }
    EXPECT_NE(std::find(files.begin(), files.end(), "/usr/bin/vorpane"), files.end());

    // The installed small-data calculator, on an interval it finishes at once, against factor.
    const fs::path work = dir / "run";
    fs::create_directories(work);
    write_file(work / "small.ini", "threads=2\ngroup=16\nminimal=1000000000000\nmaximum=1000000003000\n");
    const auto run = run_program(work, {"/usr/bin/calvorl", "-f", "small.ini"}, 120s);
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<uint64_t> found;
    for (const auto& line : parse_prime_lines(read_file(work / "calvor.txt"))) found.push_back(line.prime);
    std::sort(found.begin(), found.end());
    const auto want = oracle_primes(1000000000000, 1000000003000);
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(found, want);

    // The installed launcher, offscreen, for a user who has never run it.
    const fs::path home = dir / "home";
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    const fs::path user_home = home / ".local/share/vorpane";
    const auto made = [&] {
        return fs::exists(user_home / "md5/md5.txt") && fs::exists(user_home / "doc/guide.md") &&
               fs::exists(user_home / "bin/calvorl");
    };
    auto launcher = start_program(home, {"/usr/bin/vorpane"}, dir / "launcher.out");
    for (int i = 0; i < 300 && !made() && !has_ended(launcher.pid); ++i) std::this_thread::sleep_for(100ms);
    const bool ran_on = !has_ended(launcher.pid);
    ::kill(launcher.pid, SIGTERM);
    const auto ended = wait_program(launcher, 30s);
    EXPECT_TRUE(ran_on) << "the launcher ended by itself:\n" << ended.output;

    // The home a first start makes from /usr/share/vorpane: the shipped files, and links to the
    // installed calculators, all of which its digest list checks. This assertion needs the launcher's
    // first-start code; without it no home is made and it fails.
    EXPECT_TRUE(made()) << "no home in " << user_home << "; launcher output:\n" << ended.output;
    if (made()) {
        for (const char* name : kShippedBin) {
            EXPECT_EQ(read_file(user_home / "bin" / name), read_file(fs::path("/usr/share/vorpane/bin") / name)) << name;
        }
        for (const char* name : kCalculators) {
            std::error_code error;
            EXPECT_TRUE(fs::equivalent(user_home / "bin" / name, fs::path("/usr/bin") / name, error)) << name;
        }
        const auto digests = run_program(user_home, {"/usr/bin/md5sum", "-c", "md5/md5.txt"}, 60s);
        EXPECT_EQ(digests.status, 0) << digests.output;
        // As the guide says: 16 files, all OK; the launcher stays in /usr/bin and is not listed.
        const auto checked = lines_of(digests.output);
        EXPECT_EQ(checked.size(), 16u) << digests.output;
        for (const auto& line : checked) {
            EXPECT_TRUE(line.size() > 4 && line.compare(line.size() - 4, 4, ": OK") == 0) << line;
            EXPECT_EQ(line.find("vorpane"), std::string::npos) << line;
            EXPECT_EQ(line.find("Vorpane"), std::string::npos) << line;
        }
    }

    const bool home_made = made();
    // Purged, no file of the package is left; a folder it listed stays only when another package owns it.
    const auto purge = run_program(dir, {"/usr/bin/dpkg", "--purge", "vorpane"}, 240s);
    ASSERT_EQ(purge.status, 0) << purge.output;
    installed = false;
    // The user's home is the user's: it stays, its links pointing at the removed calculators.
    if (home_made) {
        EXPECT_TRUE(fs::is_symlink(user_home / "bin/calvorl"));
        EXPECT_FALSE(fs::exists(user_home / "bin/calvorl"));
        EXPECT_TRUE(fs::exists(user_home / "bin/prime.ini"));
    }
    for (const auto& path : files) {
        if (path == "/." || !fs::exists(fs::symlink_status(path))) continue;
        if (fs::is_directory(fs::symlink_status(path))) {
            const auto owner = run_program(dir, {"/usr/bin/dpkg-query", "-S", path}, 30s);
            EXPECT_EQ(owner.status, 0) << path << " is left and no other package owns it";
        } else {
            ADD_FAILURE() << path << " is left after the purge";
        }
    }
}

}  // namespace
}  // namespace vorpane::e2e
