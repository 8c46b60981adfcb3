// windows_dialog_test.cpp: the Windows launcher (build-windows/home/Vorpane.exe) under Wine on an X
// server of the test's own: its window is 320 x 200 dialog units of its 9-point 宋体 on the screen,
// and a click on 典型测试二 at that button's place starts calvorl.exe through "cmd /k" in the home's
// bin\, where calvorl writes its result and its log record, and the console stays open after it.
// The Wine prefix is the test's own (in the build tree), so ending it ends only what the test started.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "tests/e2e/launcher/own_display.hpp"
#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::launcher::e2e {
namespace {

namespace fs = std::filesystem;
using vorpane::e2e::Background;
using vorpane::e2e::read_file;
using vorpane::e2e::write_file;

const fs::path kWindowsHome = VORPANE_WINDOWS_HOME;
const fs::path kPrefix = VORPANE_LAUNCHER_WINE_PREFIX;
const fs::path kScreenshot = VORPANE_WINDOWS_SCREENSHOT;

constexpr const char* kCaption = "Vorpane 沃潘";

// The button 典型测试二 in the window's template: x, y, width, height in dialog units.
struct Units {
    long x, y, width, height;
};
constexpr Units kTest2{57, 7, 50, 14};

// Pixels of `units` dialog units for base units `base` (4 horizontal or 8 vertical units make
// `base` pixels), rounded as MulDiv rounds.
long pixels(long units, long base, long per_base) {
    return (units * base + per_base / 2) / per_base;
}

// A program's full path from PATH; empty when it is not there.
std::string on_path(const std::string& name) {
    const std::string folders = std::getenv("PATH") ? std::getenv("PATH") : "";
    std::stringstream list(folders);
    for (std::string folder; std::getline(list, folder, ':');) {
        const fs::path candidate = fs::path(folder) / name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// Runs a tool in `folder` to its end (at most two minutes) and gives what it printed; its status in
// `status`.
std::string run(const fs::path& folder, const std::vector<std::string>& argv, int* status = nullptr) {
    Background program = vorpane::e2e::start_program(folder, argv, folder / "tool-output.txt");
    const auto result = vorpane::e2e::wait_program(program, std::chrono::minutes(2));
    if (status != nullptr) *status = result.status;
    return result.output;
}

// Polls `ready` until it holds, for at most `limit`.
bool wait_until(const std::function<bool()>& ready, std::chrono::seconds limit = std::chrono::seconds(120)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// "name value value ..." lines.
std::map<std::string, std::vector<std::string>> fields_of(const std::string& text) {
    std::map<std::string, std::vector<std::string>> fields;
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::stringstream words(line);
        std::string name;
        words >> name;
        for (std::string word; words >> word;) fields[name].push_back(word);
    }
    return fields;
}

long number(const std::map<std::string, std::vector<std::string>>& fields, const std::string& name, size_t i) {
    auto it = fields.find(name);
    return it == fields.end() || it->second.size() <= i ? -1 : std::stol(it->second[i]);
}

// xwininfo's "  Width: 560" and the like.
long xwininfo_value(const std::string& text, const std::string& label) {
    const auto at = text.find(label);
    return at == std::string::npos ? -1 : std::stol(text.substr(at + label.size()));
}

// The XWD header (big-endian 32-bit words): word 4 is the image's width, word 5 its height.
std::pair<long, long> xwd_size(const fs::path& file) {
    const std::string data = read_file(file);
    const auto word = [&](size_t i) {
        long value = 0;
        for (size_t b = 0; b < 4; ++b) value = value * 256 + static_cast<unsigned char>(data[i * 4 + b]);
        return value;
    };
    return data.size() < 100 ? std::pair{-1L, -1L} : std::pair{word(4), word(5)};
}

// Processes of the test's Wine prefix whose command line (as Wine shows a Windows program's: its own
// command line) contains `text`.
std::vector<std::string> processes_with(const std::string& text) {
    const std::string prefix = std::string("WINEPREFIX=") + kPrefix.string() + '\0';
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::string line = read_file(entry.path() / "cmdline");
        for (char& c : line) c = c == '\0' ? ' ' : c;
        if (line.find(text) != std::string::npos &&
            read_file(entry.path() / "environ").find(prefix) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

// Text as regedit reads it: UTF-16LE after its byte order mark.
std::string utf16le(const std::u16string& text) {
    std::string bytes = "\xff\xfe";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xff);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// A Windows path for a path of this system, through Wine's drive Z:.
std::string windows_path(const fs::path& path) {
    std::string text = "Z:" + path.string();
    for (char& c : text) c = c == '/' ? '\\' : c;
    return text;
}

class LauncherOnWine : public vorpane::e2e::WorkFolder {
protected:
    void SetUp() override {
        WorkFolder::SetUp();
        for (const char* tool : {"wine", "wineserver", "wineboot", "Xvfb", "xdotool", "xwininfo", "xwd"}) {
            ASSERT_FALSE(on_path(tool).empty()) << tool << " is missing: scripts/setup.sh installs it";
        }
        ASSERT_TRUE(fs::exists(kWindowsHome / "Vorpane.exe")) << kWindowsHome / "Vorpane.exe"
                                                              << " is missing: build it with scripts/build-windows.sh";
        home = dir / "home";
        fs::create_directories(home / "bin");
        for (const char* program : {"calvor", "calvor_f", "calvorh", "calvorh_f", "calvorl"}) {
            const fs::path from = kWindowsHome / "bin" / (std::string(program) + ".exe");
            ASSERT_TRUE(fs::exists(from)) << from << " is missing: build it with scripts/build-windows.sh";
            fs::copy_file(from, home / "bin" / from.filename());
        }
        // A short interval, in English, so that the run and its final log record come at once.
        write_file(home / "bin" / "test2.ini", "language=2\nthreads=2\nminimal=1000\nmaximum=1100\n");

        ASSERT_TRUE(display.start()) << "cannot start Xvfb";
        ::setenv("DISPLAY", display.name().c_str(), 1);
        ::setenv("WINEPREFIX", kPrefix.c_str(), 1);
        ::setenv("WINEDEBUG", "-all", 1);
        wine = on_path("wine");
        wineserver = on_path("wineserver");
        if (!fs::exists(kPrefix / "system.reg")) {
            fs::create_directories(kPrefix);
            // Without Mono and Gecko, whose installers would wait for a click on the test's display.
            ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
            run(dir, {on_path("wineboot"), "-i"});
            run(dir, {wineserver, "-w"});
            ::unsetenv("WINEDLLOVERRIDES");
            ASSERT_TRUE(fs::exists(kPrefix / "system.reg")) << "wineboot made no prefix in " << kPrefix;
        }
        // Wine has no 宋体; the Chinese face the machine has takes its place, so that the captions are
        // legible in the screenshot (the sizes follow whichever face it is).
        write_file(dir / "fonts.reg", utf16le(u"Windows Registry Editor Version 5.00\r\n\r\n"
                                              u"[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"
                                              u"\"宋体\"=\"WenQuanYi Micro Hei\"\r\n"
                                              u"\"SimSun\"=\"WenQuanYi Micro Hei\"\r\n"));
        int status = -1;
        run(dir, {wine, "regedit", "/S", windows_path(dir / "fonts.reg")}, &status);
        ASSERT_EQ(status, 0) << "regedit could not take the font replacement";
    }

    void TearDown() override {
        // Ends the launcher, cmd and its console: every process of the test's own prefix.
        if (!wineserver.empty()) run(dir, {wineserver, "-k"});
        if (launcher.pid > 0) vorpane::e2e::wait_program(launcher, std::chrono::seconds(30));
        WorkFolder::TearDown();
    }

    OwnDisplay display;
    fs::path home;
    std::string wine, wineserver;
    Background launcher;
};

TEST_F(LauncherOnWine, TheWindowHasItsSizeInDialogUnitsAndTest2StartsCalvorlThroughCmdK) {
    const fs::path geometry = dir / "geometry.txt";
    launcher = vorpane::e2e::start_program(
        home, {wine, (kWindowsHome / "Vorpane.exe").string(), "--geometry", windows_path(geometry)},
        dir / "launcher.out");
    // Whole once its last line, the font's name, has its line end.
    ASSERT_TRUE(wait_until([&] {
        const std::string text = read_file(geometry);
        return text.find("\nfont ") != std::string::npos && text.back() == '\n';
    })) << "the launcher wrote no geometry: "
        << read_file(dir / "launcher.out");
    const auto g = fields_of(read_file(geometry));

    // The font of the template, at 9 points on this screen.
    const long dpi = number(g, "dpi", 0);
    ASSERT_GT(dpi, 0);
    EXPECT_EQ(g.at("font").at(0), "宋体");
    EXPECT_EQ(number(g, "font_height", 0), -((9 * dpi + 36) / 72));

    // 320 x 200 dialog units of that font, as the base units give them.
    const long base_x = number(g, "base_units", 0), base_y = number(g, "base_units", 1);
    ASSERT_GT(base_x, 0);
    ASSERT_GT(base_y, 0);
    const long width = pixels(320, base_x, 4), height = pixels(200, base_y, 8);
    EXPECT_EQ(number(g, "template_size", 0), width);
    EXPECT_EQ(number(g, "template_size", 1), height);
    EXPECT_EQ(number(g, "client_size", 0), width);
    EXPECT_EQ(number(g, "client_size", 1), height);

    // The window as the X server has it: the client area at its place on the screen.
    std::string window;
    ASSERT_TRUE(wait_until([&] {
        std::stringstream ids(run(dir, {on_path("xdotool"), "search", "--name", std::string("^") + kCaption + "$"}));
        return static_cast<bool>(ids >> window);
    })) << "no X window named "
        << kCaption;
    const std::string info = run(dir, {on_path("xwininfo"), "-id", window});
    EXPECT_EQ(xwininfo_value(info, "Width: "), width) << info;
    EXPECT_EQ(xwininfo_value(info, "Height: "), height) << info;
    const long left = number(g, "client_origin", 0), top = number(g, "client_origin", 1);
    EXPECT_EQ(xwininfo_value(info, "Absolute upper-left X: "), left) << info;
    EXPECT_EQ(xwininfo_value(info, "Absolute upper-left Y: "), top) << info;

    // The screenshot, kept in the build tree for a person to look at (xwud -in FILE).
    const fs::path shot = dir / "window.xwd";
    run(dir, {on_path("xwd"), "-id", window, "-silent", "-out", shot.string()});
    EXPECT_EQ(xwd_size(shot), (std::pair{width, height}));
    std::error_code ignored;
    fs::copy_file(shot, kScreenshot, fs::copy_options::overwrite_existing, ignored);

    // 典型测试二, clicked in its middle.
    const long x = left + pixels(kTest2.x, base_x, 4) + pixels(kTest2.width, base_x, 4) / 2;
    const long y = top + pixels(kTest2.y, base_y, 8) + pixels(kTest2.height, base_y, 8) / 2;
    run(dir, {on_path("xdotool"), "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});

    // calvorl ran in bin\: its final record in the shared log, its primes in the result file.
    const fs::path log = home / "bin" / "Vorpane.log";
    ASSERT_TRUE(wait_until([&] {
        return read_file(log).find("Calculating 64bit primes OK (range 1000 -1100)") != std::string::npos;
    })) << "no final record of calvorl in "
        << log << ": " << read_file(log);
    EXPECT_NE(read_file(home / "bin" / "calvor.txt").find("calvorl.exe"), std::string::npos);

    // Started by the interpreter with " /k": once calvorl has ended, cmd is still there, and so is
    // its console window, titled after the command.
    const std::string command = "cmd.exe /k calvorl.exe -f test2.ini";
    ASSERT_TRUE(wait_until([&] {
        return processes_with("calvorl.exe -f test2.ini").size() == processes_with(command).size();
    })) << "calvorl did not end";
    EXPECT_EQ(processes_with(command).size(), 1u) << "no cmd /k for calvorl";
    const std::string console =
        run(dir, {on_path("xdotool"), "search", "--name", "^Vorpane - calvorl.exe -f test2.ini$"});
    EXPECT_FALSE(console.empty()) << "no console window titled after the command";
}

}  // namespace
}  // namespace vorpane::launcher::e2e
