// terminal.cpp: each emulator takes the program and its arguments as separate arguments after its
// own option, so nothing is ever joined into one string to be split again.
#include "launcher/terminal.hpp"

#include "launcher/qstr.hpp"

#include <QFileInfo>
#include <array>
#include <string_view>

namespace vorpane::launcher {
namespace {

struct Emulator {
    std::string_view name;
    std::string_view title_option;  // empty: the emulator takes no title on its command line
    std::string_view run_option;    // empty: the program follows the emulator's options directly
};

// Debian's alternative first, then xterm, then the desktops' own emulators. Debian asks every
// x-terminal-emulator to accept xterm's -T and -e.
constexpr std::array<Emulator, 11> kEmulators{{
    {"x-terminal-emulator", "-T", "-e"},
    {"xterm", "-T", "-e"},
    {"gnome-terminal", "--title", "--"},
    {"konsole", "", "-e"},
    {"xfce4-terminal", "-T", "-x"},
    {"mate-terminal", "-t", "-x"},
    {"terminator", "-T", "-x"},
    {"alacritty", "-T", "-e"},
    {"urxvt", "-title", "-e"},
    {"kitty", "-T", ""},
    {"foot", "-T", ""},
}};

// xterm and the scripts that start it with another encoding or class.
constexpr std::array<std::string_view, 4> kXtermNames{"xterm", "uxterm", "lxterm", "koi8rxterm"};

bool is_xterm(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    for (auto xterm : kXtermNames) {
        if (name == qstr(xterm)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<Command> in_terminal(const Command& command, const QString& title, const TerminalLookup& lookup) {
    for (const auto& emulator : kEmulators) {
        auto path = lookup.find(qstr(emulator.name));
        if (!path) {
            continue;
        }
        QStringList arguments;
        if (!emulator.title_option.empty()) {
            arguments << qstr(emulator.title_option) << title;
        }
        if (is_xterm(*path) || is_xterm(lookup.resolve(*path))) {
            if (auto face = lookup.chinese_face()) {
                arguments << QStringLiteral("-fa") << *face << QStringLiteral("-fs")
                          << QString::number(kTerminalFontSize);
            }
        }
        if (!emulator.run_option.empty()) {
            arguments << qstr(emulator.run_option);
        }
        arguments << command.program << command.arguments;
        return Command{*path, arguments, command.folder};
    }
    return std::nullopt;
}

}  // namespace vorpane::launcher
