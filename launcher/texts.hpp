// texts.hpp: the launcher's own words (it speaks Chinese only) and the test modes it offers; the
// words that differ on Windows (scripts, commands, the digest tool) are in system.hpp.
#pragma once

#include <array>
#include <string_view>

namespace vorpane::launcher::texts {

inline constexpr std::string_view kProgramName = "Vorpane";
inline constexpr std::string_view kCaption = "Vorpane 沃潘";

inline constexpr std::string_view kNoInterpreter = "命令行方式访问失败。";
inline constexpr std::string_view kNoConfigName = "请输入配置文件名。";
inline constexpr std::string_view kNoMode = "请选择测试模式。";
inline constexpr std::string_view kNoScriptName = "请输入脚本文件名。";
// %1: the folder that could not be made current.
inline constexpr std::string_view kNoFolder = "无法进入文件夹“%1”，没有启动任何程序。";

// %1: the command interpreter.
inline constexpr std::string_view kStartFailed = "无法启动“%1”。";

// The launcher's own failures that the dialog's fixed texts do not cover, in both languages: the
// Chinese line first, since the launcher speaks Chinese, then the English one.
struct Pair {
    std::string_view chinese;
    std::string_view english;
};
// %1: the file, folder or web page that the desktop could not open.
inline constexpr Pair kCannotOpen{
    "无法打开“%1”：桌面没有可以打开它的程序（请安装 xdg-utils，它提供 xdg-open）。",
    "Cannot open '%1': the desktop has no program to open it (install xdg-utils, which provides xdg-open)."};
// %1: the same; %2: the program that should have opened it (xdg-open); %3: how it ended.
inline constexpr Pair kOpenerFailed{"无法打开“%1”：“%2”没有打开它（%3）。",
                                    "Cannot open '%1': '%2' did not open it (%3)."};
// %1, %2: the same.
inline constexpr Pair kOpenerNotStarted{"无法打开“%1”：无法启动“%2”。", "Cannot open '%1': '%2' could not be started."};
// %1: the same, where the system itself found no way to open it (Windows' shell); its reason follows.
inline constexpr Pair kSystemCannotOpen{"无法打开“%1”。", "Cannot open '%1'."};
// What follows when a text file could not be opened by the desktop; %1: the program shown in the
// terminal (sensible-editor, editor, less, more).
inline constexpr Pair kShownInTerminal{"已改为在终端窗口中用 %1 打开它。",
                                       "It is opened in a terminal window with %1 instead."};
inline constexpr Pair kNotInTerminalEither{"在终端窗口中用 %1 打开它也失败了：",
                                           "Opening it in a terminal window with %1 failed too:"};
inline constexpr Pair kNoViewer{
    "也找不到可以在终端中打开它的程序（sensible-editor、editor、less、more），请安装 less 或 nano。",
    "Nor is there a program to open it in a terminal (sensible-editor, editor, less, more): install less or nano."};
// What follows for a web page, and for any other file or folder.
inline constexpr Pair kOpenInBrowser{"请把这个网址复制到浏览器中打开。", "Copy the address into a web browser to open it."};
inline constexpr Pair kOpenOtherwise{"请用其他程序打开它。", "Open it with another program."};

inline constexpr Pair kNoTerminal{
    "找不到可用的终端程序（xterm 等），没有启动任何程序。请安装 xterm。",
    "No usable terminal program (xterm or another) was found; nothing was started. Install xterm."};
// %1: the file that x-terminal-emulator finally names.
inline constexpr Pair kUnknownTerminal{
    "找不到可用的终端程序，没有启动任何程序：x-terminal-emulator 是“%1”，Vorpane 不知道怎样让它运行命令。请安装 xterm。",
    "No usable terminal program, nothing was started: x-terminal-emulator is '%1', which Vorpane does not know how "
    "to run a command in. Install xterm."};
// %1: the terminal; %2: the command it was to run; %3: how it ended.
inline constexpr Pair kTerminalEnded{"终端程序“%1”没有运行“%2”：它一启动就结束了（%3）。",
                                     "The terminal '%1' did not run '%2': it ended at once (%3)."};
// %1, %2: the same.
inline constexpr Pair kTerminalNotStarted{"无法启动终端程序“%1”，没有运行“%2”。",
                                          "Cannot start the terminal '%1'; '%2' did not run."};
// How a program ended; %1: its exit status or the signal's number.
inline constexpr Pair kExitStatus{"退出状态 %1", "exit status %1"};
inline constexpr Pair kKilledBySignal{"被信号 %1 终止", "killed by signal %1"};

// %1: the folder that is missing (the installed share folder, the calculators' folder) or that
// could not be made in the user's own home.
inline constexpr Pair kNoHome{"无法建立 Vorpane 的主文件夹：“%1”不存在或无法创建。",
                              "Cannot set up Vorpane's home folder: '%1' is missing or cannot be made."};
// Printed on standard error, in one line, when no display is named at all.
inline constexpr Pair kNoDisplay{"Vorpane 需要图形显示（DISPLAY、WAYLAND_DISPLAY 和 QT_QPA_PLATFORM 都没有设置）。",
                                 "Vorpane needs a graphical display (none of DISPLAY, WAYLAND_DISPLAY and "
                                 "QT_QPA_PLATFORM is set)."};

// A terminal window's title; %1: the command it runs.
inline constexpr std::string_view kTerminalTitle = "Vorpane - %1";

inline constexpr std::string_view kDefaultConfig = "prime.ini";
inline constexpr std::string_view kDefaultScript = "test_batch.sh";
inline constexpr std::string_view kConfigPattern = "*.ini";
inline constexpr std::string_view kScriptPattern = "*.sh";
inline constexpr std::string_view kResultFile = "calvor.txt";
inline constexpr std::string_view kLogFile = "Vorpane.log";
inline constexpr std::string_view kDigestFile = "md5/md5.txt";
inline constexpr std::string_view kGuideFile = "doc/guide.md";
// In a user's home folder, made by the launcher; on Windows under %LOCALAPPDATA%.
inline constexpr std::string_view kUserHomeName = "vorpane";
inline constexpr std::string_view kWindowsUserHomeName = "Vorpane";

struct TestMode {
    std::string_view text;     // shown in the combo box
    std::string_view program;  // started from bin/
};
inline constexpr std::array<TestMode, 5> kTestModes{{
    {"标准模式：calvor.exe", "calvor"},
    {"标准节约内存模式：calvor_f.exe", "calvor_f"},
    {"大数据量模式：calvorh.exe", "calvorh"},
    {"大数据量节约内存模式：calvorh_f.exe", "calvorh_f"},
    {"小数据量模式：calvorl.exe", "calvorl"},
}};

// The maker's pages. The suite has no web site of its own yet; these reserved example addresses
// are the one place to change when it has.
inline constexpr std::string_view kHomePage = "https://vorpane.example.org/";
inline constexpr std::string_view kHelpPage = "https://vorpane.example.org/help/";
inline constexpr std::string_view kDigestPage = "https://vorpane.example.org/md5/";
inline constexpr std::string_view kMakerLines =
    "制作：沃潘开发组\n"
    "主页：https://vorpane.example.org/\n"
    "邮箱：team@vorpane.example.org";

inline constexpr std::string_view kWelcome =
    "  欢迎使用 Vorpane 沃潘！\n"
    "\n"
    "制作：沃潘开发组\n"
    "主页：https://vorpane.example.org/\n"
    "邮箱：team@vorpane.example.org\n"
    "\n"
    "如果您觉得这个软件好，请向朋友推荐。\n"
    "如果您觉得有不足之处，请向我们提意见。\n"
    "您的支持是我们前进的动力！";

// The version numbers, shown run together as "v20090203".
inline constexpr std::array<int, 5> kVersion{2009, 0, 2, 0, 3};

inline constexpr std::string_view kDigestNote =
    "注意：md5.txt 中的校验值与软件放在一起，同样可能被改动。\n"
    "请到我们的网站核对软件作者发布的校验值：\n"
    "https://vorpane.example.org/md5/\n"
    "\n"
    "在主文件夹中运行 md5sum -c md5/md5.txt 即可逐一校验。";

struct Confirmation {
    std::string_view question;
    std::string_view script;  // fixed text, no user input: safe for any interpreter
    std::string_view done;
};
// The scripts avoid shell globs, whose unmatched patterns abort a command in some shells.
inline constexpr Confirmation kRestoreDefaults{"是否用默认设置替换当前设置？\n（此操作不可撤销）\n",
                                               "find backup -maxdepth 1 -type f -exec cp -f '{}' . ';'",
                                               "已经恢复默认设置。"};
inline constexpr Confirmation kClearBreakPoints{
    "是否清除所有的程序运行断点？\n（此操作不可撤销）\n",
    "find . -maxdepth 1 -type f '(' -name '*.chk' -o -name '*.ch_' ')' -delete",
    "已经清除所有的程序运行断点。"};
inline constexpr Confirmation kClearLog{"是否清除所有的程序运行日志？\n（此操作不可撤销）\n",
                                        "rm -f Vorpane.log", "已经清除所有的程序运行日志。"};
inline constexpr Confirmation kClearResults{"是否清除所有的测试结果？\n（此操作不可撤销）\n",
                                            "rm -f calvor.txt", "已经清除所有的测试结果。"};

}  // namespace vorpane::launcher::texts
