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

#include "tests/e2e/package/installed_package.hpp"
#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The folder process `pid` works in; empty once it has ended.
fs::path working_folder(int pid) {
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", error);
}

using InstalledLauncher = InstalledPackage;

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
