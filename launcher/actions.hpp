// actions.hpp: what each control of the launcher window does, apart from the window itself: the
// checks, message boxes and commands, in their order. No widget is involved, so every action can
// be tested with recording fakes of the platform interfaces; the same actions serve the Qt window
// on POSIX and the Win32 one, each with its system's profile.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/platform.hpp"
#include "launcher/report.hpp"
#include "launcher/system.hpp"
#include "launcher/texts.hpp"

namespace vorpane::launcher {

// A two-language text as a message box shows it: one line under the other.
inline std::string both(const texts::Pair& pair) {
    return std::string(pair.chinese) + "\n" + std::string(pair.english);
}

// The three text fields that the window exchanges with its edit boxes and combo box.
struct Fields {
    std::string config = std::string(texts::kDefaultConfig);
    std::string script;
    std::string mode = std::string(texts::kTestModes[0].text);
};

enum class Preset { kTest1, kTest2, kTest3, kBatch };

class Actions {
  public:
    Actions(std::string home, Platform platform, const System& system = kPosix);

    const std::string& home() const { return home_; }
    const System& system() const { return system_; }
    std::string bin() const;

    // Opening the window: `draw` is one draw of a time-seeded random generator.
    void opened(unsigned draw);

    void preset(Preset which);
    void start_test(const Fields& fields);
    void start_script(const Fields& fields);
    // Fill in the default name when the field is empty, then open the file in the editor.
    void edit_config(Fields& fields);
    void edit_script(Fields& fields);
    void view_results();
    void view_log();
    void confirmed(const texts::Confirmation& which);
    void documentation();
    void about();
    void online_help();
    void digest_check();

  private:
    // The command interpreter, or nothing after telling the user.
    std::optional<std::string> interpreter();
    // POSIX: runs `argv` in a terminal titled after `shown`, then leaves the user's `shell` open in
    // bin/. Windows: `shell` /k with the words of `argv`.
    void run_in_terminal(const std::string& shell, const std::vector<std::string>& argv, const std::string& shown);
    void run_calculator(const std::string& shell, const std::string& program, const std::string& config);
    void run_script(const std::string& shell, const std::string& name);
    bool enter(const std::string& folder);
    void open_in_editor(const std::string& name);
    // The desktop's open action; when it cannot, at once or later, a message naming the target and,
    // for a text file `text_file` (the target itself, or a file that stands in for a folder), what
    // was done instead.
    void open(const Target& target, const std::string& text_file = {});
    void not_opened(const Target& target, const std::string& text_file, const StartFailure& failure);
    // `text_file` in a terminal, with a pager or editor the system has; the outcome goes to `report`.
    void show_in_terminal(const std::string& text_file, Report& report);
    // Logs the report in bin/ and shows it.
    void tell(const Report& report);

    std::string home_;
    Platform platform_;
    const System& system_;
    // An opening that fails later finds the actions only while they exist (a test's window goes
    // before the xdg-open it started has ended).
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

// What a chosen file contributes to its field: its name without the folder; nothing on cancel.
std::optional<std::string> chosen_name(const std::string& chosen_path, const System& system = kPosix);

// The program that a test mode text stands for, by exact comparison; nothing for a free text.
std::optional<std::string> mode_program(const std::string& mode_text);

// "v20090203".
std::string version_text();

// Runs the terminal's command and the shell scripts: POSIX sh, whatever the user's own shell is
// (fish or tcsh read neither the wrapper below nor a .sh script).
inline constexpr std::string_view kPosixShell = "/bin/sh";

// Script text for "/bin/sh -c": runs the positional parameters as one command, then the user's
// shell, named by $0, as an interactive shell; /bin/sh when that one is no program. Names reach the
// command only as parameters, never as script text, so shell characters in a name stay part of it.
inline constexpr std::string_view kRunThenStay = "\"$@\"; [ -x \"$0\" ] && exec \"$0\"; exec /bin/sh";

// cmd's switches: run the command and keep the console window open, or close it after.
inline constexpr std::string_view kCmdKeep = "/k";
inline constexpr std::string_view kCmdClose = "/c";

}  // namespace vorpane::launcher
