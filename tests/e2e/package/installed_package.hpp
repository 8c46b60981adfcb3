// installed_package.hpp: what the tests of the installed Debian package share: the package the
// package_build fixture made, a fixture that installs it for one test and purges it afterwards, and
// whether a process it started has ended. Needs VORPANE_PACKAGE_OUT, the fixture's folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {

inline const std::filesystem::path kPackageOut = VORPANE_PACKAGE_OUT;

// The package the fixture built; empty when there is none.
inline std::filesystem::path package_file() {
    namespace fs = std::filesystem;
    if (!fs::is_directory(kPackageOut)) return {};
    for (const auto& entry : fs::directory_iterator(kPackageOut)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("vorpane_", 0) == 0 && entry.path().extension() == ".deb") return entry.path();
    }
    return {};
}

// Whether process `pid` has ended (a zombie waiting to be collected counts as ended).
inline bool has_ended(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto paren = text.rfind(')');
    return paren == std::string::npos || paren + 2 >= text.size() || text[paren + 2] == 'Z';
}

// Installs the package for one test and purges it afterwards, whatever the test's outcome.
class InstalledPackage : public WorkFolder {
protected:
    void SetUp() override {
        using namespace std::chrono_literals;
        WorkFolder::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "installing a package with dpkg needs root";
        if (!std::filesystem::exists("/usr/bin/dpkg")) GTEST_SKIP() << "no dpkg: not a Debian system";
        const auto status = run_program(dir, {"/usr/bin/dpkg-query", "-W", "-f=${Status}", "vorpane"}, 30s);
        if (status.output.find("installed") != std::string::npos &&
            status.output.find("not-installed") == std::string::npos) {
            GTEST_SKIP() << "a vorpane package is installed already (" << status.output
                         << "); this test would replace and then remove it";
        }
        deb = package_file();
        ASSERT_FALSE(deb.empty()) << "no package in " << kPackageOut << " (the package_build fixture makes it)";
        installed = true;
        const auto install = run_program(dir, {"/usr/bin/dpkg", "-i", deb.string()}, 240s);
        ASSERT_EQ(install.status, 0) << install.output
                                     << "\n(missing dependencies? scripts/setup.sh installs everything the package needs)";
    }
    void TearDown() override {
        using namespace std::chrono_literals;
        if (installed) std::ignore = run_program(dir, {"/usr/bin/dpkg", "--purge", "vorpane"}, 240s);
        WorkFolder::TearDown();
    }
    std::filesystem::path deb;
    bool installed = false;
};

}  // namespace vorpane::e2e
