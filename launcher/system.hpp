// system.hpp: what differs between the launcher on POSIX (a terminal running /bin/sh, xdg-open) and
// on Windows (cmd.exe /k and /c, Notepad): one profile each, so one set of actions serves both and
// the Windows commands are tested on Linux like the POSIX ones.
#pragma once

#include <string>
#include <string_view>

#include "launcher/texts.hpp"

namespace vorpane::launcher {

struct System {
    enum class Shell {
        kPosix,    // argument lists; the command under /bin/sh in a terminal, then the user's shell
        kWindows,  // one command line: the interpreter, " /k " or " /c ", then the command
    };
    Shell shell;
    char separator;                   // between folder and name in the paths the launcher builds
    std::string_view separators;      // any of which ends a folder in a chosen path
    std::string_view program_suffix;  // of the calculators' files
    std::string_view default_script;  // what 编辑... fills in and 综合测试 runs
    std::string_view script_pattern;  // the open-file dialog's initial name for scripts
    std::string_view digest_file;     // relative to the home folder
    std::string_view guide_file;      // stands in for doc/ where no file manager shows it
    std::string_view digest_note;
    texts::Confirmation restore_defaults;
    texts::Confirmation clear_break_points;
    texts::Confirmation clear_log;
    texts::Confirmation clear_results;
};

inline constexpr System kPosix{
    .shell = System::Shell::kPosix,
    .separator = '/',
    .separators = "/",
    .program_suffix = "",
    .default_script = texts::kDefaultScript,
    .script_pattern = texts::kScriptPattern,
    .digest_file = texts::kDigestFile,
    .guide_file = texts::kGuideFile,
    .digest_note = texts::kDigestNote,
    .restore_defaults = texts::kRestoreDefaults,
    .clear_break_points = texts::kClearBreakPoints,
    .clear_log = texts::kClearLog,
    .clear_results = texts::kClearResults,
};

// cmd's own commands: copy and del report what they did in the hidden window and stop nothing.
inline constexpr System kWindows{
    .shell = System::Shell::kWindows,
    .separator = '\\',
    .separators = "\\/",
    .program_suffix = ".exe",
    .default_script = "test_batch.bat",
    .script_pattern = "*.bat",
    .digest_file = "md5\\md5.txt",
    .guide_file = "doc\\guide.md",
    .digest_note =
        "注意：md5.txt 中的校验值与软件放在一起，同样可能被改动。\n"
        "请到我们的网站核对软件作者发布的校验值：\n"
        "https://vorpane.example.org/md5/\n"
        "\n"
        "在主文件夹中运行 certutil -hashfile 文件名 MD5 即可算出一个文件的校验值。",
    .restore_defaults = {texts::kRestoreDefaults.question, "copy /y backup\\*.* .", texts::kRestoreDefaults.done},
    .clear_break_points = {texts::kClearBreakPoints.question, "del *.chk *.ch_", texts::kClearBreakPoints.done},
    .clear_log = {texts::kClearLog.question, "del Vorpane.log", texts::kClearLog.done},
    .clear_results = {texts::kClearResults.question, "del calvor.txt", texts::kClearResults.done},
};

// Paths as the launcher builds them: `name` under `folder` unless it is already absolute.
std::string join_path(const System& system, const std::string& folder, std::string_view name);
bool is_absolute(const System& system, const std::string& path);
// The last component of a path: what follows its last separator.
std::string file_name(const System& system, const std::string& path);

// A word of a cmd command line: quoted when it holds a blank or one of cmd's special characters, so a
// name like "my test.ini" or "a&b.ini" stays one argument and runs nothing else. Windows file names
// cannot hold '"'.
std::string cmd_word(const std::string& word);

}  // namespace vorpane::launcher
