// desktop_test.cpp: the launcher window with its real platform (xterm, xdg-open, message boxes, the
// shared log) on an X server of the test's own (Xvfb), its buttons clicked as a user would: a
// terminal that fails at once and a desktop that cannot open a file, at once or seconds later, each
// end in a box that names them, and in a log record; real xterm runs the command, with a Latin face
// and the Chinese one for double-width characters, and goes on after the launcher has ended.
// PATH holds only a folder of the test's own, with the programs each case needs linked into it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "launcher/actions.hpp"
#include "launcher/dialog.hpp"
#include "launcher/system_platform.hpp"
#include "launcher/terminal.hpp"
#include "tests/e2e/launcher/own_display.hpp"

namespace vorpane::launcher::e2e {
namespace {

std::string text(const QString& s) {
    return s.toStdString();
}

// Button ids of the window.
constexpr int kTest3 = 1006;    // 典型测试三: ./calvor -f test3.ini
constexpr int kResults = 1005;  // 测试结果: bin/calvor.txt

const char* const kXterm = "/usr/bin/xterm";

// The launcher's real platform and window for the home `home`.
struct Launcher {
    explicit Launcher(const QString& home)
        : actions(home.toStdString(), Platform{environment, runner, prompter, opener, folders, log}) {
        prompter.set_parent(&dialog);
        dialog.show();
    }
    SystemEnvironment environment;
    ProcessRunner runner;
    MessageBoxPrompter prompter;
    DesktopOpener opener;
    SystemFolders folders;
    SystemLog log;
    SystemFileChooser chooser;
    Actions actions;
    LauncherDialog dialog{actions, chooser};

    void click(int id) {
        auto* button = qobject_cast<QPushButton*>(dialog.control(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
};

// The texts of the message boxes shown while `act` runs, each closed as a user would close it; with
// `wait_ms`, also those shown afterwards while the window goes on, until the first such box or the
// end of that time.
QStringList boxes_during(const std::function<void()>& act, int wait_ms = 0) {
    QStringList shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
            shown << box->text();
            box->done(QMessageBox::Ok);
        }
    });
    watch.start(20);
    act();
    const QDeadlineTimer deadline(wait_ms);
    while (wait_ms > 0 && shown.isEmpty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return shown;
}

class LauncherOnADesktop : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid() && tools.isValid());
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("bin")));
        saved_folder = QDir::currentPath();  // the launcher enters bin/, which goes with the test
        saved_path = qgetenv("PATH");
        saved_shell = qgetenv("SHELL");
        qputenv("PATH", tools.path().toUtf8());
        // The shell the terminal leaves open after the command: none, so the window closes.
        qputenv("SHELL", "/bin/true");
    }
    void TearDown() override {
        std::ignore = QDir::setCurrent(saved_folder);
        qputenv("PATH", saved_path);
        qputenv("SHELL", saved_shell);
    }

    QString bin(const QString& name) const { return QDir(home.path()).filePath(QStringLiteral("bin/") + name); }
    QString tool(const QString& name) const { return QDir(tools.path()).filePath(name); }

    static void write(const QString& path, const QByteArray& content, bool executable) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << text(path);
        file.write(content);
        file.close();
        if (executable) {
            ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
        }
    }

    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Waits, handling events, until `path` exists; false after a minute.
    static bool wait_for(const QString& path) {
        const QDeadlineTimer deadline(60000);
        while (!QFile::exists(path) && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        return QFile::exists(path);
    }

    static bool xterm_missing() {
        if (QFile::exists(QString::fromUtf8(kXterm))) {
            return false;
        }
        ADD_FAILURE() << kXterm << " is missing; scripts/setup.sh installs it";
        return true;
    }

    QTemporaryDir home;
    QTemporaryDir tools;  // the whole PATH
    QString saved_folder;
    QByteArray saved_path, saved_shell;
};

