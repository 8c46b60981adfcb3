// watched_start_test.cpp: real programs started and watched for their first moments: one that ends
// at once badly is reported with its status or signal and what it printed; one that ends well or
// goes on is not, and one that goes on runs in a session of its own to its end.
#include "launcher/watched_start.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "tests/unit/launcher/fakes.hpp"

namespace vorpane::launcher::test {
namespace {

class LauncherWatchedStart : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    Command sh(const QString& script) const {
        return Command{"/bin/sh", {"-c", script.toStdString()}, folder.path().toStdString()};
    }

    QString file(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // Waits, handling events, until `name` exists; false after a minute.
    bool wait_for(const QString& name) const {
        const QDeadlineTimer deadline(60000);
        while (!QFile::exists(file(name)) && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        return QFile::exists(file(name));
    }

    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir folder;
};

TEST_F(LauncherWatchedStart, AProgramThatEndsAtOnceBadlyIsReportedWithWhatItPrinted) {
    struct Case {
        const char* name;
        QString script;
        std::optional<StartFailure> want;
    };
    const std::vector<Case> cases = {
        {"status 134 after a message on standard error",
         "echo \"No suitable files for '9x18' found!\" >&2; exit 134",
         StartFailure{StartFailure::Kind::kExited, "/bin/sh", 134, "No suitable files for '9x18' found!"}},
        {"both channels, blanks trimmed", "echo '  out'; echo err >&2; exit 3",
         StartFailure{StartFailure::Kind::kExited, "/bin/sh", 3, "out\nerr"}},
        {"killed by SIGABRT", "kill -ABRT $$", StartFailure{StartFailure::Kind::kKilled, "/bin/sh", 6, {}}},
        {"status 0 is no failure", "echo fine; exit 0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(start_watched(sh(c.script), kTerminalWatchMs), c.want);
    }
}

TEST_F(LauncherWatchedStart, AProgramThatCannotRunIsReported) {
    const std::string missing = file(QStringLiteral("missing")).toStdString();
    auto failure = start_watched(Command{missing, {}, folder.path().toStdString()}, kTerminalWatchMs);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->program, missing);
    EXPECT_NE(failure->kind, StartFailure::Kind::kKilled);
    EXPECT_FALSE(failure->output.empty());  // setsid's or the system's reason
}

TEST_F(LauncherWatchedStart, AProgramThatGoesOnRunsToItsEndInASessionOfItsOwn) {
    // It records whether it leads its session (its session id is its pid), then waits for the test.
    const QString script = QStringLiteral(
        "echo $$ > pid.txt; cut -d' ' -f6 /proc/$$/stat > session.txt; "
        "while [ ! -e go ]; do sleep 0.05; done; echo done > done.txt");
    EXPECT_EQ(start_watched(sh(script), 200), std::nullopt);
    ASSERT_TRUE(wait_for(QStringLiteral("session.txt")));
    QFile go(file(QStringLiteral("go")));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    ASSERT_TRUE(wait_for(QStringLiteral("done.txt")));
    EXPECT_EQ(read(file(QStringLiteral("done.txt"))), QByteArray("done\n"));
    EXPECT_EQ(read(file(QStringLiteral("session.txt"))), read(file(QStringLiteral("pid.txt"))));
}

TEST(LauncherPrintedText, TrimmedAndOnlyTheEndOfALongOutput) {
    EXPECT_EQ(printed_text("\n  zutty: abort  \n\n"), "zutty: abort");
    const QByteArray long_output = QByteArray(1000, 'a') + "the reason";
    const QString shown = QString::fromStdString(printed_text(long_output));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("…"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("the reason"))) << shown.toStdString();
    EXPECT_LT(shown.size(), long_output.size());
}

}  // namespace
}  // namespace vorpane::launcher::test
