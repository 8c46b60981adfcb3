// banner.cpp: the version banner and the usage text.
#include "framework/banner.hpp"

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

constexpr MessagePair kUsage{
    "\n命令行用法(参数顺序必须正确)：\n  %s -f config_file\n说明：\n  config_file -- 设置文件\n例：\n  %s -f "
    "c:\\user\\prime.ini\n",
    "\nCommand usage (Strict sequence of parameters):\n  %s -f config_file\nDescription:\n  config_file -- "
    "Config file\nExample:\n  %s -f c:\\user\\prime.ini\n"};

// The system the program was built for, named by the build (framework/CMakeLists.txt).
constexpr const char* kLabel = VORPANE_BUILT_FOR;
}  // namespace

void print_banner() {
    if (settings().show == 1) say(Route::print, kBanner, 0, 9, 0, 2, 0, 3, kLabel);
}

void print_usage(const char* program_name) {
    say(Route::print, kUsage, program_name, program_name);
    print_text("\n");
}

}  // namespace vorpane
