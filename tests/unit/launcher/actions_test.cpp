// actions_test.cpp: each action of the launcher as a case: what it shows, which folder it enters
// and exactly which program with which arguments it hands to the runner, in order. The expected
// texts are the launcher's documented words, typed here independently of launcher/texts.hpp.
#include "launcher/actions.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "tests/unit/launcher/fakes.hpp"

namespace vorpane::launcher::test {
namespace {

// The bin folder under the home "/h" that every Actions here is given. Most expected commands run
// in it, and every log record is written there.
const std::string kBin = "/h/bin";
// Runs the command under sh whatever the user's shell, then that shell ($0), or sh when it is none.
const std::string kGlue = "\"$@\"; [ -x \"$0\" ] && exec \"$0\"; exec /bin/sh";

// What the runner receives for a command run in a terminal for a bash user; the title names the
// command (by default the words of `argv`).
std::string terminal(const std::vector<std::string>& argv, std::string title = {}) {
    // Builds the journal line the runner is expected to record. sh gets -c and the glue script,
    // then /bin/bash as $0 and the command words as "$@", all joined by |. For {"./calvor", "-f",
    // "prime.ini"} that gives "terminal /bin/sh [-c|<glue>|/bin/bash|./calvor|-f|prime.ini] in
    // /h/bin titled Vorpane - ./calvor -f prime.ini".
    std::string args = "-c|" + kGlue + "|/bin/bash";
    std::string words;
    for (const auto& a : argv) {
        args += "|" + a;
        words += (words.empty() ? "" : " ") + a;
    }
    // An explicit title replaces the joined words. That is how the batch preset and scripts show
    // "./test_batch.sh" rather than "/bin/sh ./test_batch.sh".
    return "terminal /bin/sh [" + args + "] in " + kBin + " titled Vorpane - " + (title.empty() ? words : title);
}

// The line expected for a script run with no window: bash -c with the script as its only argument,
// in the bin folder.
std::string hidden(const std::string& script) {
    return "hidden /bin/bash [-c|" + script + "] in " + kBin;
}

// Each journal line starts with the call it stands for (inform for a message box, ask for a
// yes-or-no question), then the text exactly as shown, trailing newline included.
const std::string kNoShell = "inform 命令行方式访问失败。";
const std::string kRestoreQ = "ask 是否用默认设置替换当前设置？\n（此操作不可撤销）\n";
const std::string kBreakQ = "ask 是否清除所有的程序运行断点？\n（此操作不可撤销）\n";
const std::string kLogQ = "ask 是否清除所有的程序运行日志？\n（此操作不可撤销）\n";
const std::string kResultQ = "ask 是否清除所有的测试结果？\n（此操作不可撤销）\n";
// The two halves of the message shown when no terminal can be found. The log record joins them
// with " == ", and the box joins them with a newline.
const std::string kNoTerminalZh = "找不到可用的终端程序（xterm 等），没有启动任何程序。请安装 xterm。";
const std::string kNoTerminalEn =
    "No usable terminal program (xterm or another) was found; nothing was started. Install xterm.";

// One action under test. prepare adjusts the fakes and the starting fields, act performs the
// action, and want is the whole journal in order.
struct Case {
    const char* name;
    std::function<void(FakePlatform&, Fields&)> prepare;
    std::function<void(Actions&, Fields&)> act;
    Journal want;
    // Defaults to a freshly made Fields, so a case that leaves it out expects the action to leave
    // config, script and mode as they started.
    Fields want_fields = {};
};

void none(FakePlatform&, Fields&) {}
// Empties the environment. The cases using it expect the no-interpreter message to be the whole
// journal, except viewing results, which opens its file all the same.
void no_shell(FakePlatform& p, Fields&) {
    p.environment.variables.clear();
}
void says_no(FakePlatform& p, Fields&) {
    // Makes every question answer no, so those cases expect the ask line and nothing after it.
    p.prompter.answer = false;
}

// Built once. Each run below makes its own fakes and fields, so the cases share no state.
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
             // The fifth combo entry maps to ./calvorl. A name with a blank must reach the runner
             // as one word, "my test.ini", not as two.
             f.config = "my test.ini";
             f.mode = "小数据量模式：calvorl.exe";
         },
         [](Actions& a, Fields& f) { a.start_test(f); },
         {"cd /h/bin", terminal({"./calvorl", "-f", "my test.ini"})},
         {"my test.ini", {}, "小数据量模式：calvorl.exe"}},
        {"start test, name with shell characters stays one argument",
         [](FakePlatform&, Fields& f) {
             // The semicolons stay inside one argument: the words reach sh as "$@" after the glue,
             // never as part of the -c script, so the shell does not read them as commands.
             f.config = "a;rm prime32.dat;.ini";
             f.mode = "大数据量节约内存模式：calvorh_f.exe";
         },
         [](Actions& a, Fields& f) { a.start_test(f); },
         {"cd /h/bin", terminal({"./calvorh_f", "-f", "a;rm prime32.dat;.ini"})},
         {"a;rm prime32.dat;.ini",
          {},
          "大数据量节约内存模式：calvorh_f.exe"}},
        {"start test, empty name is reported before a free mode text",
         [](FakePlatform&, Fields& f) {
             // Both checks fail here, yet only the empty-name message is expected. So the name is
             // checked before the mode text, and "calvor" is not one of the five entries.
             f.config.clear();
             f.mode = "calvor";
         },
         [](Actions& a, Fields& f) { a.start_test(f); },
         {"inform 请输入配置文件名。"},
         {{}, {}, "calvor"}},
        {"start test, free mode text",
         [](FakePlatform&, Fields& f) { f.mode = "标准模式：calvor.exe "; },
         [](Actions& a, Fields& f) { a.start_test(f); },
         {"inform 请选择测试模式。"},
         {"prime.ini", {}, "标准模式：calvor.exe "}},
        {"start test, no interpreter comes first",
         [](FakePlatform& p, Fields& f) {
             // With no interpreter and an empty name, only the no-interpreter message is expected,
             // so that check comes first.
             no_shell(p, f);
             f.config.clear();
         },
         [](Actions& a, Fields& f) { a.start_test(f); },
         {kNoShell},
         {{}, {}, "标准模式：calvor.exe"}},
        {"start test, bin cannot be entered",
         [](FakePlatform& p, Fields&) { p.folders.missing.insert("/h/bin"); },
         [](Actions& a, Fields& f) { a.start_test(f); },
         {"cd /h/bin", "inform 无法进入文件夹“/h/bin”，没有启动任何程序。"}},
        {"start test, no terminal emulator",
         [](FakePlatform& p, Fields&) { p.runner.failure = StartFailure{}; },
         [](Actions& a, Fields& f) { a.start_test(f); },
         {"cd /h/bin", terminal({"./calvor", "-f", "prime.ini"}),
          "log in /h/bin: " + kNoTerminalZh + " == " + kNoTerminalEn, "inform " + kNoTerminalZh + "\n" + kNoTerminalEn}},
        {"start script, empty name",
         none,
         [](Actions& a, Fields& f) { a.start_script(f); },
         {"inform 请输入脚本文件名。"}},
        {"start script, odd name stays one argument",
         [](FakePlatform&, Fields& f) { f.script = "x;rm y.sh"; },
         [](Actions& a, Fields& f) { a.start_script(f); },
         {"cd /h/bin", terminal({"/bin/sh", "./x;rm y.sh"}, "./x;rm y.sh")},
         {"prime.ini", "x;rm y.sh", "标准模式：calvor.exe"}},
        {"start script, path kept as typed",
         [](FakePlatform&, Fields& f) { f.script = "/tmp/run.sh"; },
         [](Actions& a, Fields& f) { a.start_script(f); },
         {"cd /h/bin", terminal({"/bin/sh", "/tmp/run.sh"}, "/tmp/run.sh")},
         {"prime.ini", "/tmp/run.sh",
          "标准模式：calvor.exe"}},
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
         [](FakePlatform&, Fields& f) { f.config = "test2.ini"; },
         [](Actions& a, Fields& f) { a.edit_config(f); },
         {"cd /h/bin", "open file:///h/bin/test2.ini"},
         {"test2.ini", {}, "标准模式：calvor.exe"}},
        {"edit empty script fills in test_batch.sh",
         none,
         [](Actions& a, Fields& f) { a.edit_script(f); },
         {"cd /h/bin", "open file:///h/bin/test_batch.sh"},
         {"prime.ini", "test_batch.sh",
          "标准模式：calvor.exe"}},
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
         {"inform Vorpane  v20090203\n\n制作：沃潘开发组\n主页：https://vorpane.example.org/\n"
          "邮箱：team@vorpane.example.org",
          "open https://vorpane.example.org/"}},
        {"opening, a draw not divisible by ten",
         none,
         [](Actions& a, Fields&) { a.opened(7); },
         {"cd /h/bin"}},
        {"opening without bin/ complains about nothing yet",
         [](FakePlatform& p, Fields&) { p.folders.missing.insert("/h/bin"); },
         [](Actions& a, Fields&) { a.opened(7); },
         {"cd /h/bin"}},
        {"opening, a draw divisible by ten welcomes",
         none,
         [](Actions& a, Fields&) { a.opened(30); },
         {"cd /h/bin",
          "inform   欢迎使用 Vorpane 沃潘！\n\n制作：沃潘开发组\n主页：https://vorpane.example.org/\n"
          "邮箱：team@vorpane.example.org\n\n如果您觉得这个软件好，请向朋友推荐。\n"
          "如果您觉得有不足之处，请向我们提意见。\n您的支持是我们前进的动力！"}},
    };
    return all;
}