TEST_F(LauncherOnADesktop, ATerminalThatFailsAtOnceOrIsNotKnownIsNamedInABoxAndLogged) {
    // Like zutty without its fonts: a message on standard error, then status 134. It marks that it
    // ran with the shell alone, since PATH holds no touch.
    const auto aborts = [](const QString& stub) {
        return "#!/bin/sh\necho \"No suitable files for '9x18' found!\" >&2\n: > '" + stub.toUtf8() +
               ".ran'\nexit 134\n";
    };
    struct Case {
        const char* name;
        QString script_name;  // the stub, outside PATH; x-terminal-emulator links to it
        QStringList want_in_box;
        bool stub_runs;
    };
    const std::vector<Case> cases = {
        {"x-terminal-emulator names lxterm, which ends at once",
         "lxterm",
         {"x-terminal-emulator", "./calvor -f test3.ini", "退出状态 134", "exit status 134",
          "No suitable files for '9x18' found!"},
         true},
        {"x-terminal-emulator names an emulator not known here",
         "zutty",
         {"x-terminal-emulator", "zutty", "请安装 xterm", "Install xterm."},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir stubs;
        ASSERT_TRUE(stubs.isValid());
        const QString stub = QDir(stubs.path()).filePath(c.script_name);
        write(stub, aborts(stub), true);
        QFile::remove(tool(QStringLiteral("x-terminal-emulator")));
        ASSERT_TRUE(QFile::link(stub, tool(QStringLiteral("x-terminal-emulator"))));
        QFile::remove(bin(QStringLiteral("Vorpane.log")));

        Launcher launcher(home.path());
        const QStringList boxes = boxes_during([&] { launcher.click(kTest3); });
        ASSERT_EQ(boxes.size(), 1) << text(boxes.join(QStringLiteral("\n---\n")));
        for (const QString& want : c.want_in_box) {
            EXPECT_TRUE(boxes[0].contains(want)) << text(want) << " not in:\n" << text(boxes[0]);
        }
        EXPECT_EQ(QFile::exists(stub + ".ran"), c.stub_runs);
        // The same words in the log of bin/, where 查看日志 shows them.
        const QString log = QString::fromUtf8(read(bin(QStringLiteral("Vorpane.log"))));
        EXPECT_TRUE(log.contains(boxes[0].section(u'\n', 1, 1))) << text(log);
    }
}

TEST_F(LauncherOnADesktop, XtermRunsTheCommand) {
    if (xterm_missing()) return;
    ASSERT_TRUE(QFile::link(QString::fromUtf8(kXterm), tool(QStringLiteral("xterm"))));
    write(bin(QStringLiteral("calvor")), "#!/bin/sh\necho \"$@\" > ran.txt\n", true);

    Launcher launcher(home.path());
    const QStringList boxes = boxes_during([&] { launcher.click(kTest3); });
    EXPECT_TRUE(boxes.isEmpty()) << text(boxes.join(QStringLiteral("\n---\n")));
    ASSERT_TRUE(wait_for(bin(QStringLiteral("ran.txt"))));
    EXPECT_EQ(read(bin(QStringLiteral("ran.txt"))), QByteArray("-f test3.ini\n"));
}

TEST_F(LauncherOnADesktop, ATerminalGoesOnAfterTheLauncherHasEnded) {
    if (xterm_missing()) return;
    ASSERT_TRUE(QFile::link(QString::fromUtf8(kXterm), tool(QStringLiteral("xterm"))));
    // The command waits for the test, which says go only once the launcher has ended.
    write(bin(QStringLiteral("calvor")),
          "#!/bin/sh\n: > started\nwhile [ ! -e go ]; do /bin/sleep 0.05; done\necho \"$@\" > ran.txt\n", true);

    QProcess launcher;
    launcher.setProcessChannelMode(QProcess::ForwardedChannels);
    launcher.setWorkingDirectory(home.path());
    launcher.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--launcher-click"), home.path(), QString::number(kTest3)});
    ASSERT_TRUE(launcher.waitForFinished(60000));
    ASSERT_EQ(launcher.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(launcher.exitCode(), 0);
    ASSERT_TRUE(wait_for(bin(QStringLiteral("started"))));

    write(bin(QStringLiteral("go")), "", false);
    ASSERT_TRUE(wait_for(bin(QStringLiteral("ran.txt"))));
    EXPECT_EQ(read(bin(QStringLiteral("ran.txt"))), QByteArray("-f test3.ini\n"));
}

TEST_F(LauncherOnADesktop, AFileTheDesktopCannotOpenIsNamedAndShownInATerminal) {
    if (xterm_missing()) return;
    ASSERT_TRUE(QFile::link(QString::fromUtf8(kXterm), tool(QStringLiteral("xterm"))));
    // The pager records what it was given to show, so its window closes at once.
    write(tool(QStringLiteral("less")), "#!/bin/sh\necho \"$@\" > \"$VIEWED\"\n", true);
    write(bin(QStringLiteral("calvor.txt")), "results\n", false);
    const QString viewed = QDir(tools.path()).filePath(QStringLiteral("viewed.txt"));
    qputenv("VIEWED", viewed.toUtf8());
    struct Case {
        const char* name;
        QByteArray xdg_open;  // empty: none on PATH
        QStringList want_in_box;
    };
    const std::vector<Case> cases = {
        {"xdg-open without a program for the file",
         "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n",
         {"xdg-open", "退出状态 3", "exit status 3", "no method available for opening"}},
        {"no xdg-open", {}, {"xdg-utils"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(tool(QStringLiteral("xdg-open")));
        QFile::remove(viewed);
        if (!c.xdg_open.isEmpty()) {
            write(tool(QStringLiteral("xdg-open")), c.xdg_open, true);
        }
        Launcher launcher(home.path());
        const QStringList boxes = boxes_during([&] { launcher.click(kResults); });
        ASSERT_EQ(boxes.size(), 1) << text(boxes.join(QStringLiteral("\n---\n")));
        QStringList want = c.want_in_box;
        want << QDir::toNativeSeparators(bin(QStringLiteral("calvor.txt"))) << QStringLiteral("用 less 打开")
             << QStringLiteral("with less instead");
        for (const QString& part : want) {
            EXPECT_TRUE(boxes[0].contains(part)) << text(part) << " not in:\n" << text(boxes[0]);
        }
        ASSERT_TRUE(wait_for(viewed));
        EXPECT_EQ(read(viewed), bin(QStringLiteral("calvor.txt")).toUtf8() + "\n");
    }
    qunsetenv("VIEWED");
}

// On a bare desktop xdg-open takes up to 8 s to find no way to open a file, longer than the launcher
// waits before it lets the window go on: the failure still ends in the box, the log record and the
// terminal, once it comes.
TEST_F(LauncherOnADesktop, AnOpenThatFailsAfterTheWatchIsNamedAndShownInATerminal) {
    if (xterm_missing()) return;
    ASSERT_TRUE(QFile::link(QString::fromUtf8(kXterm), tool(QStringLiteral("xterm"))));
    write(tool(QStringLiteral("less")), "#!/bin/sh\necho \"$@\" > \"$VIEWED\"\n", true);
    write(bin(QStringLiteral("calvor.txt")), "results\n", false);
    const QString viewed = QDir(tools.path()).filePath(QStringLiteral("viewed.txt"));
    qputenv("VIEWED", viewed.toUtf8());
    // sleep by its full path: PATH holds only the test's tools.
    write(tool(QStringLiteral("xdg-open")),
          "#!/bin/sh\n/bin/sleep 8\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n", true);
    QFile::remove(bin(QStringLiteral("Vorpane.log")));

    Launcher launcher(home.path());
    bool clicked = false;
    const QStringList boxes = boxes_during(
        [&] {
            launcher.click(kResults);
            clicked = true;
        },
        60000);
    ASSERT_TRUE(clicked);
    ASSERT_EQ(boxes.size(), 1) << text(boxes.join(QStringLiteral("\n---\n")));
    for (const QString& part : {QStringLiteral("xdg-open"), QStringLiteral("退出状态 3"),
                                QStringLiteral("exit status 3"), QStringLiteral("no method available for opening"),
                                QDir::toNativeSeparators(bin(QStringLiteral("calvor.txt"))),
                                QStringLiteral("用 less 打开"), QStringLiteral("with less instead")}) {
        EXPECT_TRUE(boxes[0].contains(part)) << text(part) << " not in:\n" << text(boxes[0]);
    }
    const QString log = QString::fromUtf8(read(bin(QStringLiteral("Vorpane.log"))));
    EXPECT_TRUE(log.contains(boxes[0].section(u'\n', 1, 1))) << text(log);
    ASSERT_TRUE(wait_for(viewed));
    EXPECT_EQ(read(viewed), bin(QStringLiteral("calvor.txt")).toUtf8() + "\n");
    qunsetenv("VIEWED");
}

// The faces xterm is given, as xterm itself reports loading them: Latin text in a face of its own,
// so a Latin letter takes one cell, and Chinese in the Chinese face as the double-width one.
TEST_F(LauncherOnADesktop, XtermShowsLatinInALatinFaceAndChineseInTheDoubleWidthFace) {
    if (xterm_missing()) return;
    ASSERT_TRUE(QFile::link(QString::fromUtf8(kXterm), tool(QStringLiteral("xterm"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/fc-match"), tool(QStringLiteral("fc-match"))));
    const auto shown =
        in_terminal(Command{"/bin/true", {}, home.path().toStdString()}, "faces", system_terminal_lookup());
    ASSERT_TRUE(shown.has_value());
    const auto& words = shown->arguments;
    const auto after = [&words](const std::string& option) {
        const auto it = std::find(words.begin(), words.end(), option);
        return it != words.end() && it + 1 != words.end() ? QString::fromStdString(*(it + 1)) : QString();
    };
    const QString latin = after("-fa");
    const QString chinese = after("-fd");
    QStringList arguments{QStringLiteral("-report-fonts")};
    for (const auto& word : words) arguments << QString::fromStdString(word);
    ASSERT_FALSE(latin.isEmpty() || chinese.isEmpty()) << text(arguments.join(u' '));
    EXPECT_NE(latin, chinese);

    QProcess xterm;
    xterm.setProcessChannelMode(QProcess::MergedChannels);
    xterm.start(QString::fromStdString(shown->program), arguments);
    ASSERT_TRUE(xterm.waitForFinished(60000));
    const QString report = QString::fromUtf8(xterm.readAll());
    EXPECT_TRUE(report.contains(QStringLiteral("Loaded XftFonts(") + latin + QStringLiteral("[normal])")))
        << text(report);
    EXPECT_TRUE(report.contains(QStringLiteral("Loaded XftFonts(") + chinese + QStringLiteral("[wide])")))
        << text(report);
}

// Started by the test above as a launcher of its own: clicks one button of a window for `home`,
// then ends the way the launcher ends when its window closes.
int click_and_end(const QString& home, int id) {
    Launcher launcher(home);
    const QStringList boxes = boxes_during([&] { launcher.click(id); });
    for (const QString& box : boxes) {
        std::fprintf(stderr, "unexpected box: %s\n", box.toLocal8Bit().constData());
    }
    return boxes.isEmpty() ? 0 : 1;
}

}  // namespace
}  // namespace vorpane::launcher::e2e

int main(int argc, char** argv) {
    using namespace vorpane::launcher::e2e;
    const bool click = argc == 4 && std::strcmp(argv[1], "--launcher-click") == 0;
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    OwnDisplay display;
    if (!click && !listing) {
        if (!display.start()) {
            std::fprintf(stderr, "cannot start Xvfb (scripts/setup.sh installs xvfb)\n");
            return 1;
        }
        ::setenv("DISPLAY", display.name().c_str(), 1);
    }
    // A launcher started below inherits the display; the platform is X's, not offscreen.
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("QT_QPA_PLATFORM", listing ? "offscreen" : "xcb", 1);
    QApplication app(argc, argv);
    if (click) {
        return click_and_end(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
