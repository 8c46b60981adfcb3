// platform_test.cpp: the interpreter lookup and the terminal emulator choice.
#include <gtest/gtest.h>


#include "launcher/interpreter.hpp"
#include "launcher/terminal.hpp"
#include "tests/unit/launcher/fakes.hpp"

namespace vorpane::launcher::test {
namespace {

using Words = std::vector<std::string>;

// Appends b to a copy of a, so expected argument lists read in order: Words{"-T", title} +
// xterm_font + Words{"-e"} + tail.
Words operator+(Words a, const Words& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A non-empty COMSPEC comes before SHELL; an empty COMSPEC is skipped as if unset. With neither
// set, /bin/sh is taken if it opens, then /usr/bin/sh, and with neither openable the result is
// nullopt.
TEST(LauncherInterpreter, ComspecThenShellThenTheFirstShThatOpens) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> variables;
        std::set<std::string> openable;
        std::optional<std::string> want;
    };
    const std::vector<Case> cases = {
        {"COMSPEC wins",
         {{"COMSPEC", "/opt/cmd"}, {"SHELL", "/bin/zsh"}},
         {"/bin/sh"},
         "/opt/cmd"},
        {"SHELL", {{"SHELL", "/bin/zsh"}}, {"/bin/sh"}, "/bin/zsh"},
        {"empty COMSPEC counts as unset",
         {{"COMSPEC", ""}, {"SHELL", "/bin/zsh"}},
         {},
         "/bin/zsh"},
        {"/bin/sh first", {}, {"/bin/sh", "/usr/bin/sh"}, "/bin/sh"},
        {"/usr/bin/sh when /bin/sh does not open", {}, {"/usr/bin/sh"}, "/usr/bin/sh"},
        {"none", {}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh FakeEnvironment for each case, built directly rather than through FakePlatform,
        // so no SHELL is preset and nothing carries over between cases.
        FakeEnvironment environment;
        environment.variables = c.variables;
        environment.openable = c.openable;
        EXPECT_EQ(find_interpreter(environment), c.want);
    }
}

// A lookup where `installed` are on PATH in /usr/bin and `links` say what a found path finally names.
TerminalLookup fake_lookup(const std::set<std::string>& installed, const std::map<std::string, std::string>& links,
                           std::optional<std::string> face, std::optional<std::string> latin = std::nullopt) {
    // The four callables answer, in order: where a program name is found, what a path finally
    // names, the Chinese face and the Latin face. Each lambda captures by value, so the lookup
    // stays valid after the referenced arguments are gone.
    return TerminalLookup{
        [installed](const std::string& name) -> std::optional<std::string> {
            // Only names in `installed` are found, always under /usr/bin, as
            // FakeEnvironment::find_program does.
            if (!installed.contains(name)) {
                return std::nullopt;
            }
            return "/usr/bin/" + name;
        },
        [links](const std::string& path) {
            // A path missing from `links` names itself, so an alternative that is a plain program
            // resolves to /usr/bin/x-terminal-emulator.
            auto it = links.find(path);
            return it == links.end() ? path : it->second;
        },
        [face]() { return face; },
        [latin]() { return latin; },
    };
}

// One command and title run through every case; only the installed programs, the links, and the
// presence of the two faces change which emulator is chosen and which options precede the command.
TEST(LauncherTerminal, XtermFirstThenAKnownAlternativeThenTheDesktopsEmulators) {
    // The arguments "a b" and "x y" hold spaces, so each expected list shows them staying single
    // words after the emulator's options.
    const Command command{"/bin/sh",
                          {"-c", "a b", "x y"},
                          "/h/bin"};
    const std::string title = "Vorpane - ./calvor -f test3.ini";
    const std::string face = "WenQuanYi Micro Hei Mono";
    const std::string latin = "DejaVu Sans Mono";
    struct Case {
        const char* name;
        std::set<std::string> installed;
        std::map<std::string, std::string> links;  // what a found path finally names
        bool has_face;
        std::optional<Command> want;
        // Most cases keep this Latin face; two cases set nullopt or the Chinese face itself, and
        // xterm then gets one -fa with the Chinese face and no -fd.
        std::optional<std::string> latin_face = "DejaVu Sans Mono";
    };
    // The command's program followed by its arguments: {"/bin/sh", "-c", "a b", "x y"}, placed
    // after -e, -x, -- or directly after the title, depending on the emulator.
    const Words tail = Words{"/bin/sh"} + command.arguments;
    // Latin text in the Latin face, one cell a character; Chinese in the double-width face.
    const Words xterm_font{"-fa", latin, "-fd", face, "-fs", "11"};
    // The fake finder returns this path whenever "x-terminal-emulator" is installed; the links map
    // then says which emulator it stands for.
    const std::string alternative = "/usr/bin/x-terminal-emulator";
    // A case's want is the emulator path plus its options; nullopt means no usable emulator. When
    // the alternative is an xterm variant or a known emulator, it is run under the alternative's
    // own path with that emulator's options. Otherwise it is passed over for the first known
    // emulator found by name.
    const std::vector<Case> cases = {
        {"xterm before the alternative, whatever it names",
         {"x-terminal-emulator", "xterm"},
         {{alternative, "/usr/bin/zutty"}},
         true,
         Command{"/usr/bin/xterm", Words{"-T", title} + xterm_font + Words{"-e"} + tail, "/h/bin"}},
        {"xterm before the desktops' emulators", {"xterm", "konsole", "gnome-terminal"}, {}, true,
         Command{"/usr/bin/xterm", Words{"-T", title} + xterm_font + Words{"-e"} + tail, "/h/bin"}},
        {"alternative is uxterm", {"x-terminal-emulator"}, {{alternative, "/usr/bin/uxterm"}}, true,
         Command{alternative, Words{"-T", title} + xterm_font + Words{"-e"} + tail, "/h/bin"}},
        {"alternative is lxterm", {"x-terminal-emulator", "konsole"}, {{alternative, "/usr/bin/lxterm"}}, true,
         Command{alternative, Words{"-T", title} + xterm_font + Words{"-e"} + tail, "/h/bin"}},
        {"alternative is xterm, no Chinese face installed", {"x-terminal-emulator"},
         {{alternative, "/usr/bin/xterm"}}, false,
         Command{alternative, Words{"-T", title, "-e"} + tail, "/h/bin"}},
        {"xterm without a Latin face: the Chinese face alone", {"xterm"}, {}, true,
         Command{"/usr/bin/xterm", Words{"-T", title, "-fa", face, "-fs", "11", "-e"} + tail, "/h/bin"},
         std::nullopt},
        {"xterm whose Latin face is the Chinese one: that face alone", {"xterm"}, {}, true,
         Command{"/usr/bin/xterm", Words{"-T", title, "-fa", face, "-fs", "11", "-e"} + tail, "/h/bin"}, face},
        {"alternative is a known emulator: its own options, before the list's order",
         {"x-terminal-emulator", "gnome-terminal", "konsole"},
         {{alternative, "/usr/bin/konsole"}},
         true,
         Command{alternative, Words{"-e"} + tail, "/h/bin"}},
        {"alternative is kitty: the program follows its options", {"x-terminal-emulator"},
         {{alternative, "/usr/lib/kitty/bin/kitty"}}, true,
         Command{alternative, Words{"-T", title} + tail, "/h/bin"}},
        {"alternative is zutty: passed over for a known emulator", {"x-terminal-emulator", "konsole"},
         {{alternative, "/usr/bin/zutty"}}, true, Command{"/usr/bin/konsole", Words{"-e"} + tail, "/h/bin"}},
        {"alternative is a wrapper not known here: the emulator itself", {"x-terminal-emulator", "gnome-terminal"},
         {{alternative, "/usr/bin/gnome-terminal.wrapper"}}, true,
         Command{"/usr/bin/gnome-terminal", Words{"--title", title, "--"} + tail, "/h/bin"}},
        {"alternative is zutty and nothing else: none", {"x-terminal-emulator"}, {{alternative, "/usr/bin/zutty"}},
         true, std::nullopt},
        {"alternative is koi8rxterm, which cannot show Chinese: none", {"x-terminal-emulator"},
         {{alternative, "/usr/bin/koi8rxterm"}}, true, std::nullopt},
        {"gnome-terminal", {"gnome-terminal"}, {}, true,
         Command{"/usr/bin/gnome-terminal", Words{"--title", title, "--"} + tail, "/h/bin"}},
        {"konsole takes no title", {"konsole"}, {}, true,
         Command{"/usr/bin/konsole", Words{"-e"} + tail, "/h/bin"}},
        {"xfce4-terminal", {"xfce4-terminal"}, {}, true,
         Command{"/usr/bin/xfce4-terminal", Words{"-T", title, "-x"} + tail, "/h/bin"}},
        {"mate-terminal", {"mate-terminal"}, {}, true,
         Command{"/usr/bin/mate-terminal", Words{"-t", title, "-x"} + tail, "/h/bin"}},
        {"urxvt", {"urxvt"}, {}, true,
         Command{"/usr/bin/urxvt", Words{"-title", title, "-e"} + tail, "/h/bin"}},
        {"kitty", {"kitty"}, {}, true, Command{"/usr/bin/kitty", Words{"-T", title} + tail, "/h/bin"}},
        {"none", {}, {}, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // has_face false turns the Chinese face into nullopt, which drops the xterm font options,
        // as in the "no Chinese face installed" case.
        const auto lookup = fake_lookup(c.installed, c.links,
                                        c.has_face ? std::optional<std::string>(face) : std::nullopt, c.latin_face);
        EXPECT_EQ(in_terminal(command, title, lookup), c.want);
    }
}

// unknown_alternative gives the file the alternative finally names, but only when that file is not
// a known emulator. A known target such as lxterm or konsole, or an uninstalled alternative, gives
// nullopt.
TEST(LauncherTerminal, AnAlternativeNotKnownHereIsNamedByTheFileItNames) {
    const std::string alternative = "/usr/bin/x-terminal-emulator";
    struct Case {
        const char* name;
        std::set<std::string> installed;
        std::map<std::string, std::string> links;
        std::optional<std::string> want;
    };
    const std::vector<Case> cases = {
        {"zutty", {"x-terminal-emulator"}, {{alternative, "/usr/bin/zutty"}}, "/usr/bin/zutty"},
        {"a wrapper", {"x-terminal-emulator"}, {{alternative, "/usr/bin/gnome-terminal.wrapper"}},
         "/usr/bin/gnome-terminal.wrapper"},
        {"itself a program, not a link", {"x-terminal-emulator"}, {}, alternative},
        {"lxterm is known", {"x-terminal-emulator"}, {{alternative, "/usr/bin/lxterm"}}, std::nullopt},
        {"konsole is known", {"x-terminal-emulator"}, {{alternative, "/usr/bin/konsole"}}, std::nullopt},
        {"no alternative", {"xterm"}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No faces are given, because only the alternative's resolved name matters here.
        EXPECT_EQ(unknown_alternative(fake_lookup(c.installed, c.links, std::nullopt)), c.want);
    }
}

}  // namespace
}  // namespace vorpane::launcher::test
