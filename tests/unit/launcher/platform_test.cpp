// platform_test.cpp: the interpreter lookup and the terminal emulator choice.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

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

// A lookup where `installed` are on PATH in /usr/bin and `links` say what a found path finally names.
TerminalLookup fake_lookup(const std::set<QString>& installed, const std::map<QString, QString>& links,
                           std::optional<QString> face) {
    return TerminalLookup{
        [installed](const QString& name) -> std::optional<QString> {
            if (!installed.contains(name)) {
                return std::nullopt;
            }
            return QStringLiteral("/usr/bin/") + name;
        },
        [links](const QString& path) {
            auto it = links.find(path);
            return it == links.end() ? path : it->second;
        },
        [face]() { return face; },
    };
}

TEST(LauncherTerminal, XtermFirstThenAKnownAlternativeThenTheDesktopsEmulators) {
    const Command command{QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QStringLiteral("a b"), QStringLiteral("x y")},
                          QStringLiteral("/h/bin")};
    const QString title = QStringLiteral("Vorpane - ./calvor -f test3.ini");
    const QString face = QStringLiteral("WenQuanYi Micro Hei Mono");
    struct Case {
        const char* name;
        std::set<QString> installed;
        std::map<QString, QString> links;  // what a found path finally names
        bool has_face;
        std::optional<Command> want;
    };
    const QStringList tail = QStringList{QStringLiteral("/bin/sh")} + command.arguments;
    const QStringList xterm_font{"-fa", face, "-fs", "11"};
    const QString alternative = QStringLiteral("/usr/bin/x-terminal-emulator");
    const std::vector<Case> cases = {
        {"xterm before the alternative, whatever it names",
         {"x-terminal-emulator", "xterm"},
         {{alternative, "/usr/bin/zutty"}},
         true,
         Command{"/usr/bin/xterm", QStringList{"-T", title} + xterm_font + QStringList{"-e"} + tail, "/h/bin"}},
        {"xterm before the desktops' emulators", {"xterm", "konsole", "gnome-terminal"}, {}, true,
         Command{"/usr/bin/xterm", QStringList{"-T", title} + xterm_font + QStringList{"-e"} + tail, "/h/bin"}},
        {"alternative is uxterm", {"x-terminal-emulator"}, {{alternative, "/usr/bin/uxterm"}}, true,
         Command{alternative, QStringList{"-T", title} + xterm_font + QStringList{"-e"} + tail, "/h/bin"}},
        {"alternative is lxterm", {"x-terminal-emulator", "konsole"}, {{alternative, "/usr/bin/lxterm"}}, true,
         Command{alternative, QStringList{"-T", title} + xterm_font + QStringList{"-e"} + tail, "/h/bin"}},
        {"alternative is xterm, no Chinese face installed", {"x-terminal-emulator"},
         {{alternative, "/usr/bin/xterm"}}, false,
         Command{alternative, QStringList{"-T", title, "-e"} + tail, "/h/bin"}},
        {"alternative is a known emulator: its own options, before the list's order",
         {"x-terminal-emulator", "gnome-terminal", "konsole"},
         {{alternative, "/usr/bin/konsole"}},
         true,
         Command{alternative, QStringList{"-e"} + tail, "/h/bin"}},
        {"alternative is kitty: the program follows its options", {"x-terminal-emulator"},
         {{alternative, "/usr/lib/kitty/bin/kitty"}}, true,
         Command{alternative, QStringList{"-T", title} + tail, "/h/bin"}},
        {"alternative is zutty: passed over for a known emulator", {"x-terminal-emulator", "konsole"},
         {{alternative, "/usr/bin/zutty"}}, true, Command{"/usr/bin/konsole", QStringList{"-e"} + tail, "/h/bin"}},
        {"alternative is a wrapper not known here: the emulator itself", {"x-terminal-emulator", "gnome-terminal"},
         {{alternative, "/usr/bin/gnome-terminal.wrapper"}}, true,
         Command{"/usr/bin/gnome-terminal", QStringList{"--title", title, "--"} + tail, "/h/bin"}},
        {"alternative is zutty and nothing else: none", {"x-terminal-emulator"}, {{alternative, "/usr/bin/zutty"}},
         true, std::nullopt},
        {"alternative is koi8rxterm, which cannot show Chinese: none", {"x-terminal-emulator"},
         {{alternative, "/usr/bin/koi8rxterm"}}, true, std::nullopt},
        {"gnome-terminal", {"gnome-terminal"}, {}, true,
         Command{"/usr/bin/gnome-terminal", QStringList{"--title", title, "--"} + tail, "/h/bin"}},
        {"konsole takes no title", {"konsole"}, {}, true,
         Command{"/usr/bin/konsole", QStringList{"-e"} + tail, "/h/bin"}},
        {"xfce4-terminal", {"xfce4-terminal"}, {}, true,
         Command{"/usr/bin/xfce4-terminal", QStringList{"-T", title, "-x"} + tail, "/h/bin"}},
        {"mate-terminal", {"mate-terminal"}, {}, true,
         Command{"/usr/bin/mate-terminal", QStringList{"-t", title, "-x"} + tail, "/h/bin"}},
        {"urxvt", {"urxvt"}, {}, true,
         Command{"/usr/bin/urxvt", QStringList{"-title", title, "-e"} + tail, "/h/bin"}},
        {"kitty", {"kitty"}, {}, true, Command{"/usr/bin/kitty", QStringList{"-T", title} + tail, "/h/bin"}},
        {"none", {}, {}, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lookup = fake_lookup(c.installed, c.links, c.has_face ? std::optional<QString>(face) : std::nullopt);
        EXPECT_EQ(in_terminal(command, title, lookup), c.want);
    }
}

TEST(LauncherTerminal, AnAlternativeNotKnownHereIsNamedByTheFileItNames) {
    const QString alternative = QStringLiteral("/usr/bin/x-terminal-emulator");
    struct Case {
        const char* name;
        std::set<QString> installed;
        std::map<QString, QString> links;
        std::optional<QString> want;
    };
    const std::vector<Case> cases = {
        {"zutty", {"x-terminal-emulator"}, {{alternative, "/usr/bin/zutty"}}, QStringLiteral("/usr/bin/zutty")},
        {"a wrapper", {"x-terminal-emulator"}, {{alternative, "/usr/bin/gnome-terminal.wrapper"}},
         QStringLiteral("/usr/bin/gnome-terminal.wrapper")},
        {"itself a program, not a link", {"x-terminal-emulator"}, {}, alternative},
        {"lxterm is known", {"x-terminal-emulator"}, {{alternative, "/usr/bin/lxterm"}}, std::nullopt},
        {"konsole is known", {"x-terminal-emulator"}, {{alternative, "/usr/bin/konsole"}}, std::nullopt},
        {"no alternative", {"xterm"}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unknown_alternative(fake_lookup(c.installed, c.links, std::nullopt)), c.want);
    }
}

}  // namespace
}  // namespace vorpane::launcher::test
