// banner.cpp: the version banner and the usage text.
#include "framework/banner.hpp"

#include <string>
#include <string_view>

#include "framework/messages.hpp"
#include "framework/settings.hpp"

namespace vorpane {

namespace {
constexpr MessagePair kBanner{
    "*** 沃潘，版本：v20%d%d%d%d%d%d %s ***\n"
    "*** 制作：沃潘开发组 ***\n"
    "*** 主页：https://vorpane.example.org  邮件：team@vorpane.example.org ***\n",
    "*** Vorpane, Version: v20%d%d%d%d%d%d %s ***\n"
    "*** Made by the Vorpane developers ***\n"
    "*** Home: https://vorpane.example.org  Mail: team@vorpane.example.org ***\n"};

// Windows: the program's own file name, as cmd finds it, and a Windows path.
constexpr MessagePair kWindowsUsage{
    "\n命令行用法(参数顺序必须正确)：\n  %s -f config_file\n说明：\n  config_file -- 设置文件\n例：\n  %s -f "
    "c:\\user\\prime.ini\n",
    "\nCommand usage (Strict sequence of parameters):\n  %s -f config_file\nDescription:\n  config_file -- "
    "Config file\nExample:\n  %s -f c:\\user\\prime.ini\n"};

// Elsewhere: the name the program was called by (a link in the launcher's home, an installed
// "calvor"), and a path in the user's home.
constexpr MessagePair kPosixUsage{
    "\n命令行用法(参数顺序必须正确)：\n  %s -f config_file\n说明：\n  config_file -- 设置文件\n例：\n  %s -f "
    "~/primes/prime.ini\n",
    "\nCommand usage (Strict sequence of parameters):\n  %s -f config_file\nDescription:\n  config_file -- "
    "Config file\nExample:\n  %s -f ~/primes/prime.ini\n"};

constexpr bool kWindowsNames = VORPANE_WINDOWS_NAMES;

// The last part of the path the program was called by; the fixed name without ".exe" when there is
// none.
std::string called_name(const char* program_name, const char* called_as) {
    std::string_view name = called_as != nullptr ? called_as : "";
    name = name.substr(name.find_last_of('/') + 1);
    if (!name.empty()) return std::string(name);
    std::string_view fixed = program_name;
    if (fixed.ends_with(".exe")) fixed.remove_suffix(4);
    return std::string(fixed);
}

// The system the program was built for, named by the build (framework/CMakeLists.txt).
constexpr const char* kLabel = VORPANE_BUILT_FOR;
}  // namespace

void print_banner() {
    if (settings().show == 1) say(Route::print, kBanner, 0, 9, 0, 2, 0, 3, kLabel);
}

void print_usage(const char* program_name, const char* called_as) {
    if (kWindowsNames) {
        say(Route::print, kWindowsUsage, program_name, program_name);
    } else {
        const std::string name = called_name(program_name, called_as);
        say(Route::print, kPosixUsage, name.c_str(), name.c_str());
    }
    print_text("\n");
}

}  // namespace vorpane