// Every case runs against its own FakePlatform and Fields, so journal lines from one case cannot
// leak into the next.
TEST(LauncherActions, EachActionShowsAndStartsExactlyThis) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        FakePlatform fakes;
        Fields fields;
        // prepare runs before Actions is made, so a missing folder or an emptied environment is
        // already in place when it is built.
        c.prepare(fakes, fields);
        // Home is "/h"; the bin paths in the expected lines, such as /h/bin/prime.ini, follow from
        // it.
        Actions actions("/h", fakes.platform());
        c.act(actions, fields);
        EXPECT_EQ(fakes.journal, c.want);
        // Fields are compared member by member, so a failure names the one that changed.
        EXPECT_EQ(fields.config, c.want_fields.config);
        EXPECT_EQ(fields.script, c.want_fields.script);
        EXPECT_EQ(fields.mode, c.want_fields.mode);
    }
}

// Each of the five mode texts, exactly as in the combo box, must start its own program with the
// same configuration name.
TEST(LauncherActions, EveryTestModeRunsItsProgram) {
    // The five entries of the combo box and the programs they stand for.
    const std::vector<std::pair<std::string, std::string>> modes = {
        {"标准模式：calvor.exe", "./calvor"},
        {"标准节约内存模式：calvor_f.exe", "./calvor_f"},
        {"大数据量模式：calvorh.exe", "./calvorh"},
        {"大数据量节约内存模式：calvorh_f.exe", "./calvorh_f"},
        {"小数据量模式：calvorl.exe", "./calvorl"},
    };
    for (const auto& [mode, program] : modes) {
        SCOPED_TRACE(mode);
        FakePlatform fakes;
        Actions actions("/h", fakes.platform());
        // Fields is built in the order config, script, mode.
        actions.start_test(Fields{"test3.ini", {}, mode});
        // The journal is wrapped in parentheses so the braced list reaches the macro as one
        // argument.
        EXPECT_EQ(fakes.journal, (Journal{"cd /h/bin", terminal({program, "-f", "test3.ini"})}));
    }
}

