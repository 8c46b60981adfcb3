// actions.cpp: the launcher's actions. Every check that can stop an action comes before anything
// is started, and a started command is watched only for its first moments, so that a terminal or
// an opener that fails at once is reported and logged rather than failing unseen.
#include "launcher/actions.hpp"

#include <tuple>
#include <utility>

#include "launcher/interpreter.hpp"
#include "launcher/text_fallback.hpp"

namespace vorpane::launcher {
namespace {

// A relative name gets "./" so that neither PATH nor a leading "-" can change what it names.
std::string local_path(const std::string& name) {
    return name.find('/') != std::string::npos ? name : "./" + name;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

// The folder part of a full path, as QFileInfo::path gives it.
std::string folder_of(const System& system, const std::string& path) {
    const auto last = path.find_last_of(system.separators);
    return last == std::string::npos ? std::string(".") : path.substr(0, last == 0 ? 1 : last);
}

bool windows(const System& system) {
    return system.shell == System::Shell::kWindows;
}

}  // namespace

Actions::Actions(std::string home, Platform platform, const System& system)
    : home_(std::move(home)), platform_(platform), system_(system) {}

std::string Actions::bin() const {
    return join_path(system_, home_, "bin");
}

void Actions::opened(unsigned draw) {
    // The window opens whatever the folder; each action that needs it checks again and says so.
    std::ignore = platform_.folders.make_current(bin());
    if (draw % 10 == 0) {
        platform_.prompter.inform(std::string(texts::kWelcome));
    }
}

std::optional<std::string> Actions::interpreter() {
    auto shell = find_interpreter(system_, platform_.environment);
    if (!shell) {
        platform_.prompter.inform(std::string(texts::kNoInterpreter));
    }
    return shell;
}

bool Actions::enter(const std::string& folder) {
    if (platform_.folders.make_current(folder)) {
        return true;
    }
    platform_.prompter.inform(fill(texts::kNoFolder, {folder}));
    return false;
}

void Actions::run_in_terminal(const std::string& shell, const std::vector<std::string>& argv,
                              const std::string& shown) {
    if (!enter(bin())) {
        return;
    }
    Command command;
    if (windows(system_)) {
        // The interpreter stays open after the command, as its own console window.
        command = Command{shell, {std::string(kCmdKeep)}, bin()};
    } else {
        command = Command{std::string(kPosixShell), {"-c", std::string(kRunThenStay), shell}, bin()};
    }
    command.arguments.insert(command.arguments.end(), argv.begin(), argv.end());
    if (auto failure = platform_.runner.run_in_terminal(command, fill(texts::kTerminalTitle, {shown}))) {
        tell(terminal_report(*failure, shown));
    }
}

void Actions::tell(const Report& report) {
    // Logged first: the box waits for the user, the record should not.
    platform_.log.record(bin(), report.chinese_line(), report.english_line());
    platform_.prompter.inform(report.box());
}

void Actions::run_calculator(const std::string& shell, const std::string& program, const std::string& config) {
    // cmd finds a program in the current folder first, as bin/ is here.
    const std::vector<std::string> argv =
        windows(system_)
            ? std::vector<std::string>{program + std::string(system_.program_suffix), "-f", cmd_word(config)}
            : std::vector<std::string>{local_path(program), "-f", config};
    run_in_terminal(shell, argv, joined(argv));
}

void Actions::run_script(const std::string& shell, const std::string& name) {
    if (windows(system_)) {
        const std::string word = cmd_word(name);
        return run_in_terminal(shell, {word}, word);
    }
    // sh reads the script itself, as a batch file needs no permission bit either.
    const std::string path = local_path(name);
    run_in_terminal(shell, {std::string(kPosixShell), path}, path);
}

void Actions::preset(Preset which) {
    auto shell = interpreter();
    if (!shell) {
        return;
    }
    switch (which) {
        case Preset::kTest1:
            return run_calculator(*shell, "calvorh_f", "test1.ini");
        case Preset::kTest2:
            return run_calculator(*shell, "calvorl", "test2.ini");
        case Preset::kTest3:
            return run_calculator(*shell, "calvor", "test3.ini");
        case Preset::kBatch:
            return run_script(*shell, std::string(system_.default_script));
    }
}

void Actions::start_test(const Fields& fields) {
    auto shell = interpreter();
    if (!shell) {
        return;
    }
    if (fields.config.empty()) {
        return platform_.prompter.inform(std::string(texts::kNoConfigName));
    }
    auto program = mode_program(fields.mode);
    if (!program) {
        return platform_.prompter.inform(std::string(texts::kNoMode));
    }
    run_calculator(*shell, *program, fields.config);
}

void Actions::start_script(const Fields& fields) {
    auto shell = interpreter();
    if (!shell) {
        return;
    }
    if (fields.script.empty()) {
        return platform_.prompter.inform(std::string(texts::kNoScriptName));
    }
    run_script(*shell, fields.script);
}

void Actions::open(const Target& target, const std::string& text_file) {
    const std::weak_ptr<const bool> alive = alive_;
    auto failure = platform_.opener.open(target, [this, alive, target, text_file](const StartFailure& late) {
        if (alive.lock()) {
            not_opened(target, text_file, late);
        }
    });
    if (failure) {
        not_opened(target, text_file, *failure);
    }
}

void Actions::not_opened(const Target& target, const std::string& text_file, const StartFailure& failure) {
    Report report = open_report(failure, target.name);
    // Notepad is Windows' own: where it cannot open a file, no other program is tried.
    if (!text_file.empty() && !windows(system_)) {
        show_in_terminal(text_file, report);
    } else {
        report.add(target.local() ? texts::kOpenOtherwise : texts::kOpenInBrowser);
    }
    tell(report);
}

void Actions::show_in_terminal(const std::string& text_file, Report& report) {
    auto viewer = text_viewer(platform_.environment);
    if (!viewer) {
        report.add(texts::kNoViewer);
        return;
    }
    // The viewer runs in the terminal by itself: the window closes with it, and no shell is needed.
    const std::string name = file_name(system_, *viewer);
    const std::string shown = name + " " + file_name(system_, text_file);
    auto failure = platform_.runner.run_in_terminal(Command{*viewer, {text_file}, folder_of(system_, text_file)},
                                                    fill(texts::kTerminalTitle, {shown}));
    if (!failure) {
        report.add(texts::kShownInTerminal, {name});
        return;
    }
    report.add(texts::kNotInTerminalEither, {name}).add(terminal_report(*failure, shown));
}

void Actions::open_in_editor(const std::string& name) {
    if (enter(bin())) {
        const std::string path = join_path(system_, bin(), name);
        open(Target{Target::Kind::kFile, path}, is_text_file(path) ? path : std::string());
    }
}

void Actions::edit_config(Fields& fields) {
    if (fields.config.empty()) {
        fields.config = std::string(texts::kDefaultConfig);
    }
    open_in_editor(fields.config);
}

void Actions::edit_script(Fields& fields) {
    if (fields.script.empty()) {
        fields.script = std::string(system_.default_script);
    }
    open_in_editor(fields.script);
}

void Actions::view_results() {
    open_in_editor(std::string(texts::kResultFile));
}

void Actions::view_log() {
    open_in_editor(std::string(texts::kLogFile));
}

void Actions::confirmed(const texts::Confirmation& which) {
    auto shell = interpreter();
    if (!shell || !platform_.prompter.ask(std::string(which.question))) {
        return;
    }
    if (!enter(bin())) {
        return;
    }
    const std::string run_and_close = windows(system_) ? std::string(kCmdClose) : std::string("-c");
    const bool started =
        platform_.runner.run_hidden(Command{*shell, {run_and_close, std::string(which.script)}, bin()});
    // Whether the command then succeeds is not known here: the message follows the start at once.
    platform_.prompter.inform(started ? std::string(which.done) : fill(texts::kStartFailed, {*shell}));
}

void Actions::documentation() {
    if (enter(home_)) {
        // The guide stands in for its folder where no file manager can show the folder.
        open(Target{Target::Kind::kFolder, join_path(system_, home_, "doc")},
             join_path(system_, home_, system_.guide_file));
    }
}

void Actions::about() {
    platform_.prompter.inform(std::string(texts::kProgramName) + "  " + version_text() + "\n\n" +
                              std::string(texts::kMakerLines));
    open(Target{Target::Kind::kPage, std::string(texts::kHomePage)});
}

void Actions::online_help() {
    open(Target{Target::Kind::kPage, std::string(texts::kHelpPage)});
}

void Actions::digest_check() {
    platform_.prompter.inform(std::string(system_.digest_note));
    if (enter(home_)) {
        const std::string list = join_path(system_, home_, system_.digest_file);
        open(Target{Target::Kind::kFile, list}, list);
    }
}

std::optional<std::string> chosen_name(const std::string& chosen_path, const System& system) {
    if (chosen_path.empty()) {
        return std::nullopt;
    }
    return file_name(system, chosen_path);
}

std::optional<std::string> mode_program(const std::string& mode_text) {
    for (const auto& mode : texts::kTestModes) {
        if (mode_text == mode.text) {
            return std::string(mode.program);
        }
    }
    return std::nullopt;
}

std::string version_text() {
    std::string text = "v";
    for (int part : texts::kVersion) {
        text += std::to_string(part);
    }
    return text;
}

}  // namespace vorpane::launcher
