// terminal.cpp: each emulator takes the program and its arguments as separate arguments after its
// own option, so nothing is ever joined into one string to be split again. Only emulators whose
// options are listed here are started: Debian asks every x-terminal-emulator to accept xterm's -T
// and -e, yet some (zutty) run a bare shell instead, and others abort without a font.
#include "launcher/terminal.hpp"

#include <array>
#include <string_view>

namespace vorpane::launcher {
namespace {

struct Emulator {
    std::string_view name;
    std::string_view title_option;  // empty: the emulator takes no title on its command line
    std::string_view run_option;    // empty: the program follows the emulator's options directly
};

// xterm first: the package depends on it and its options are the ones tried here; then the
// desktops' own emulators.
constexpr std::array<Emulator, 10> kEmulators{{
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
constexpr const Emulator& kXterm = kEmulators[0];

// xterm and its scripts for UTF-8 and for the locale's encoding. koi8rxterm is left out: its
// KOI8-R locale cannot show the calculators' Chinese.
constexpr std::array<std::string_view, 3> kXtermNames{"xterm", "uxterm", "lxterm"};

// The last component of a path.
std::string_view name_of(std::string_view path) {
    return path.substr(path.find_last_of('/') + 1);
}

bool is_xterm(const std::string& path) {
    const std::string_view name = name_of(path);
    for (auto xterm : kXtermNames) {
        if (name == xterm) {
            return true;
        }
    }
    return false;
}

// The emulator a file is, by its name; nothing for one not known here.
const Emulator* known(const std::string& path) {
    if (is_xterm(path)) {
        return &kXterm;
    }
    const std::string_view name = name_of(path);
    for (const auto& emulator : kEmulators) {
        if (name == emulator.name) {
            return &emulator;
        }
    }
    return nullptr;
}

// `path` started as `emulator`; `final_file` is what `path` finally names.
Command command_for(const Emulator& emulator, const std::string& path, const std::string& final_file,
                    const Command& command, const std::string& title, const TerminalLookup& lookup) {
    std::vector<std::string> arguments;
    if (!emulator.title_option.empty()) {
        arguments.insert(arguments.end(), {std::string(emulator.title_option), title});
    }
    if (is_xterm(path) || is_xterm(final_file)) {
        if (auto face = lookup.chinese_face()) {
            auto latin = lookup.latin_face ? lookup.latin_face() : std::nullopt;
            if (latin && *latin != *face) {
                arguments.insert(arguments.end(), {"-fa", *latin, "-fd", *face});
            } else {
                arguments.insert(arguments.end(), {"-fa", *face});
            }
            arguments.insert(arguments.end(), {"-fs", std::to_string(kTerminalFontSize)});
        }
    }
    if (!emulator.run_option.empty()) {
        arguments.emplace_back(emulator.run_option);
    }
    arguments.push_back(command.program);
    arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
    return Command{path, arguments, command.folder};
}

}  // namespace

std::optional<Command> in_terminal(const Command& command, const std::string& title, const TerminalLookup& lookup) {
    if (auto xterm = lookup.find(std::string(kXterm.name))) {
        return command_for(kXterm, *xterm, lookup.resolve(*xterm), command, title, lookup);
    }
    // The system's choice among the known emulators comes before the order of the list.
    if (auto alternative = lookup.find("x-terminal-emulator")) {
        const std::string final_file = lookup.resolve(*alternative);
        if (const Emulator* emulator = known(final_file)) {
            return command_for(*emulator, *alternative, final_file, command, title, lookup);
        }
    }
    for (const auto& emulator : kEmulators) {
        if (auto path = lookup.find(std::string(emulator.name))) {
            return command_for(emulator, *path, lookup.resolve(*path), command, title, lookup);
        }
    }
    return std::nullopt;
}

std::optional<std::string> unknown_alternative(const TerminalLookup& lookup) {
    auto alternative = lookup.find("x-terminal-emulator");
    if (!alternative) {
        return std::nullopt;
    }
    const std::string final_file = lookup.resolve(*alternative);
    if (known(final_file)) {
        return std::nullopt;
    }
    return final_file.empty() ? *alternative : final_file;
}

}  // namespace vorpane::launcher
