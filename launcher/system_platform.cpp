// system_platform.cpp: started programs are detached and never waited for; a hidden command gets
// no terminal and reads and writes nothing of ours.
#include "launcher/system_platform.hpp"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "launcher/terminal.hpp"

namespace vorpane::launcher {
namespace {

// fontconfig's best monospace face for Chinese; fc-match always names some face, so its languages
// are checked too: a face without Chinese would show the same boxes.
std::optional<QString> fontconfig_chinese_face() {
    QProcess match;
    match.start(QStringLiteral("fc-match"),
                {QStringLiteral("-f"), QStringLiteral("%{family[0]}\n%{lang}"), QStringLiteral("monospace:lang=zh-cn")});
    // A local font cache answers in milliseconds; a wedged fontconfig must not hang the window.
    if (!match.waitForFinished(3000) || match.exitStatus() != QProcess::NormalExit || match.exitCode() != 0) {
        match.kill();
        return std::nullopt;
    }
    const QStringList lines = QString::fromUtf8(match.readAllStandardOutput()).split(u'\n');
    if (lines.size() < 2 || lines[0].isEmpty() || !lines[1].split(u'|').contains(QStringLiteral("zh-cn"))) {
        return std::nullopt;
    }
    return lines[0];
}

TerminalLookup system_lookup() {
    return TerminalLookup{
        [](const QString& name) -> std::optional<QString> {
            QString path = QStandardPaths::findExecutable(name);
            if (path.isEmpty()) {
                return std::nullopt;
            }
            return path;
        },
        [](const QString& path) { return QFileInfo(path).canonicalFilePath(); },
        fontconfig_chinese_face,
    };
}

}  // namespace

std::optional<QString> SystemEnvironment::variable(const char* name) const {
    if (!qEnvironmentVariableIsSet(name)) {
        return std::nullopt;
    }
    return qEnvironmentVariable(name);
}

bool SystemEnvironment::opens(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

bool ProcessRunner::run_in_terminal(const Command& command, const QString& title) {
    auto shown = in_terminal(command, title, system_lookup());
    return shown && QProcess::startDetached(shown->program, shown->arguments, shown->folder);
}

bool ProcessRunner::run_hidden(const Command& command) {
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setWorkingDirectory(command.folder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

bool DesktopOpener::open(const QUrl& target) {
    // False when no launcher (xdg-open) could be started; what the opened program then does, a
    // missing file included, shows in that program, as it would in Notepad.
    return QDesktopServices::openUrl(target);
}

bool SystemFolders::make_current(const QString& folder) {
    return QDir::setCurrent(folder);
}

}  // namespace vorpane::launcher
