// watched_start.cpp: QProcess rather than QProcess::startDetached, since only a process of our own
// has an exit status to read. Its output goes to a temporary file, not a pipe: a program that goes
// on may write long after the launcher has stopped reading, or has ended, and a full or broken pipe
// would stop or kill it. The file belongs to the QProcess and goes with it, when the watch ends or,
// for a program watched on, when it ends: nothing is left behind.
#include "launcher/watched_start.hpp"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <utility>

#include "launcher/qstr.hpp"

namespace vorpane::launcher {
namespace {

// The longest output a message shows.
constexpr qsizetype kShownOutput = 600;

// Processes still running after their watch. ~QProcess kills its program, so each is deleted only
// once its program has ended by itself, and the list is never freed: closing the window or ending
// the launcher leaves them running.
QList<QProcess*>& kept() {
    static auto* list = new QList<QProcess*>;
    return *list;
}

// How a finished program failed, or nothing when it ended with status 0.
std::optional<StartFailure> failure_of(const QProcess& process, const std::string& program, QTemporaryFile* output) {
    const bool killed = process.exitStatus() == QProcess::CrashExit;
    const int code = process.exitCode();
    if (!killed && code == 0) {
        return std::nullopt;
    }
    return StartFailure{killed ? StartFailure::Kind::kKilled : StartFailure::Kind::kExited, program, code,
                        output != nullptr ? printed_text(output->readAll()) : std::string()};
}

// `late`, when given, hears of a bad end; it runs in the event loop, like any slot.
void keep(QProcess* process, const std::string& program, QTemporaryFile* output, LateFailure late) {
    kept().append(process);
    QObject::connect(process, &QProcess::finished, process, [process, program, output, late] {
        kept().removeOne(process);
        if (late) {
            if (auto failure = failure_of(*process, program, output)) {
                late(*failure);
            }
        }
        process->deleteLater();
    });
}

// util-linux's setsid, which calls setsid() and execs the program in the same process (a QProcess
// child leads no process group, so it need not fork): the program keeps the pid QProcess watches,
// and the hangup of a terminal the launcher was started from does not reach it.
QString setsid_program() {
    QString found = QStandardPaths::findExecutable(QStringLiteral("setsid"));
    if (found.isEmpty()) {
        found = QStandardPaths::findExecutable(QStringLiteral("setsid"),
                                               {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    }
    return found;
}

}  // namespace

std::string printed_text(const QByteArray& output) {
    QString text = QString::fromLocal8Bit(output).trimmed();
    if (text.size() > kShownOutput) {
        text = QStringLiteral("…") + text.right(kShownOutput);
    }
    return text.toStdString();
}

std::optional<StartFailure> start_watched(const Command& command, int watch_ms, LateFailure late) {
    auto* process = new QProcess;
    auto* output =
        new QTemporaryFile(QDir(QDir::tempPath()).filePath(QStringLiteral("vorpane-start-XXXXXX.txt")), process);
    const bool captured = output->open();
    process->setWorkingDirectory(qstr(command.folder));
    process->setStandardInputFile(QProcess::nullDevice());
    // Both channels append to one file, so neither overwrites the other's lines.
    const QString printed_to = captured ? output->fileName() : QProcess::nullDevice();
    process->setStandardOutputFile(printed_to, QIODevice::Append);
    process->setStandardErrorFile(printed_to, QIODevice::Append);
    const QString setsid = setsid_program();
    if (setsid.isEmpty()) {
        process->setProgram(qstr(command.program));
        process->setArguments(qstrs(command.arguments));
    } else {
        process->setProgram(setsid);
        process->setArguments(QStringList{QStringLiteral("--wait"), qstr(command.program)} + qstrs(command.arguments));
    }
    process->start();
    if (!process->waitForStarted()) {
        StartFailure failure{StartFailure::Kind::kNotStarted, command.program, 0, process->errorString().toStdString()};
        delete process;
        return failure;
    }
    if (!process->waitForFinished(watch_ms) && process->state() != QProcess::NotRunning) {
        keep(process, command.program, captured ? output : nullptr, std::move(late));
        return std::nullopt;
    }
    auto failure = failure_of(*process, command.program, captured ? output : nullptr);
    delete process;
    return failure;
}

}  // namespace vorpane::launcher
