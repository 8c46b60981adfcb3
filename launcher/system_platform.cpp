// system_platform.cpp: started programs are detached and never waited for; a hidden command gets
// no terminal and reads and writes nothing of ours.
#include "launcher/system_platform.hpp"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <tuple>

#include "launcher/terminal.hpp"

namespace vorpane::launcher {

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

bool ProcessRunner::run_in_terminal(const Command& command) {
    auto shown = in_terminal(command, [](const QString& name) -> std::optional<QString> {
        QString path = QStandardPaths::findExecutable(name);
        if (path.isEmpty()) {
            return std::nullopt;
        }
        return path;
    });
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

void DesktopOpener::open(const QUrl& target) {
    // A missing file or an absent handler shows up in the desktop, as Notepad would show it.
    std::ignore = QDesktopServices::openUrl(target);
}

bool SystemFolders::make_current(const QString& folder) {
    return QDir::setCurrent(folder);
}

}  // namespace vorpane::launcher
