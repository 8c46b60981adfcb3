// windows_console_test.cpp: what a console window shows of the Windows programs, read back from the
// console's own screen buffer (tests/tools/console_capture) under Wine on an X server of the test's
// own: the Chinese texts read right in a console of code page 936 and of code page 437 alike, and the
// usage text names the Windows program file and a Windows path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/launcher/own_display.hpp"
#include "tests/e2e/windows/wine_run.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kCapture = std::string(VORPANE_WINDOWS_TOOLS) + "/console_capture.exe";

// A prefix of its own: its Wine processes hold the test's display, which goes with the test.
const fs::path kPrefix = VORPANE_CONSOLE_WINE_PREFIX;

class WindowsConsole : public WineFolder {
protected:
    void SetUp() override {
        WineFolder::SetUp();
        ASSERT_TRUE(fs::exists(kCapture)) << kCapture << " is missing: build it with scripts/build-windows.sh";
        wineserver = find_on_path("wineserver");
        ASSERT_FALSE(wineserver.empty()) << "wineserver is missing: scripts/setup.sh installs Wine";
        // Wine's console is a window: without a display it has no screen buffer to read.
        ASSERT_TRUE(display.start()) << "cannot start Xvfb (scripts/setup.sh installs xvfb)";
        setenv("DISPLAY", display.name().c_str(), 1);
        setenv("WINEPREFIX", kPrefix.c_str(), 1);
        if (!fs::exists(kPrefix / "system.reg")) {
            fs::create_directories(kPrefix);
            // Without Mono and Gecko, whose installers would wait for a click on the test's display.
            setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
            std::ignore = run_program(dir, {find_on_path("wineboot"), "-i"});
            std::ignore = run_program(dir, {wineserver, "-w"});
            unsetenv("WINEDLLOVERRIDES");
            ASSERT_TRUE(fs::exists(kPrefix / "system.reg")) << "wineboot made no prefix in " << kPrefix;
        }
    }

    void TearDown() override {
        // Every process of the prefix, before its display goes.
        if (!wineserver.empty()) std::ignore = run_program(dir, {wineserver, "-k"});
        unsetenv("DISPLAY");
        WineFolder::TearDown();
    }

    // The console's lines, as UTF-8, after `program` ran in it with `arguments`.
    RunResult shown(unsigned code_page, const std::string& program, const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {wine_path(), kCapture, std::to_string(code_page), windows_program(program)};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return run_program(dir, argv);
    }

    launcher::e2e::OwnDisplay display;
    std::string wineserver;
};

TEST_F(WindowsConsole, ChineseReadsRightInAConsoleOfAnyCodePage) {
    // Near 2^56 a prime runs past the first progress divisor, so progress lines come too.
    const uint64_t low = (uint64_t{1} << 56) - 100;
    write_file(dir / "c.ini", "language=0\nshow=1\nthreads=1\nminimal=" + std::to_string(low) +
                                  "\nmaximum=" + std::to_string(low + 100) + "\n");
    for (unsigned code_page : {936u, 437u}) {
        SCOPED_TRACE(code_page);
        fs::remove(dir / "calvor.txt");
        const RunResult run = shown(code_page, "calvorl", {"-f", "c.ini"});
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("*** 沃潘，版本：v20090203 Windows x86-64 ***\n"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("\n完成64位质数计算(范围" + std::to_string(low) + " - "), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("\nCalculating 64bit primes OK (range " + std::to_string(low) + " -"),
                  std::string::npos)
            << run.output;
    }
}

TEST_F(WindowsConsole, TheUsageTextNamesTheProgramFileAndAWindowsPath) {
    const RunResult run = shown(437, "calvorl", {});
    EXPECT_EQ(run.status, 1) << run.output;
    for (const char* want : {"\nCommand usage (Strict sequence of parameters):\n  calvorl.exe -f config_file\n",
                             "\n  calvorl.exe -f c:\\user\\prime.ini\n", "\n命令行用法(参数顺序必须正确)：\n",
                             "\n例：\n  calvorl.exe -f c:\\user\\prime.ini\n"}) {
        EXPECT_NE(run.output.find(want), std::string::npos) << want << " not in:\n" << run.output;
    }
}

}  // namespace
}  // namespace vorpane::e2e
