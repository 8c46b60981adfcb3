// commands_run_test.cpp: the commands the actions build, really run by /bin/sh in a temporary home
// folder (the terminal left out): odd names stay names, and the hidden commands do their job.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "launcher/actions.hpp"
#include "launcher/qstr.hpp"
#include "tests/unit/launcher/fakes.hpp"

namespace vorpane::launcher::test {
namespace {

// Fixture: each test gets a fresh temporary home holding bin and bin/backup, and fakes whose
// runner keeps each started Command in started instead of running it; run_last then runs the
// latest one for real.
class LauncherCommandsRun : public ::testing::Test {
  protected:
    // ASSERT in SetUp stops the test before any file is written if the temporary folder or
    // bin/backup can't be made. SHELL is set to /bin/sh so the shell the commands end in is a
    // known POSIX one unless a test sets another.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("bin/backup")));
        fakes.environment.variables["SHELL"] = "/bin/sh";
    }

    // bin(QString()) gives the bin folder itself with a trailing slash, which the shell tests turn
    // into a canonical path.
    QString bin(const QString& name) const { return home.path() + QStringLiteral("/bin/") + name; }

    // A failed open returns from this helper only, but the fatal failure is still recorded on the
    // test. executable adds just the owner execute bit, enough to exec a script with a #! line.
    void write(const QString& path, const QByteArray& content, bool executable = false) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        if (executable) {
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        }
    }

    // An unopenable file reads as "<missing>", so a check on a file that was never made fails with
    // a readable value instead of comparing against empty content.
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Runs the last started command, with no input, so the shell it leaves open ends at once.
    int run_last() {
        // Expects at least one started command; tests that may start none ASSERT the count first.
        const Command& c = fakes.runner.started.back();
        QProcess process;
        // The working directory matters: the calculator scripts write args.txt relative to it, and
        // the tests read it from bin.
        process.setWorkingDirectory(qstr(c.folder));
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(qstr(c.program), qstrs(c.arguments));
        EXPECT_TRUE(process.waitForFinished(10000));
        return process.exitCode();
    }

    QTemporaryDir home;
    FakePlatform fakes;
};

// Semicolons, $( ) and backticks in the configuration name must reach the calculator as one
// argument after -f, and none of the three touch commands may run.
TEST_F(LauncherCommandsRun, ShellCharactersInAConfigurationNameStartOnlyTheCalculator) {
    // A stand-in calculator that records each argument on a line of its own.
    write(bin(QStringLiteral("calvor")), "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > args.txt\n",
          true);
    Actions actions(home.path().toStdString(), fakes.platform());
    actions.start_test(Fields{"a;touch pwned;.ini $(touch pwned2) `touch pwned3`", {}, "标准模式：calvor.exe"});
    ASSERT_EQ(fakes.runner.started.size(), 1u);
    run_last();
    // One line per argument, so "-f" followed by the whole name on a single line shows the name
    // was neither split at blanks nor expanded.
    EXPECT_EQ(read(bin(QStringLiteral("args.txt"))),
              QByteArray("-f\na;touch pwned;.ini $(touch pwned2) `touch pwned3`\n"));
    // bin is the working directory, where any injected touch would have created these files.
    for (const char* name : {"pwned", "pwned2", "pwned3"}) {
        EXPECT_FALSE(QFile::exists(bin(QString::fromUtf8(name)))) << name;
    }
}

TEST_F(LauncherCommandsRun, TheWrapperNeedsNoPosixUserShellAndEndsInThatShellInBin) {
    // A user shell that reads no sh: given "-c" it only complains; started plainly, as the
    // interactive shell at the end, it records where it runs.
    write(bin(QStringLiteral("usershell")),
          "#!/bin/sh\nif [ \"$1\" = -c ]; then echo misused >> \"$HOME_BIN/shell.txt\"; exit 1; fi\n"
          "pwd > \"$HOME_BIN/shell.txt\"\n",
          true);
    write(bin(QStringLiteral("calvor")), "#!/bin/sh\necho \"$@\" > args.txt\n", true);
    write(bin(QStringLiteral("run.sh")), "echo ran > ran.txt\n");
    // Set in the real process environment, not the fake one, so the QProcess children and the user
    // shell they end in inherit it.
    qputenv("HOME_BIN", QDir(home.path()).filePath(QStringLiteral("bin")).toUtf8());
    fakes.environment.variables["SHELL"] = bin(QStringLiteral("usershell")).toStdString();
    Actions actions(home.path().toStdString(), fakes.platform());

    actions.start_test(Fields{"prime.ini", {}, "标准模式：calvor.exe"});
    // Status 0 shows the command went through sh: the user shell given -c would exit 1.
    EXPECT_EQ(run_last(), 0);
    EXPECT_EQ(read(bin(QStringLiteral("args.txt"))), QByteArray("-f prime.ini\n"));
    // shell.txt must hold exactly one pwd line; a "misused" line appended by a -c call would make
    // it differ.
    EXPECT_EQ(read(bin(QStringLiteral("shell.txt"))), QDir(bin(QString())).canonicalPath().toUtf8() + "\n");

    // Removed so the second check sees only what the script run writes.
    QFile::remove(bin(QStringLiteral("shell.txt")));
    // run.sh has no execute bit, yet it runs, so the script is handed to a shell rather than
    // executed directly.
    actions.start_script(Fields{{}, "run.sh", {}});
    EXPECT_EQ(run_last(), 0);
    EXPECT_EQ(read(bin(QStringLiteral("ran.txt"))), QByteArray("ran\n"));
    EXPECT_EQ(read(bin(QStringLiteral("shell.txt"))), QDir(bin(QString())).canonicalPath().toUtf8() + "\n");
    // Unset so later tests in the same process do not inherit HOME_BIN.
    qunsetenv("HOME_BIN");
}

