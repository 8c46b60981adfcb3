// windows_actions_test.cpp: the actions with the Windows profile, as the Win32 window runs them: the
// interpreter found by COMSPEC or on the drives C to G, each command handed to it as " /k" or " /c"
// with the command in cmd's syntax, files for Notepad, folders and pages for the shell. The expected
// command lines and texts are typed here from the launcher's documented behaviour.
#include <gtest/gtest.h>

#include <functional>

#include "launcher/actions.hpp"
#include "tests/unit/launcher/fakes.hpp"

namespace vorpane::launcher::test {
namespace {

// The launcher's home for every case, so the expected "cd" entries and the documentation and
// digest paths are spelled under it, with kBin as its bin folder.
const std::string kHome = "C:\\h";
const std::string kBin = "C:\\h\\bin";
// The same text is put into COMSPEC by WindowsPlatform, which is why every expected terminal or
// hidden line starts with it.
const std::string kCmd = "C:\\windows\\system32\\cmd.exe";

// What the runner receives for "cmd /k" with these words, titled after them.
std::string console(const std::vector<std::string>& words) {
    // For {"calvorl.exe", "-f", "test2.ini"} this gives "terminal C:\windows\system32\cmd.exe
    // [/k|calvorl.exe|-f|test2.ini] in C:\h\bin titled Vorpane - calvorl.exe -f test2.ini", the
    // same line the interpreter test below writes out in full.
    return "terminal " + kCmd + " [/k|" + joined(words, "|") + "] in " + kBin + " titled Vorpane - " +
           joined(words, " ");
}

// Unlike console, the whole cmd command is one word after "/c" and no title is expected; for "del
// Vorpane.log" the entry reads "hidden C:\windows\system32\cmd.exe [/c|del Vorpane.log] in
// C:\h\bin".
std::string hidden(const std::string& command) {
    return "hidden " + kCmd + " [/c|" + command + "] in " + kBin;
}

// The interpreter test below uses a plain FakePlatform, which has SHELL and not COMSPEC, so this
// type is what makes these cases find cmd through COMSPEC alone.
struct WindowsPlatform : FakePlatform {
    WindowsPlatform() {
        // Clearing first drops whatever FakePlatform sets, so no POSIX variable can decide which
        // interpreter or folder the expectations rest on.
        environment.variables.clear();
        environment.variables["COMSPEC"] = kCmd;
    }
};

// One row of the table: prepare changes the fakes and fields, act calls exactly one action, and
// want is the whole journal in order.
struct Case {
    const char* name;
    // This gets the fakes as well as the fields, so a case can turn the prompter's answer to No or
    // make the runner refuse to start.
    std::function<void(WindowsPlatform&, Fields&)> prepare;
    std::function<void(Actions&, Fields&)> act;
    Journal want;
};

// Leaves the defaults in place; with them, start test runs calvor.exe and an empty configuration
// means prime.ini.
void none(WindowsPlatform&, Fields&) {}

const std::vector<Case>& cases() {
    // A function-local static, built on the first call and shared by every loop of the table test
    // below.
    static const std::vector<Case> all = {
        {"preset 1",
         none,
         [](Actions& a, Fields&) { a.preset(Preset::kTest1); },
         {"cd " + kBin, console({"calvorh_f.exe", "-f", "test1.ini"})}},
        {"preset 2",
         none,
         [](Actions& a, Fields&) { a.preset(Preset::kTest2); },
         {"cd " + kBin, console({"calvorl.exe", "-f", "test2.ini"})}},
        {"preset 3",
         none,
         [](Actions& a, Fields&) { a.preset(Preset::kTest3); },
         {"cd " + kBin, console({"calvor.exe", "-f", "test3.ini"})}},
        {"preset batch",
         none,
         [](Actions& a, Fields&) { a.preset(Preset::kBatch); },
         {"cd " + kBin, console({"test_batch.bat"})}},
        {"start test, fourth mode",
         [](WindowsPlatform&, Fields& f) { f.mode = "大数据量节约内存模式：calvorh_f.exe"; },
         [](Actions& a, Fields& f) { a.start_test(f); },
         {"cd " + kBin, console({"calvorh_f.exe", "-f", "prime.ini"})}},
        {"start test, a name with a blank stays one word",
         [](WindowsPlatform&, Fields& f) { f.config = "my test.ini"; },
         [](Actions& a, Fields& f) { a.start_test(f); },
         {"cd " + kBin, console({"calvor.exe", "-f", "\"my test.ini\""})}},
        {"start test, cmd's command characters run nothing else",
         [](WindowsPlatform&, Fields& f) { f.config = "a&del x.ini"; },
         [](Actions& a, Fields& f) { a.start_test(f); },
         {"cd " + kBin, console({"calvor.exe", "-f", "\"a&del x.ini\""})}},
        {"start test, empty name before a free mode text",
         [](WindowsPlatform&, Fields& f) {
             // Both inputs are wrong here, yet the journal holds only the config-name message, so
             // the empty name is reported before the mode is checked.
             f.config.clear();
             // "calvor" is not one of the mode labels, such as "大数据量节约内存模式：calvorh_f.exe", so it
             // counts as free text.
             f.mode = "calvor";
         },
         [](Actions& a, Fields& f) { a.start_test(f); },
         {"inform 请输入配置文件名。"}},
        {"start test, free mode text",
         [](WindowsPlatform&, Fields& f) { f.mode = "calvor.exe"; },
         [](Actions& a, Fields& f) { a.start_test(f); },
         {"inform 请选择测试模式。"}},
        {"start script",
         [](WindowsPlatform&, Fields& f) { f.script = "night run.bat"; },
         [](Actions& a, Fields& f) { a.start_script(f); },
         {"cd " + kBin, console({"\"night run.bat\""})}},
        {"start script, empty name",
         none,
         [](Actions& a, Fields& f) { a.start_script(f); },
         {"inform 请输入脚本文件名。"}},
        {"restore defaults",
         none,
         [](Actions& a, Fields&) { a.confirmed(a.system().restore_defaults); },
         {"ask 是否用默认设置替换当前设置？\n（此操作不可撤销）\n", "cd " + kBin, hidden("copy /y backup\\*.* ."),
          "inform 已经恢复默认设置。"}},
        {"clear break points",
         none,
         [](Actions& a, Fields&) { a.confirmed(a.system().clear_break_points); },
         {"ask 是否清除所有的程序运行断点？\n（此操作不可撤销）\n", "cd " + kBin, hidden("del *.chk *.ch_"),
          "inform 已经清除所有的程序运行断点。"}},
        {"clear log",
         none,
         [](Actions& a, Fields&) { a.confirmed(a.system().clear_log); },
         {"ask 是否清除所有的程序运行日志？\n（此操作不可撤销）\n", "cd " + kBin, hidden("del Vorpane.log"),
          "inform 已经清除所有的程序运行日志。"}},
        {"clear results",
         none,
         [](Actions& a, Fields&) { a.confirmed(a.system().clear_results); },
         {"ask 是否清除所有的测试结果？\n（此操作不可撤销）\n", "cd " + kBin, hidden("del calvor.txt"),
          "inform 已经清除所有的测试结果。"}},
        {"clear results, No runs nothing",
         [](WindowsPlatform& p, Fields&) { p.prompter.answer = false; },
         [](Actions& a, Fields&) { a.confirmed(a.system().clear_results); },
         {"ask 是否清除所有的测试结果？\n（此操作不可撤销）\n"}},
        {"a hidden command that cannot start is named",
         [](WindowsPlatform& p, Fields&) { p.runner.starts = false; },
         [](Actions& a, Fields&) { a.confirmed(a.system().clear_log); },
         {"ask 是否清除所有的程序运行日志？\n（此操作不可撤销）\n", "cd " + kBin, hidden("del Vorpane.log"),
          "inform 无法启动“" + kCmd + "”。"}},
        {"edit an empty configuration",
         [](WindowsPlatform&, Fields& f) { f.config.clear(); },
         [](Actions& a, Fields& f) { a.edit_config(f); },
         {"cd " + kBin, "open file://" + kBin + "\\prime.ini"}},
        {"edit an empty script",
         none,
         [](Actions& a, Fields& f) { a.edit_script(f); },
         {"cd " + kBin, "open file://" + kBin + "\\test_batch.bat"}},
        {"edit a file named with its folder",
         [](WindowsPlatform&, Fields& f) { f.config = "D:\\mine\\fast.ini"; },
         [](Actions& a, Fields& f) { a.edit_config(f); },
         {"cd " + kBin, "open file://D:\\mine\\fast.ini"}},
        {"results",
         none,
         [](Actions& a, Fields&) { a.view_results(); },
         {"cd " + kBin, "open file://" + kBin + "\\calvor.txt"}},
        {"log",
         none,
         [](Actions& a, Fields&) { a.view_log(); },
         {"cd " + kBin, "open file://" + kBin + "\\Vorpane.log"}},
        {"documentation",
         none,
         [](Actions& a, Fields&) { a.documentation(); },
         {"cd " + kHome, "open file://" + kHome + "\\doc"}},
        {"digests: the note names Windows' own tool",
         none,
         [](Actions& a, Fields&) { a.digest_check(); },
         {"inform 注意：md5.txt 中的校验值与软件放在一起，同样可能被改动。\n请到我们的网站核对软件作者发布的校验值：\n"
          "https://vorpane.example.org/md5/\n\n在主文件夹中运行 certutil -hashfile 文件名 MD5 "
          "即可算出一个文件的校验值。",
          "cd " + kHome, "open file://" + kHome + "\\md5\\md5.txt"}},
        {"online help", none, [](Actions& a, Fields&) { a.online_help(); }, {"open https://vorpane.example.org/help/"}},
    };
    // The reference stays valid after return because the vector is static.
    return all;
}

// Each case gets new fakes and new fields, so journal entries and prepared changes never carry
// from one row into the next.
TEST(LauncherWindowsActions, EachActionHandsCmdOrTheShellExactlyThis) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        WindowsPlatform fakes;
        Fields fields;
        // Runs before the Actions object is built and before the action, so both see the prepared
        // prompter answer, runner and field values.
        c.prepare(fakes, fields);
        Actions actions(kHome, fakes.platform(), kWindows);
        c.act(actions, fields);
        // The whole journal is compared, so an extra entry fails the case too; this is how "clear
        // results, No runs nothing" shows that only the question was asked.
        EXPECT_EQ(fakes.journal, c.want);
    }
}

