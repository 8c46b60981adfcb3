// installed_from_root_test.cpp: the packaged launcher started from / (as a desktop may start it, and
// as root, who may write everywhere): on Debian /bin is /usr/bin, which holds the five calculators,
// yet the launcher takes the user's own home, not /, and works in its bin/. Needs root and dpkg; it
// installs the package the package_build fixture made and purges it afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kPackageOut = VORPANE_PACKAGE_OUT;

fs::path package_file() {
    if (!fs::is_directory(kPackageOut)) return {};
    for (const auto& entry : fs::directory_iterator(kPackageOut)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("vorpane_", 0) == 0 && entry.path().extension() == ".deb") return entry.path();
    }
    return {};
}

// Whether process `pid` has ended (a zombie waiting to be collected counts as ended).
bool has_ended(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto paren = text.rfind(')');
    return paren == std::string::npos || paren + 2 >= text.size() || text[paren + 2] == 'Z';
}

// The folder process `pid` works in; empty once it has ended.
fs::path working_folder(int pid) {
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", error);
}

class InstalledLauncher : public WorkFolder {
protected:
    void SetUp() override {
        WorkFolder::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "installing a package with dpkg needs root";
        if (!fs::exists("/usr/bin/dpkg")) GTEST_SKIP() << "no dpkg: not a Debian system";
        const auto status = run_program(dir, {"/usr/bin/dpkg-query", "-W", "-f=${Status}", "vorpane"}, 30s);
        if (status.output.find("installed") != std::string::npos &&
            status.output.find("not-installed") == std::string::npos) {
            GTEST_SKIP() << "a vorpane package is installed already (" << status.output
                         << "); this test would replace and then remove it";
        }
        const fs::path deb = package_file();
        ASSERT_FALSE(deb.empty()) << "no package in " << kPackageOut << " (the package_build fixture makes it)";
        installed = true;
        const auto install = run_program(dir, {"/usr/bin/dpkg", "-i", deb.string()}, 240s);
        ASSERT_EQ(install.status, 0) << install.output;
    }
    void TearDown() override {
        if (installed) std::ignore = run_program(dir, {"/usr/bin/dpkg", "--purge", "vorpane"}, 240s);
        WorkFolder::TearDown();
    }
    bool installed = false;
};

TEST_F(InstalledLauncher, StartedFromTheRootFolderItTakesTheUsersOwnHome) {
    std::error_code error;
    const fs::path home = dir / "home";
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("XDG_DATA_HOME");
    const fs::path user_bin = home / ".local/share/vorpane/bin";

    auto launcher = start_program("/", {"/usr/bin/vorpane"}, dir / "launcher.out");
    // Once its window is open the launcher works in its home's bin/.
    fs::path working;
    for (int i = 0; i < 300 && !has_ended(launcher.pid); ++i) {
        working = working_folder(launcher.pid);
        if (working == user_bin || fs::equivalent(working, "/usr/bin", error)) break;
        std::this_thread::sleep_for(100ms);
    }
    const bool ran_on = !has_ended(launcher.pid);
    ::kill(launcher.pid, SIGTERM);
    const auto ended = wait_program(launcher, 30s);
    EXPECT_TRUE(ran_on) << "the launcher ended by itself:\n" << ended.output;
    EXPECT_EQ(working, user_bin) << ended.output;
    EXPECT_TRUE(fs::exists(user_bin / "calvor")) << ended.output;
}

}  // namespace
}  // namespace vorpane::e2e
