// terminal.cpp: each emulator takes the program and its arguments as separate arguments after its
// own option, so nothing is ever joined into one string to be split again.
#include "launcher/terminal.hpp"

#include <array>
#include <string_view>

namespace vorpane::launcher {
namespace {

struct Emulator {
    std::string_view name;
    std::string_view run_option;  // empty: the program follows the emulator's options directly
};

// Debian's alternative first, then xterm, then the desktops' own emulators.
constexpr std::array<Emulator, 11> kEmulators{{
    {"x-terminal-emulator", "-e"},
    {"xterm", "-e"},
    {"gnome-terminal", "--"},
    {"konsole", "-e"},
    {"xfce4-terminal", "-x"},
    {"mate-terminal", "-x"},
    {"terminator", "-x"},
    {"alacritty", "-e"},
    {"urxvt", "-e"},
    {"kitty", ""},
    {"foot", ""},
}};

}  // namespace

std::optional<Command> in_terminal(const Command& command, const ProgramLookup& lookup) {
    for (const auto& emulator : kEmulators) {
        auto path =
            lookup(QString::fromUtf8(emulator.name.data(), static_cast<qsizetype>(emulator.name.size())));
        if (!path) {
            continue;
        }
        QStringList arguments;
        if (!emulator.run_option.empty()) {
            arguments << QString::fromUtf8(emulator.run_option.data(),
                                           static_cast<qsizetype>(emulator.run_option.size()));
        }
        arguments << command.program << command.arguments;
        return Command{*path, arguments, command.folder};
    }
    return std::nullopt;
}

}  // namespace vorpane::launcher
