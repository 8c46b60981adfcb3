// platform_test.cpp: the interpreter lookup, the terminal emulator choice and the home folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "launcher/home.hpp"
#include "launcher/interpreter.hpp"
#include "launcher/terminal.hpp"
#include "tests/unit/launcher/fakes.hpp"

namespace vorpane::launcher::test {
namespace {

TEST(LauncherInterpreter, ComspecThenShellThenTheFirstShThatOpens) {
    struct Case {
        const char* name;
        std::map<std::string, QString> variables;
        std::set<QString> openable;
        std::optional<QString> want;
    };
    const std::vector<Case> cases = {
        {"COMSPEC wins",
         {{"COMSPEC", "/opt/cmd"}, {"SHELL", "/bin/zsh"}},
         {"/bin/sh"},
         QStringLiteral("/opt/cmd")},
        {"SHELL", {{"SHELL", "/bin/zsh"}}, {"/bin/sh"}, QStringLiteral("/bin/zsh")},
        {"empty COMSPEC counts as unset",
         {{"COMSPEC", ""}, {"SHELL", "/bin/zsh"}},
         {},
         QStringLiteral("/bin/zsh")},
        {"/bin/sh first", {}, {"/bin/sh", "/usr/bin/sh"}, QStringLiteral("/bin/sh")},
        {"/usr/bin/sh when /bin/sh does not open", {}, {"/usr/bin/sh"}, QStringLiteral("/usr/bin/sh")},
        {"none", {}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEnvironment environment;
        environment.variables = c.variables;
        environment.openable = c.openable;
        EXPECT_EQ(find_interpreter(environment), c.want);
    }
}

TEST(LauncherTerminal, FirstKnownEmulatorWithItsRunOption) {
    const Command command{QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QStringLiteral("a b"), QStringLiteral("x y")},
                          QStringLiteral("/h/bin")};
    struct Case {
        std::set<QString> installed;
        std::optional<Command> want;
    };
    const QStringList tail = QStringList{QStringLiteral("/bin/sh")} + command.arguments;
    const std::vector<Case> cases = {
        {{"x-terminal-emulator", "xterm"},
         Command{"/usr/bin/x-terminal-emulator", QStringList{"-e"} + tail, "/h/bin"}},
        {{"xterm", "konsole"}, Command{"/usr/bin/xterm", QStringList{"-e"} + tail, "/h/bin"}},
        {{"gnome-terminal"}, Command{"/usr/bin/gnome-terminal", QStringList{"--"} + tail, "/h/bin"}},
        {{"xfce4-terminal"}, Command{"/usr/bin/xfce4-terminal", QStringList{"-x"} + tail, "/h/bin"}},
        {{"kitty"}, Command{"/usr/bin/kitty", tail, "/h/bin"}},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installed.empty() ? "none" : text(*c.installed.begin()));
        auto lookup = [&](const QString& name) -> std::optional<QString> {
            if (!c.installed.contains(name)) {
                return std::nullopt;
            }
            return QStringLiteral("/usr/bin/") + name;
        };
        EXPECT_EQ(in_terminal(command, lookup), c.want);
    }
}

TEST(LauncherHome, CurrentFolderUnlessOnlyTheProgramFolderHoldsBin) {
    QTemporaryDir with_bin;
    QTemporaryDir without_bin;
    ASSERT_TRUE(QDir(with_bin.path()).mkdir(QStringLiteral("bin")));
    EXPECT_EQ(choose_home(with_bin.path(), without_bin.path()), with_bin.path());
    EXPECT_EQ(choose_home(without_bin.path(), with_bin.path()), with_bin.path());
    EXPECT_EQ(choose_home(without_bin.path(), without_bin.path()), without_bin.path());
}

}  // namespace
}  // namespace vorpane::launcher::test