TEST_F(LauncherCommandsRun, AUserShellThatIsNoProgramFallsBackToSh) {
    write(bin(QStringLiteral("calvor")), "#!/bin/sh\necho \"$@\" > args.txt\n", true);
    // A SHELL path that names no file at all.
    fakes.environment.variables["SHELL"] = "/nonexistent/fish";
    Actions actions(home.path().toStdString(), fakes.platform());
    actions.start_test(Fields{"prime.ini", {}, "标准模式：calvor.exe"});
    // sh with no input ends at once with status 0; a failed exec would end the wrapper with 127.
    EXPECT_EQ(run_last(), 0);
    EXPECT_EQ(read(bin(QStringLiteral("args.txt"))), QByteArray("-f prime.ini\n"));
}

TEST_F(LauncherCommandsRun, AScriptNameWithBlanksRunsThatScript) {
    // The blank in the name must stay inside one argument; the file is also not executable.
    write(bin(QStringLiteral("my batch.sh")), "echo ran > ran.txt\n");
    Actions actions(home.path().toStdString(), fakes.platform());
    actions.start_script(Fields{{}, "my batch.sh", {}});
    ASSERT_EQ(fakes.runner.started.size(), 1u);
    run_last();
    EXPECT_EQ(read(bin(QStringLiteral("ran.txt"))), QByteArray("ran\n"));
}

TEST_F(LauncherCommandsRun, HiddenCommandsRestoreAndClear) {
    // test1.ini exists only in backup, so restoring must copy every backup file, not just
    // overwrite the ones already in bin.
    write(bin(QStringLiteral("backup/prime.ini")), "threads=2\n");
    write(bin(QStringLiteral("backup/test1.ini")), "threads=4\n");
    write(bin(QStringLiteral("prime.ini")), "edited\n");
    for (const char* name :
         {"calvor.chk", "prime32.chk", "old.ch_", "Vorpane.log", "Vorpane.bak", "calvor.txt"}) {
        write(bin(QString::fromUtf8(name)), "x\n");
    }
    Actions actions(home.path().toStdString(), fakes.platform());

    // confirmed runs the action behind a question as if the user had answered yes, so each hidden
    // command is started without the prompter.
    actions.confirmed(texts::kRestoreDefaults);
    run_last();
    EXPECT_EQ(read(bin(QStringLiteral("prime.ini"))), QByteArray("threads=2\n"));
    EXPECT_EQ(read(bin(QStringLiteral("test1.ini"))), QByteArray("threads=4\n"));

    actions.confirmed(texts::kClearBreakPoints);
    run_last();
    for (const char* name : {"calvor.chk", "prime32.chk", "old.ch_"}) {
        EXPECT_FALSE(QFile::exists(bin(QString::fromUtf8(name)))) << name;
    }
    // Clearing breakpoints removes the .chk and .ch_ files but leaves the restored configuration.
    EXPECT_TRUE(QFile::exists(bin(QStringLiteral("prime.ini"))));

    actions.confirmed(texts::kClearLog);
    run_last();
    EXPECT_FALSE(QFile::exists(bin(QStringLiteral("Vorpane.log"))));
    EXPECT_TRUE(QFile::exists(bin(QStringLiteral("Vorpane.bak"))));  // only the log, not its backup

    actions.confirmed(texts::kClearResults);
    run_last();
    EXPECT_FALSE(QFile::exists(bin(QStringLiteral("calvor.txt"))));
}

}  // namespace
}  // namespace vorpane::launcher::test