// Without COMSPEC, the order tried on each drive is system32\cmd.exe under windows, then under
// winnt, then windows\command.com; all of C is tried before D, up to G.
TEST(LauncherWindowsActions, WithoutComspecTheFirstInterpreterThatOpensOnTheDrivesCToG) {
    struct InterpreterCase {
        const char* name;
        std::set<std::string> openable;
        std::string want;  // empty: none, the user is told
    };
    const std::vector<InterpreterCase> cases = {
        {"Windows NT's on C",
         {"C:\\windows\\system32\\cmd.exe", "D:\\windows\\system32\\cmd.exe"},
         "C:\\windows\\system32\\cmd.exe"},
        {"Windows 2000's on C before command.com",
         {"C:\\winnt\\system32\\cmd.exe", "C:\\windows\\command.com"},
         "C:\\winnt\\system32\\cmd.exe"},
        {"command.com on C before anything on D",
         {"C:\\windows\\command.com", "D:\\windows\\system32\\cmd.exe"},
         "C:\\windows\\command.com"},
        {"the last place tried", {"G:\\windows\\command.com"}, "G:\\windows\\command.com"},
        {"a drive after G is not tried", {"H:\\windows\\system32\\cmd.exe"}, ""},
        {"the shell of a POSIX user is no interpreter here", {"/bin/sh"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fakes;  // SHELL is set, COMSPEC is not
        // Only these paths can be opened, so the first one in the search order that the set holds
        // is the interpreter expected.
        fakes.environment.openable = c.openable;
        Actions actions(kHome, fakes.platform(), kWindows);
        // Preset 2 is one action that needs the interpreter; its expected console line is written
        // out in full below.
        actions.preset(Preset::kTest2);
        // When nothing is found, the journal has no "cd" entry, so the interpreter is looked for
        // before the folder is changed.
        const Journal want = c.want.empty()
                                 ? Journal{"inform 命令行方式访问失败。"}
                                 : Journal{"cd " + kBin, "terminal " + c.want + " [/k|calvorl.exe|-f|test2.ini] in " +
                                                             kBin + " titled Vorpane - calvorl.exe -f test2.ini"};
        EXPECT_EQ(fakes.journal, want);
    }
}

TEST(LauncherWindowsActions, WhatNotepadOrTheShellCannotOpenIsNamedAndLoggedWithoutATerminal) {
    const std::string reason = "The system cannot find the file specified. (2)";
    WindowsPlatform fakes;
    // A failure with kNotStarted and program notepad.exe: the message names that program, and the
    // system's reason is shown after the texts.
    fakes.opener.failure = StartFailure{StartFailure::Kind::kNotStarted, "notepad.exe", 0, reason};
    fakes.environment.programs = {"less", "more"};  // never tried on Windows
    Actions actions(kHome, fakes.platform(), kWindows);
    actions.view_log();
    // The Chinese and English texts match word for word; the log line joins "text reason" pairs
    // with " == ", and the dialog puts the reason after a blank line.
    const std::string chinese = "无法打开“" + kBin + "\\Vorpane.log”：无法启动“notepad.exe”。请用其他程序打开它。";
    const std::string english =
        "Cannot open '" + kBin + "\\Vorpane.log': 'notepad.exe' could not be started. Open it with another program.";
    // The order is cd, open, log, inform, so the failure is logged before the user is told, and no
    // terminal is started to show the file.
    EXPECT_EQ(fakes.journal,
              (Journal{"cd " + kBin, "open file://" + kBin + "\\Vorpane.log",
                       "log in " + kBin + ": " + chinese + " " + reason + " == " + english + " " + reason,
                       "inform " + chinese + "\n" + english + "\n\n" + reason}));
}

// Unlike Notepad's failure, the opener's failure names no program here, so the message has only
// the target and the tail that suits it.
TEST(LauncherWindowsActions, AFolderOrPageTheShellCannotOpenIsNamedWithTheSystemsReason) {
    const std::string reason = "File not found. (2)";
    struct ShellCase {
        const char* name;
        std::function<void(Actions&)> act;
        // Entries up to here differ per target: the help page's opening has no "cd", since it is
        // no file in a folder.
        Journal want_before;  // up to and including the open
        std::string target;
        std::string chinese_tail, english_tail;
    };
    const std::vector<ShellCase> cases = {
        {"the documentation folder", [](Actions& a) { a.documentation(); },
         {"cd " + kHome, "open file://" + kHome + "\\doc"}, kHome + "\\doc", "请用其他程序打开它。",
         " Open it with another program."},
        {"the help page", [](Actions& a) { a.online_help(); }, {"open https://vorpane.example.org/help/"},
         "https://vorpane.example.org/help/", "请把这个网址复制到浏览器中打开。",
         " Copy the address into a web browser to open it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowsPlatform fakes;
        // The program is empty here, so no "无法启动" part is expected in the text, unlike the Notepad
        // case above.
        fakes.opener.failure = StartFailure{StartFailure::Kind::kNotStarted, "", 0, reason};
        Actions actions(kHome, fakes.platform(), kWindows);
        c.act(actions);
        // For the documentation folder this gives "无法打开“C:\h\doc”。请用其他程序打开它。"; for the page, the
        // tail asks the user to copy the address into a browser.
        const std::string chinese = "无法打开“" + c.target + "”。" + c.chinese_tail;
        const std::string english = "Cannot open '" + c.target + "'." + c.english_tail;
        Journal want = c.want_before;
        want.push_back("log in " + kBin + ": " + chinese + " " + reason + " == " + english + " " + reason);
        want.push_back("inform " + chinese + "\n" + english + "\n\n" + reason);
        EXPECT_EQ(fakes.journal, want);
    }
}

TEST(LauncherWindowsActions, BrowseKeepsOnlyTheFileNameWhicheverSlashEndsTheFolder) {
    // The last backslash or forward slash ends the folder; in the second example, the blank inside
    // "night run.bat" stays in the name.
    EXPECT_EQ(chosen_name("C:\\Users\\u\\Desktop\\my.ini", kWindows), "my.ini");
    EXPECT_EQ(chosen_name("D:/runs/night run.bat", kWindows), "night run.bat");
    // An empty path from the dialog is a cancel and yields no name, not an empty one.
    EXPECT_EQ(chosen_name("", kWindows), std::nullopt);
}

}  // namespace
}  // namespace vorpane::launcher::test
