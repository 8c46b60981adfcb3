// actions_test.cpp: each action of the launcher as a case: what it shows, which folder it enters
// and exactly which program with which arguments it hands to the runner, in order. The expected
// texts are the launcher's documented words, typed here independently of launcher/texts.hpp.
#include "launcher/actions.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "tests/unit/launcher/fakes.hpp"

namespace vorpane::launcher::test {
namespace {

const std::string kBin = "/h/bin";
// Runs the command under sh whatever the user's shell, then that shell ($0), or sh when it is none.
const std::string kGlue = "\"$@\"; [ -x \"$0\" ] && exec \"$0\"; exec /bin/sh";

// What the runner receives for a command run in a terminal for a bash user; the title names the
// command (by default the words of `argv`).
std::string terminal(const std::vector<std::string>& argv, std::string title = {}) {
    std::string args = "-c|" + kGlue + "|/bin/bash";
    std::string words;
    for (const auto& a : argv) {
        args += "|" + a;
        words += (words.empty() ? "" : " ") + a;
    }
    return "terminal /bin/sh [" + args + "] in " + kBin + " titled Vorpane - " + (title.empty() ? words : title);
}

std::string hidden(const std::string& script) {
    return "hidden /bin/bash [-c|" + script + "] in " + kBin;
}

const std::string kNoShell = "inform 命令行方式访问失败。";
const std::string kRestoreQ = "ask 是否用默认设置替换当前设置？\n（此操作不可撤销）\n";
const std::string kBreakQ = "ask 是否清除所有的程序运行断点？\n（此操作不可撤销）\n";
const std::string kLogQ = "ask 是否清除所有的程序运行日志？\n（此操作不可撤销）\n";
const std::string kResultQ = "ask 是否清除所有的测试结果？\n（此操作不可撤销）\n";

struct Case {
    const char* name;
    std::function<void(FakePlatform&, Fields&)> prepare;
    std::function<void(Actions&, Fields&)> act;
    Journal want;
    Fields want_fields = {};
};

void none(FakePlatform&, Fields&) {}
void no_shell(FakePlatform& p, Fields&) {
    p.environment.variables.clear();
}
void says_no(FakePlatform& p, Fields&) {
    p.prompter.answer = false;
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"preset 1",
         none,
         [](Actions& a, Fields&) { a.preset(Preset::kTest1); },
         {"cd /h/bin", terminal({"./calvorh_f", "-f", "test1.ini"})}},
        {"preset 2",
         none,
         [](Actions& a, Fields&) { a.preset(Preset::kTest2); },
         {"cd /h/bin", terminal({"./calvorl", "-f", "test2.ini"})}},
        {"preset 3",
         none,
         [](Actions& a, Fields&) { a.preset(Preset::kTest3); },
         {"cd /h/bin", terminal({"./calvor", "-f", "test3.ini"})}},
        {"preset batch",
         none,
         [](Actions& a, Fields&) { a.preset(Preset::kBatch); },
         {"cd /h/bin", terminal({"/bin/sh", "./test_batch.sh"}, "./test_batch.sh")}},
        {"preset without interpreter",
         no_shell,
         [](Actions& a, Fields&) { a.preset(Preset::kTest1); },
         {kNoShell}},
        {"start test with the initial fields",
         none,
         [](Actions& a, Fields& f) { a.start_test(f); },
         {"cd /h/bin", terminal({"./calvor", "-f", "prime.ini"})}},
        {"start test, fifth mode, name with blanks",
         [](FakePlatform&, Fields& f) {
             f.config = QStringLiteral("my test.ini");
             f.mode = QStringLiteral("小数据量模式：calvorl.exe");
         },
         [](Actions& a, Fields& f) { a.start_test(f); },
         {"cd /h/bin", terminal({"./calvorl", "-f", "my test.ini"})},
         {QStringLiteral("my test.ini"), {}, QStringLiteral("小数据量模式：calvorl.exe")}},
        {"start test, name with shell characters stays one argument",
         [](FakePlatform&, Fields& f) {
             f.config = QStringLiteral("a;rm prime32.dat;.ini");
             f.mode = QStringLiteral("大数据量节约内存模式：calvorh_f.exe");
         },
         [](Actions& a, Fields& f) { a.start_test(f); },
         {"cd /h/bin", terminal({"./calvorh_f", "-f", "a;rm prime32.dat;.ini"})},
         {QStringLiteral("a;rm prime32.dat;.ini"),
          {},
          QStringLiteral("大数据量节约内存模式：calvorh_f.exe")}},
        {"start test, empty name is reported before a free mode text",
         [](FakePlatform&, Fields& f) {
             f.config.clear();
             f.mode = QStringLiteral("calvor");
         },
         [](Actions& a, Fields& f) { a.start_test(f); },
         {"inform 请输入配置文件名。"},
         {{}, {}, QStringLiteral("calvor")}},
        {"start test, free mode text",
         [](FakePlatform&, Fields& f) { f.mode = QStringLiteral("标准模式：calvor.exe "); },
         [](Actions& a, Fields& f) { a.start_test(f); },
         {"inform 请选择测试模式。"},
         {QStringLiteral("prime.ini"), {}, QStringLiteral("标准模式：calvor.exe ")}},
        {"start test, no interpreter comes first",
         [](FakePlatform& p, Fields& f) {
             no_shell(p, f);
             f.config.clear();
         },
         [](Actions& a, Fields& f) { a.start_test(f); },
         {kNoShell},
         {{}, {}, QStringLiteral("标准模式：calvor.exe")}},
        {"start test, bin cannot be entered",
         [](FakePlatform& p, Fields&) { p.folders.missing.insert(QStringLiteral("/h/bin")); },
         [](Actions& a, Fields& f) { a.start_test(f); },
         {"cd /h/bin", "inform 无法进入文件夹“/h/bin”，没有启动任何程序。"}},
        {"start test, no terminal emulator",
         [](FakePlatform& p, Fields&) { p.runner.starts = false; },
         [](Actions& a, Fields& f) { a.start_test(f); },
         {"cd /h/bin", terminal({"./calvor", "-f", "prime.ini"}),
          "inform 找不到可用的终端程序（x-terminal-emulator、xterm 等），没有启动任何程序。"}},
        {"start script, empty name",
         none,
         [](Actions& a, Fields& f) { a.start_script(f); },
         {"inform 请输入脚本文件名。"}},
        {"start script, odd name stays one argument",
         [](FakePlatform&, Fields& f) { f.script = QStringLiteral("x;rm y.sh"); },
         [](Actions& a, Fields& f) { a.start_script(f); },
         {"cd /h/bin", terminal({"/bin/sh", "./x;rm y.sh"}, "./x;rm y.sh")},
         {QStringLiteral("prime.ini"), QStringLiteral("x;rm y.sh"), QStringLiteral("标准模式：calvor.exe")}},
        {"start script, path kept as typed",
         [](FakePlatform&, Fields& f) { f.script = QStringLiteral("/tmp/run.sh"); },
         [](Actions& a, Fields& f) { a.start_script(f); },
         {"cd /h/bin", terminal({"/bin/sh", "/tmp/run.sh"}, "/tmp/run.sh")},
         {QStringLiteral("prime.ini"), QStringLiteral("/tmp/run.sh"),
          QStringLiteral("标准模式：calvor.exe")}},
        {"restore defaults, yes",
         none,
         [](Actions& a, Fields&) { a.confirmed(texts::kRestoreDefaults); },
         {kRestoreQ, "cd /h/bin", hidden("find backup -maxdepth 1 -type f -exec cp -f '{}' . ';'"),
          "inform 已经恢复默认设置。"}},
        {"clear break points, yes",
         none,
         [](Actions& a, Fields&) { a.confirmed(texts::kClearBreakPoints); },
         {kBreakQ, "cd /h/bin",
          hidden("find . -maxdepth 1 -type f '(' -name '*.chk' -o -name '*.ch_' ')' -delete"),
          "inform 已经清除所有的程序运行断点。"}},
        {"clear log, yes",
         none,
         [](Actions& a, Fields&) { a.confirmed(texts::kClearLog); },
         {kLogQ, "cd /h/bin", hidden("rm -f Vorpane.log"), "inform 已经清除所有的程序运行日志。"}},
        {"clear results, yes",
         none,
         [](Actions& a, Fields&) { a.confirmed(texts::kClearResults); },
         {kResultQ, "cd /h/bin", hidden("rm -f calvor.txt"), "inform 已经清除所有的测试结果。"}},
        {"clear results, no runs nothing",
         says_no,
         [](Actions& a, Fields&) { a.confirmed(texts::kClearResults); },
         {kResultQ}},
        {"restore defaults, no runs nothing",
         says_no,
         [](Actions& a, Fields&) { a.confirmed(texts::kRestoreDefaults); },
         {kRestoreQ}},
        {"clear log without interpreter asks nothing",
         no_shell,
         [](Actions& a, Fields&) { a.confirmed(texts::kClearLog); },
         {kNoShell}},
        {"edit empty configuration fills in prime.ini",
         [](FakePlatform&, Fields& f) { f.config.clear(); },
         [](Actions& a, Fields& f) { a.edit_config(f); },
         {"cd /h/bin", "open file:///h/bin/prime.ini"}},
        {"edit configuration keeps the name",
         [](FakePlatform&, Fields& f) { f.config = QStringLiteral("test2.ini"); },
         [](Actions& a, Fields& f) { a.edit_config(f); },
         {"cd /h/bin", "open file:///h/bin/test2.ini"},
         {QStringLiteral("test2.ini"), {}, QStringLiteral("标准模式：calvor.exe")}},
        {"edit empty script fills in test_batch.sh",
         none,
         [](Actions& a, Fields& f) { a.edit_script(f); },
         {"cd /h/bin", "open file:///h/bin/test_batch.sh"},
         {QStringLiteral("prime.ini"), QStringLiteral("test_batch.sh"),
          QStringLiteral("标准模式：calvor.exe")}},
        {"view results without interpreter still works",
         no_shell,
         [](Actions& a, Fields&) { a.view_results(); },
         {"cd /h/bin", "open file:///h/bin/calvor.txt"}},
        {"view log",
         none,
         [](Actions& a, Fields&) { a.view_log(); },
         {"cd /h/bin", "open file:///h/bin/Vorpane.log"}},
        {"documentation",
         none,
         [](Actions& a, Fields&) { a.documentation(); },
         {"cd /h", "open file:///h/doc"}},
        {"online help",
         none,
         [](Actions& a, Fields&) { a.online_help(); },
         {"open https://vorpane.example.org/help/"}},
        {"digest check: note first, then the list",
         none,
         [](Actions& a, Fields&) { a.digest_check(); },
         {"inform 注意：md5.txt 中的校验值与软件放在一起，同样可能被改动。\n"
          "请到我们的网站核对软件作者发布的校验值：\nhttps://vorpane.example.org/md5/\n\n"
          "在主文件夹中运行 md5sum -c md5/md5.txt 即可逐一校验。",
          "cd /h", "open file:///h/md5/md5.txt"}},
        {"about: box, then the home page",
         none,
         [](Actions& a, Fields&) { a.about(); },
         {"inform Vorpane  v20090203\n\n制作：Vorpane 开发组\n主页：https://vorpane.example.org/\n"
          "邮箱：vorpane@example.org",
          "open https://vorpane.example.org/"}},
        {"opening, a draw not divisible by ten",
         none,
         [](Actions& a, Fields&) { a.opened(7); },
         {"cd /h/bin"}},
        {"opening without bin/ complains about nothing yet",
         [](FakePlatform& p, Fields&) { p.folders.missing.insert(QStringLiteral("/h/bin")); },
         [](Actions& a, Fields&) { a.opened(7); },
         {"cd /h/bin"}},
        {"opening, a draw divisible by ten welcomes",
         none,
         [](Actions& a, Fields&) { a.opened(30); },
         {"cd /h/bin",
          "inform   欢迎使用 Vorpane 沃潘！\n\n制作：Vorpane 开发组\n主页：https://vorpane.example.org/\n"
          "邮箱：vorpane@example.org\n\n如果您觉得这个软件好，请向朋友推荐。\n"
          "如果您觉得有不足之处，请向我们提意见。\n您的支持是我们前进的动力！"}},
    };
    return all;
}

