// system_platform.cpp: a hidden command is detached and never waited for, and reads and writes
// nothing of ours; a terminal and xdg-open are watched for their first moments (watched_start.hpp).
#include "launcher/system_platform.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <tuple>

#include "framework/log.hpp"
#include "launcher/qstr.hpp"
#include "launcher/terminal.hpp"
#include "launcher/watched_start.hpp"

namespace vorpane::launcher {
namespace {

// fontconfig's best face for `pattern`: its family and the value of `property`; nothing when
// fc-match does not answer.
std::optional<QStringList> fontconfig_match(const QString& pattern, const QString& property) {
    QProcess match;
    match.start(QStringLiteral("fc-match"),
                {QStringLiteral("-f"), QStringLiteral("%{family[0]}\n%{") + property + QStringLiteral("}"), pattern});
    // A local font cache answers in milliseconds; a wedged fontconfig must not hang the window.
    if (!match.waitForFinished(3000) || match.exitStatus() != QProcess::NormalExit || match.exitCode() != 0) {
        match.kill();
        return std::nullopt;
    }
    const QStringList lines = QString::fromUtf8(match.readAllStandardOutput()).split(u'\n');
    if (lines.size() < 2 || lines[0].isEmpty()) {
        return std::nullopt;
    }
    return lines;
}

// fontconfig's best monospace face for Chinese; fc-match always names some face, so its languages
// are checked too: a face without Chinese would show the same boxes.
std::optional<std::string> fontconfig_chinese_face() {
    const auto face = fontconfig_match(QStringLiteral("monospace:lang=zh-cn"), QStringLiteral("lang"));
    if (!face || !(*face)[1].split(u'|').contains(QStringLiteral("zh-cn"))) {
        return std::nullopt;
    }
    return (*face)[0].toStdString();
}

// fontconfig's monospace face for English, when it is one of fixed width (spacing 100): a
// proportional face would spread xterm's cells as much as a CJK one.
std::optional<std::string> fontconfig_latin_face() {
    const auto face = fontconfig_match(QStringLiteral("monospace:lang=en"), QStringLiteral("spacing"));
    if (!face || (*face)[1] != QStringLiteral("100")) {
        return std::nullopt;
    }
    return (*face)[0].toStdString();
}

}  // namespace

TerminalLookup system_terminal_lookup() {
    return TerminalLookup{
        [](const std::string& name) -> std::optional<std::string> {
            QString path = QStandardPaths::findExecutable(qstr(name));
            if (path.isEmpty()) {
                return std::nullopt;
            }
            return path.toStdString();
        },
        [](const std::string& path) { return QFileInfo(qstr(path)).canonicalFilePath().toStdString(); },
        fontconfig_chinese_face,
        fontconfig_latin_face,
    };
}

std::optional<std::string> SystemEnvironment::variable(const char* name) const {
    if (!qEnvironmentVariableIsSet(name)) {
        return std::nullopt;
    }
    return qEnvironmentVariable(name).toStdString();
}

bool SystemEnvironment::opens(const std::string& path) const {
    QFile file(qstr(path));
    return file.open(QIODevice::ReadOnly);
}

std::optional<std::string> SystemEnvironment::find_program(const std::string& name) const {
    QString path = QStandardPaths::findExecutable(qstr(name));
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path.toStdString();
}

std::optional<StartFailure> ProcessRunner::run_in_terminal(const Command& command, const std::string& title) {
    const TerminalLookup lookup = system_terminal_lookup();
    auto shown = in_terminal(command, title, lookup);
    if (!shown) {
        return StartFailure{StartFailure::Kind::kMissing, unknown_alternative(lookup).value_or(std::string()), 0, {}};
    }
    return start_watched(*shown, kTerminalWatchMs);
}

bool ProcessRunner::run_hidden(const Command& command) {
    QProcess process;
    process.setProgram(qstr(command.program));
    process.setArguments(qstrs(command.arguments));
    process.setWorkingDirectory(qstr(command.folder));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

std::optional<StartFailure> DesktopOpener::open(const Target& target, LateFailure late) {
    // xdg-open itself rather than QDesktopServices::openUrl, which reports success once xdg-open has
    // started, not whether it found a program for the file (or the file: a missing one is status 2).
    // What the program it hands the file to does later shows in that program.
    const QString xdg_open = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdg_open.isEmpty()) {
        return StartFailure{StartFailure::Kind::kMissing, "xdg-open", 0, {}};
    }
    // A page's address goes as it is: the launcher's own addresses need no encoding.
    return start_watched(Command{xdg_open.toStdString(), {target.name}, QDir::currentPath().toStdString()},
                         kOpenerWatchMs, std::move(late));
}

bool SystemFolders::make_current(const std::string& folder) {
    return QDir::setCurrent(qstr(folder));
}

void SystemLog::record(const std::string& folder, const std::string& chinese, const std::string& english) {
    // The calculators' own writer, which takes the log of the current folder under their lock.
    const QString before = QDir::currentPath();
    if (!QDir::setCurrent(qstr(folder))) {
        return;  // no folder, no log: the box still tells the user
    }
    write_log_record(chinese.c_str(), english.c_str());
    std::ignore = QDir::setCurrent(before);  // each action enters the folder it needs anyway
}

}  // namespace vorpane::launcher
