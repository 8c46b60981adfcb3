// actions.cpp: the launcher's actions. Every check that can stop an action comes before anything
// is started, and a started command is watched only for its first moments, so that a terminal or
// an opener that fails at once is reported and logged rather than failing unseen.
#include "launcher/actions.hpp"

#include <QDir>
#include <QFileInfo>
#include <tuple>
#include <utility>

#include "launcher/interpreter.hpp"
#include "launcher/text_fallback.hpp"

namespace vorpane::launcher {
namespace {

// A relative name gets "./" so that neither PATH nor a leading "-" can change what it names.
QString local_path(const QString& name) {
    return name.contains(u'/') ? name : QStringLiteral("./") + name;
}

}  // namespace

Actions::Actions(QString home, Platform platform) : home_(std::move(home)), platform_(platform) {}

QString Actions::bin() const {
    return QDir(home_).filePath(QStringLiteral("bin"));
}

void Actions::opened(unsigned draw) {
    // The window opens whatever the folder; each action that needs it checks again and says so.
    std::ignore = platform_.folders.make_current(bin());
    if (draw % 10 == 0) {
        platform_.prompter.inform(qstr(texts::kWelcome));
    }
}

std::optional<QString> Actions::interpreter() {
    auto shell = find_interpreter(platform_.environment);
    if (!shell) {
        platform_.prompter.inform(qstr(texts::kNoInterpreter));
    }
    return shell;
}

bool Actions::enter(const QString& folder) {
    if (platform_.folders.make_current(folder)) {
        return true;
    }
    platform_.prompter.inform(qstr(texts::kNoFolder).arg(QDir::toNativeSeparators(folder)));
    return false;
}

void Actions::run_in_terminal(const QString& shell, const QStringList& argv, const QString& shown) {
    if (!enter(bin())) {
        return;
    }
    QStringList arguments{QStringLiteral("-c"), qstr(kRunThenStay), shell};
    arguments += argv;
    if (auto failure = platform_.runner.run_in_terminal(Command{qstr(kPosixShell), arguments, bin()},
                                                        qstr(texts::kTerminalTitle).arg(shown))) {
        tell(terminal_report(*failure, shown));
    }
}

void Actions::tell(const Report& report) {
    // Logged first: the box waits for the user, the record should not.
    platform_.log.record(bin(), report.chinese_line(), report.english_line());
    platform_.prompter.inform(report.box());
}

void Actions::run_calculator(const QString& shell, const QString& program, const QString& config) {
    const QStringList argv{local_path(program), QStringLiteral("-f"), config};
    run_in_terminal(shell, argv, argv.join(u' '));
}

void Actions::run_script(const QString& shell, const QString& name) {
    // sh reads the script itself, as a batch file needs no permission bit either.
    const QString path = local_path(name);
    run_in_terminal(shell, {qstr(kPosixShell), path}, path);
}

void Actions::preset(Preset which) {
    auto shell = interpreter();
    if (!shell) {
        return;
    }
    switch (which) {
        case Preset::kTest1:
            return run_calculator(*shell, QStringLiteral("calvorh_f"), QStringLiteral("test1.ini"));
        case Preset::kTest2:
            return run_calculator(*shell, QStringLiteral("calvorl"), QStringLiteral("test2.ini"));
        case Preset::kTest3:
            return run_calculator(*shell, QStringLiteral("calvor"), QStringLiteral("test3.ini"));
        case Preset::kBatch:
            return run_script(*shell, qstr(texts::kDefaultScript));
    }
}

void Actions::start_test(const Fields& fields) {
    auto shell = interpreter();
    if (!shell) {
        return;
    }
    if (fields.config.isEmpty()) {
        return platform_.prompter.inform(qstr(texts::kNoConfigName));
    }
    auto program = mode_program(fields.mode);
    if (!program) {
        return platform_.prompter.inform(qstr(texts::kNoMode));
    }
    run_calculator(*shell, *program, fields.config);
}

void Actions::start_script(const Fields& fields) {
    auto shell = interpreter();
    if (!shell) {
        return;
    }
    if (fields.script.isEmpty()) {
        return platform_.prompter.inform(qstr(texts::kNoScriptName));
    }
    run_script(*shell, fields.script);
}

void Actions::open(const QUrl& target, const QString& text_file) {
    auto failure = platform_.opener.open(target);
    if (!failure) {
        return;
    }
    const QString shown = target.isLocalFile() ? QDir::toNativeSeparators(target.toLocalFile()) : target.toString();
    Report report = open_report(*failure, shown);
    if (!text_file.isEmpty()) {
        show_in_terminal(text_file, report);
    } else {
        report.add(target.isLocalFile() ? texts::kOpenOtherwise : texts::kOpenInBrowser);
    }
    tell(report);
}

void Actions::show_in_terminal(const QString& text_file, Report& report) {
    auto viewer = text_viewer(platform_.environment);
    if (!viewer) {
        report.add(texts::kNoViewer);
        return;
    }
    // The viewer runs in the terminal by itself: the window closes with it, and no shell is needed.
    const QString name = QFileInfo(*viewer).fileName();
    const QString shown = name + QStringLiteral(" ") + QFileInfo(text_file).fileName();
    auto failure = platform_.runner.run_in_terminal(Command{*viewer, {text_file}, QFileInfo(text_file).path()},
                                                    qstr(texts::kTerminalTitle).arg(shown));
    if (!failure) {
        report.add(texts::kShownInTerminal, {name});
        return;
    }
    report.add(texts::kNotInTerminalEither, {name}).add(terminal_report(*failure, shown));
}

void Actions::open_in_editor(const QString& name) {
    if (enter(bin())) {
        const QString path = QDir(bin()).absoluteFilePath(name);
        open(QUrl::fromLocalFile(path), is_text_file(path) ? path : QString());
    }
}

void Actions::edit_config(Fields& fields) {
    if (fields.config.isEmpty()) {
        fields.config = qstr(texts::kDefaultConfig);
    }
    open_in_editor(fields.config);
}

void Actions::edit_script(Fields& fields) {
    if (fields.script.isEmpty()) {
        fields.script = qstr(texts::kDefaultScript);
    }
    open_in_editor(fields.script);
}

void Actions::view_results() {
    open_in_editor(qstr(texts::kResultFile));
}

void Actions::view_log() {
    open_in_editor(qstr(texts::kLogFile));
}

void Actions::confirmed(const texts::Confirmation& which) {
    auto shell = interpreter();
    if (!shell || !platform_.prompter.ask(qstr(which.question))) {
        return;
    }
    if (!enter(bin())) {
        return;
    }
    const bool started =
        platform_.runner.run_hidden(Command{*shell, {QStringLiteral("-c"), qstr(which.script)}, bin()});
    // Whether the command then succeeds is not known here: the message follows the start at once.
    platform_.prompter.inform(started ? qstr(which.done) : qstr(texts::kStartFailed).arg(*shell));
}

void Actions::documentation() {
    if (enter(home_)) {
        // The guide stands in for its folder where no file manager can show the folder.
        open(QUrl::fromLocalFile(QDir(home_).absoluteFilePath(QStringLiteral("doc"))),
             QDir(home_).absoluteFilePath(qstr(texts::kGuideFile)));
    }
}

void Actions::about() {
    platform_.prompter.inform(qstr(texts::kProgramName) + QStringLiteral("  ") + version_text() +
                              QStringLiteral("\n\n") + qstr(texts::kMakerLines));
    open(QUrl(qstr(texts::kHomePage)));
}

void Actions::online_help() {
    open(QUrl(qstr(texts::kHelpPage)));
}

void Actions::digest_check() {
    platform_.prompter.inform(qstr(texts::kDigestNote));
    if (enter(home_)) {
        const QString list = QDir(home_).absoluteFilePath(qstr(texts::kDigestFile));
        open(QUrl::fromLocalFile(list), list);
    }
}

std::optional<QString> chosen_name(const QString& chosen_path) {
    if (chosen_path.isEmpty()) {
        return std::nullopt;
    }
    return QFileInfo(chosen_path).fileName();
}

std::optional<QString> mode_program(const QString& mode_text) {
    for (const auto& mode : texts::kTestModes) {
        if (mode_text == qstr(mode.text)) {
            return qstr(mode.program);
        }
    }
    return std::nullopt;
}

QString version_text() {
    QString text = QStringLiteral("v");
    for (int part : texts::kVersion) {
        text += QString::number(part);
    }
    return text;
}

}  // namespace vorpane::launcher