// Every kind of terminal failure must reach both the log and the box, with the command it failed
// to run and any output it printed.
TEST(LauncherActions, ATerminalThatFailsIsNamedWithTheCommandAndWhatItPrintedAndLogged) {
    struct FailureCase {
        const char* name;
        StartFailure failure;
        std::string chinese, english, printed;  // the box: Chinese, English, then the output
        std::string printed_in_log;             // the output on one line
    };
    const std::vector<FailureCase> cases = {
        {"x-terminal-emulator names an emulator without known options",
         {StartFailure::Kind::kMissing, "/usr/bin/zutty", 0, {}},
         "找不到可用的终端程序，没有启动任何程序：x-terminal-emulator 是“/usr/bin/zutty”，Vorpane "
         "不知道怎样让它运行命令。请安装 xterm。",
         "No usable terminal program, nothing was started: x-terminal-emulator is '/usr/bin/zutty', which Vorpane "
         "does not know how to run a command in. Install xterm.",
         "", ""},
        {"ended at once with a status",
         {StartFailure::Kind::kExited, "/usr/bin/x-terminal-emulator", 134, "No suitable files for '9x18' found!"},
         "终端程序“/usr/bin/x-terminal-emulator”没有运行“./calvor -f test3.ini”：它一启动就结束了（退出状态 134）。",
         "The terminal '/usr/bin/x-terminal-emulator' did not run './calvor -f test3.ini': it ended at once (exit "
         "status 134).",
         "No suitable files for '9x18' found!", "No suitable files for '9x18' found!"},
        {"killed by a signal, printing two lines",
         {StartFailure::Kind::kKilled, "/usr/bin/xterm", 6, "first line\nsecond line"},
         "终端程序“/usr/bin/xterm”没有运行“./calvor -f test3.ini”：它一启动就结束了（被信号 6 终止）。",
         "The terminal '/usr/bin/xterm' did not run './calvor -f test3.ini': it ended at once (killed by signal 6).",
         "first line\nsecond line", "first line / second line"},
        {"could not be started",
         {StartFailure::Kind::kNotStarted, "/usr/bin/xterm", 0, "execve: Permission denied"},
         "无法启动终端程序“/usr/bin/xterm”，没有运行“./calvor -f test3.ini”。",
         "Cannot start the terminal '/usr/bin/xterm'; './calvor -f test3.ini' did not run.",
         "execve: Permission denied", "execve: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fakes;
        fakes.runner.failure = c.failure;
        Actions actions("/h", fakes.platform());
        actions.preset(Preset::kTest3);
        // In the log, the output follows each half after a space, on one line. For kKilled the two
        // printed lines appear there as "first line / second line".
        const std::string printed_line = c.printed_in_log.empty() ? "" : " " + c.printed_in_log;
        // The box puts Chinese and English on separate lines, and adds the raw output after a
        // blank line only when there is some.
        const std::string box = c.chinese + "\n" + c.english + (c.printed.empty() ? "" : "\n\n" + c.printed);
        // The terminal line comes before the log record, which comes before the box.
        EXPECT_EQ(fakes.journal,
                  (Journal{"cd /h/bin", terminal({"./calvor", "-f", "test3.ini"}),
                           "log in /h/bin: " + c.chinese + printed_line + " == " + c.english + printed_line,
                           "inform " + box}));
    }
}

// The eight buttons that open a file, a folder or a page, and the text file shown instead.
struct OpenCase {
    const char* name;
    std::function<void(Actions&)> act;
    Journal want_before;    // up to and including the open
    std::string target;     // as the message names it
    std::string text_file;  // shown in a terminal instead; empty for a page
};

// Shared by the three opener tests below, which build their expected journals from want_before,
// target and text_file.
const std::vector<OpenCase>& open_cases() {
    static const std::vector<OpenCase> all = {
        {"test results", [](Actions& a) { a.view_results(); }, {"cd /h/bin", "open file:///h/bin/calvor.txt"},
         "/h/bin/calvor.txt", "/h/bin/calvor.txt"},
        {"log", [](Actions& a) { a.view_log(); }, {"cd /h/bin", "open file:///h/bin/Vorpane.log"}, "/h/bin/Vorpane.log",
         "/h/bin/Vorpane.log"},
        {"edit configuration",
         [](Actions& a) {
             // A fresh Fields starts with prime.ini and no script. That is why the expected lines
             // name prime.ini and the fallback test_batch.sh.
             Fields f;
             a.edit_config(f);
         },
         {"cd /h/bin", "open file:///h/bin/prime.ini"},
         "/h/bin/prime.ini",
         "/h/bin/prime.ini"},
        {"edit script",
         [](Actions& a) {
             Fields f;
             a.edit_script(f);
         },
         {"cd /h/bin", "open file:///h/bin/test_batch.sh"},
         "/h/bin/test_batch.sh",
         "/h/bin/test_batch.sh"},
        {"documentation: the guide stands in for its folder",
         [](Actions& a) { a.documentation(); },
         {"cd /h", "open file:///h/doc"},
         "/h/doc",
         "/h/doc/guide.md"},
        {"online help", [](Actions& a) { a.online_help(); }, {"open https://vorpane.example.org/help/"},
         "https://vorpane.example.org/help/", ""},
        {"page after the about box",
         [](Actions& a) { a.about(); },
         {"inform Vorpane  v20090203\n\n制作：沃潘开发组\n主页：https://vorpane.example.org/\n"
          "邮箱：team@vorpane.example.org",
          "open https://vorpane.example.org/"},
         "https://vorpane.example.org/",
         ""},
        {"list after the digest note",
         [](Actions& a) { a.digest_check(); },
         {"inform 注意：md5.txt 中的校验值与软件放在一起，同样可能被改动。\n"
          "请到我们的网站核对软件作者发布的校验值：\nhttps://vorpane.example.org/md5/\n\n"
          "在主文件夹中运行 md5sum -c md5/md5.txt 即可逐一校验。",
          "cd /h", "open file:///h/md5/md5.txt"},
         "/h/md5/md5.txt",
         "/h/md5/md5.txt"},
    };
    return all;
}

// For "/h/doc/guide.md", folder_of gives "/h/doc" and name_of gives "guide.md". A path with no
// slash comes back whole from both, since rfind yields npos.
std::string folder_of(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

std::string name_of(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// With xdg-open missing, a text file is shown in a terminal with the first viewer found. A page
// gets only a message asking for the address to be copied.
TEST(LauncherActions, WithoutXdgOpenATextFileIsShownInATerminalAndAPageNamed) {
    for (const auto& c : open_cases()) {
        SCOPED_TRACE(c.name);
        FakePlatform fakes;
        // kMissing with the bare name xdg-open stands for an opener not found at all, so the
        // expected text names no exit status.
        fakes.opener.failure = StartFailure{StartFailure::Kind::kMissing, "xdg-open", 0, {}};
        // less and more are both present, and less is expected, so less is preferred over more.
        fakes.environment.programs = {"less", "more"};
        Actions actions("/h", fakes.platform());
        c.act(actions);
        Journal want = c.want_before;
        std::string chinese = "无法打开“" + c.target + "”：桌面没有可以打开它的程序（请安装 xdg-utils，它提供 xdg-open）。";
        std::string english = "Cannot open '" + c.target +
                              "': the desktop has no program to open it (install xdg-utils, which provides xdg-open).";
        // An empty text_file marks a web page: no terminal is tried, and the message points to a
        // browser instead.
        if (c.text_file.empty()) {
            chinese += "请把这个网址复制到浏览器中打开。";
            english += " Copy the address into a web browser to open it.";
        } else {
            // The viewer runs with the file's own folder as working folder. Its title holds the
            // viewer and the bare file name, e.g. "Vorpane - less guide.md" for the documentation
            // case.
            want.push_back("terminal /usr/bin/less [" + c.text_file + "] in " + folder_of(c.text_file) +
                           " titled Vorpane - less " + name_of(c.text_file));
            chinese += "已改为在终端窗口中用 less 打开它。";
            english += " It is opened in a terminal window with less instead.";
        }
        // The record goes to the bin folder even for the documentation and digest cases, whose
        // open came after cd /h.
        const std::string log_folder = kBin;
        want.push_back("log in " + log_folder + ": " + chinese + " == " + english);
        want.push_back("inform " + chinese + "\n" + english);
        EXPECT_EQ(fakes.journal, want);
    }
}

// An opener that ran but failed adds its printed output to both messages, unlike the missing
// opener above.
TEST(LauncherActions, AnOpenerWithoutAProgramForTheFileIsNamedWithWhatItPrinted) {
    const std::string printed = "xdg-open: no method available for opening '/h/bin/calvor.txt'";
    for (const auto& c : open_cases()) {
        SCOPED_TRACE(c.name);
        FakePlatform fakes;
        fakes.opener.failure =
            StartFailure{StartFailure::Kind::kExited, "/usr/bin/xdg-open", 3, printed};
        // sensible-editor is expected over less here.
        fakes.environment.programs = {"sensible-editor", "less"};
        Actions actions("/h", fakes.platform());
        c.act(actions);
        Journal want = c.want_before;
        std::string chinese = "无法打开“" + c.target + "”：“/usr/bin/xdg-open”没有打开它（退出状态 3）。";
        std::string english = "Cannot open '" + c.target + "': '/usr/bin/xdg-open' did not open it (exit status 3).";
        if (c.text_file.empty()) {
            chinese += "请把这个网址复制到浏览器中打开。";
            english += " Copy the address into a web browser to open it.";
        } else {
            want.push_back("terminal /usr/bin/sensible-editor [" + c.text_file + "] in " + folder_of(c.text_file) +
                           " titled Vorpane - sensible-editor " + name_of(c.text_file));
            chinese += "已改为在终端窗口中用 sensible-editor 打开它。";
            english += " It is opened in a terminal window with sensible-editor instead.";
        }
        // The printed text follows each half after a space in the record, and comes after a blank
        // line in the box.
        want.push_back("log in " + kBin + ": " + chinese + " " + printed + " == " + english + " " + printed);
        want.push_back("inform " + chinese + "\n" + english + "\n\n" + printed);
        EXPECT_EQ(fakes.journal, want);
    }
}

// xdg-open still running when the watch ends may fail seconds later (a bare desktop takes up to 8 s
// to find no way): then the box, the record and the terminal come as for one that failed at once.
TEST(LauncherActions, AnOpenerThatFailsAfterItsWatchIsReportedAsOneThatFailsAtOnce) {
    // Runs each open case twice: once with the opener failing at once, and once with it still
    // going on and failing through its stored callback. The two journals must end equal.
    const StartFailure failure{StartFailure::Kind::kExited, "/usr/bin/xdg-open", 3, "no method available"};
    for (const auto& c : open_cases()) {
        SCOPED_TRACE(c.name);
        FakePlatform at_once;
        at_once.opener.failure = failure;
        at_once.environment.programs = {"less"};
        Actions told_at_once("/h", at_once.platform());
        c.act(told_at_once);

        FakePlatform later;
        later.environment.programs = {"less"};
        Actions told_later("/h", later.platform());
        c.act(told_later);
        // While the opener is still running, nothing beyond the open itself may be recorded.
        EXPECT_EQ(later.journal, c.want_before);  // nothing said while it goes on
        // Exactly one pending callback must be stored per open. ASSERT stops this case before it
        // indexes an empty list.
        ASSERT_EQ(later.opener.going_on.size(), 1u);
        // Calling the stored callback stands for xdg-open ending later with the same failure.
        later.opener.going_on[0](failure);
        EXPECT_EQ(later.journal, at_once.journal);
    }
}

// Actions is destroyed at the end of the inner block, so the later failure arrives with no window
// left and must add nothing.
TEST(LauncherActions, AnOpenerThatFailsAfterTheWindowHasGoneIsNotReported) {
    FakePlatform fakes;
    {
        Actions actions("/h", fakes.platform());
        actions.view_results();
    }
    const Journal before = fakes.journal;
    ASSERT_EQ(fakes.opener.going_on.size(), 1u);
    // The callback outlives the Actions that stored it; calling it must leave the journal
    // untouched.
    fakes.opener.going_on[0](StartFailure{StartFailure::Kind::kExited, "/usr/bin/xdg-open", 3, {}});
    EXPECT_EQ(fakes.journal, before);
}

// Without xdg-open, the viewer is chosen in the order sensible-editor, editor, less, more,
// whatever order programs holds. With no viewer, or with a terminal that fails, the message says
// so.
TEST(LauncherActions, TheFirstViewerFoundShowsTheFileAndNoneOrNoTerminalIsSaid) {
    struct ViewerCase {
        const char* name;
        // The programs the fake environment reports as present.
        std::set<std::string> programs;
        // How the runner fails when it starts the viewer; empty means the terminal starts.
        std::optional<StartFailure> terminal;
        std::string viewer;  // started in the terminal; empty: none
        std::string chinese_tail, english_tail, printed;
    };
    // Each case drops the program chosen in the case before it, so the expected viewer steps down
    // the list.
    const std::vector<ViewerCase> cases = {
        {"sensible-editor first",
         {"more", "less", "editor", "sensible-editor"},
         {},
         "sensible-editor",
         "已改为在终端窗口中用 sensible-editor 打开它。",
         " It is opened in a terminal window with sensible-editor instead.",
         ""},
        {"then editor",
         {"more", "less", "editor"},
         {},
         "editor",
         "已改为在终端窗口中用 editor 打开它。",
         " It is opened in a terminal window with editor instead.",
         ""},
        {"then less",
         {"more", "less"},
         {},
         "less",
         "已改为在终端窗口中用 less 打开它。",
         " It is opened in a terminal window with less instead.",
         ""},
        {"then more",
         {"more"},
         {},
         "more",
         "已改为在终端窗口中用 more 打开它。",
         " It is opened in a terminal window with more instead.",
         ""},
        {"none",
         {"vi", "nano"},
         {},
         "",
         "也找不到可以在终端中打开它的程序（sensible-editor、editor、less、more），请安装 less 或 nano。",
         " Nor is there a program to open it in a terminal (sensible-editor, editor, less, more): install less or "
         "nano.",
         ""},
        {"no terminal either",
         {"less"},
         StartFailure{},
         "less",
         "在终端窗口中用 less 打开它也失败了：找不到可用的终端程序（xterm 等），没有启动任何程序。请安装 xterm。",
         " Opening it in a terminal window with less failed too: No usable terminal program (xterm or another) was "
         "found; nothing was started. Install xterm.",
         ""},
        {"the terminal ends at once",
         {"less"},
         StartFailure{StartFailure::Kind::kExited, "/usr/bin/xterm", 1, "xterm: Xt error: Can't open display: :9"},
         "less",
         "在终端窗口中用 less 打开它也失败了：终端程序“/usr/bin/xterm”没有运行“less "
         "calvor.txt”：它一启动就结束了（退出状态 1）。",
         " Opening it in a terminal window with less failed too: The terminal '/usr/bin/xterm' did not run 'less "
         "calvor.txt': it ended at once (exit status 1).",
         "xterm: Xt error: Can't open display: :9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fakes;
        fakes.opener.failure = StartFailure{StartFailure::Kind::kMissing, "xdg-open", 0, {}};
        fakes.environment.programs = c.programs;
        fakes.runner.failure = c.terminal;
        Actions actions("/h", fakes.platform());
        actions.view_results();
        Journal want{"cd /h/bin", "open file:///h/bin/calvor.txt"};
        // A terminal line is expected whenever a viewer was found, even in the cases where the
        // terminal then fails.
        if (!c.viewer.empty()) {
            want.push_back("terminal /usr/bin/" + c.viewer + " [/h/bin/calvor.txt] in /h/bin titled Vorpane - " +
                           c.viewer + " calvor.txt");
        }
        // The opener's part of the message is the same in every case; only its tail differs.
        const std::string chinese =
            "无法打开“/h/bin/calvor.txt”：桌面没有可以打开它的程序（请安装 xdg-utils，它提供 xdg-open）。" + c.chinese_tail;
        const std::string english =
            "Cannot open '/h/bin/calvor.txt': the desktop has no program to open it (install xdg-utils, which provides "
            "xdg-open)." +
            c.english_tail;
        // Only the case whose terminal printed something adds that output, laid out as in the
        // terminal failure test.
        const std::string printed_line = c.printed.empty() ? "" : " " + c.printed;
        want.push_back("log in /h/bin: " + chinese + printed_line + " == " + english + printed_line);
        want.push_back("inform " + chinese + "\n" + english + (c.printed.empty() ? "" : "\n\n" + c.printed));
        EXPECT_EQ(fakes.journal, want);
    }
}

// .cfg is not among the kinds shown in a terminal: even with less present, no terminal line is
// expected, only a message asking for another program.
TEST(LauncherActions, AFileOfAnotherKindIsOnlyNamed) {
    FakePlatform fakes;
    fakes.opener.failure = StartFailure{StartFailure::Kind::kMissing, "xdg-open", 0, {}};
    fakes.environment.programs = {"less"};
    Actions actions("/h", fakes.platform());
    // Only the config name is set; edit_config opens it from the bin folder.
    Fields fields{"settings.cfg", {}, {}};
    actions.edit_config(fields);
    const std::string chinese =
        "无法打开“/h/bin/settings.cfg”：桌面没有可以打开它的程序（请安装 xdg-utils，它提供 xdg-open）。请用其他程序打开它。";
    const std::string english =
        "Cannot open '/h/bin/settings.cfg': the desktop has no program to open it (install xdg-utils, which provides "
        "xdg-open). Open it with another program.";
    EXPECT_EQ(fakes.journal, (Journal{"cd /h/bin", "open file:///h/bin/settings.cfg",
                                      "log in /h/bin: " + chinese + " == " + english,
                                      "inform " + chinese + "\n" + english}));
}

// chosen_name keeps what follows the last slash of the path a file dialog returned. An empty path,
// from a cancelled dialog, gives no name at all.
TEST(LauncherActions, BrowseKeepsOnlyTheFileName) {
    EXPECT_EQ(chosen_name("/home/user/elsewhere/my.ini"), "my.ini");
    EXPECT_EQ(chosen_name("/h/bin/test_batch.sh"), "test_batch.sh");
    EXPECT_EQ(chosen_name(std::string()), std::nullopt);  // cancelled
}

}  // namespace
}  // namespace vorpane::launcher::test