TEST(LauncherActions, EachActionShowsAndStartsExactlyThis) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        FakePlatform fakes;
        Fields fields;
        c.prepare(fakes, fields);
        Actions actions(QStringLiteral("/h"), fakes.platform());
        c.act(actions, fields);
        EXPECT_EQ(fakes.journal, c.want);
        EXPECT_EQ(fields.config, c.want_fields.config);
        EXPECT_EQ(fields.script, c.want_fields.script);
        EXPECT_EQ(fields.mode, c.want_fields.mode);
    }
}

TEST(LauncherActions, EveryTestModeRunsItsProgram) {
    // The five entries of the combo box and the programs they stand for.
    const std::vector<std::pair<QString, std::string>> modes = {
        {QStringLiteral("标准模式：calvor.exe"), "./calvor"},
        {QStringLiteral("标准节约内存模式：calvor_f.exe"), "./calvor_f"},
        {QStringLiteral("大数据量模式：calvorh.exe"), "./calvorh"},
        {QStringLiteral("大数据量节约内存模式：calvorh_f.exe"), "./calvorh_f"},
        {QStringLiteral("小数据量模式：calvorl.exe"), "./calvorl"},
    };
    for (const auto& [mode, program] : modes) {
        SCOPED_TRACE(text(mode));
        FakePlatform fakes;
        Actions actions(QStringLiteral("/h"), fakes.platform());
        actions.start_test(Fields{QStringLiteral("test3.ini"), {}, mode});
        EXPECT_EQ(fakes.journal, (Journal{"cd /h/bin", terminal({program, "-f", "test3.ini"})}));
    }
}

TEST(LauncherActions, WhatTheDesktopCannotOpenIsNamedInAMessage) {
    // The eight buttons that open a file, a folder or a page, with xdg-open missing.
    struct OpenCase {
        const char* name;
        std::function<void(Actions&)> act;
        Journal want_before;  // up to and including the open
        std::string target;   // as the message names it
    };
    const std::vector<OpenCase> cases = {
        {"test results", [](Actions& a) { a.view_results(); }, {"cd /h/bin", "open file:///h/bin/calvor.txt"},
         "/h/bin/calvor.txt"},
        {"log", [](Actions& a) { a.view_log(); }, {"cd /h/bin", "open file:///h/bin/Vorpane.log"}, "/h/bin/Vorpane.log"},
        {"edit configuration",
         [](Actions& a) {
             Fields f;
             a.edit_config(f);
         },
         {"cd /h/bin", "open file:///h/bin/prime.ini"},
         "/h/bin/prime.ini"},
        {"edit script",
         [](Actions& a) {
             Fields f;
             a.edit_script(f);
         },
         {"cd /h/bin", "open file:///h/bin/test_batch.sh"},
         "/h/bin/test_batch.sh"},
        {"documentation", [](Actions& a) { a.documentation(); }, {"cd /h", "open file:///h/doc"}, "/h/doc"},
        {"online help", [](Actions& a) { a.online_help(); }, {"open https://vorpane.example.org/help/"},
         "https://vorpane.example.org/help/"},
        {"page after the about box",
         [](Actions& a) { a.about(); },
         {"inform Vorpane  v20090203\n\n制作：Vorpane 开发组\n主页：https://vorpane.example.org/\n"
          "邮箱：vorpane@example.org",
          "open https://vorpane.example.org/"},
         "https://vorpane.example.org/"},
        {"list after the digest note",
         [](Actions& a) { a.digest_check(); },
         {"inform 注意：md5.txt 中的校验值与软件放在一起，同样可能被改动。\n"
          "请到我们的网站核对软件作者发布的校验值：\nhttps://vorpane.example.org/md5/\n\n"
          "在主文件夹中运行 md5sum -c md5/md5.txt 即可逐一校验。",
          "cd /h", "open file:///h/md5/md5.txt"},
         "/h/md5/md5.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fakes;
        fakes.opener.opens = false;
        Actions actions(QStringLiteral("/h"), fakes.platform());
        c.act(actions);
        Journal want = c.want_before;
        want.push_back("inform 无法打开“" + c.target + "”：桌面没有可以打开它的程序（请安装 xdg-utils，它提供 xdg-open）。\n" +
                       "Cannot open '" + c.target +
                       "': the desktop has no program to open it (install xdg-utils, which provides xdg-open).");
        EXPECT_EQ(fakes.journal, want);
    }
}

TEST(LauncherActions, BrowseKeepsOnlyTheFileName) {
    EXPECT_EQ(chosen_name(QStringLiteral("/home/user/elsewhere/my.ini")), QStringLiteral("my.ini"));
    EXPECT_EQ(chosen_name(QStringLiteral("/h/bin/test_batch.sh")), QStringLiteral("test_batch.sh"));
    EXPECT_EQ(chosen_name(QString()), std::nullopt);  // cancelled
}

}  // namespace
}  // namespace vorpane::launcher::test
