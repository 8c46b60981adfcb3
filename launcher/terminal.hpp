// terminal.hpp: the terminal emulators the launcher knows and how each is told to run a program.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "launcher/platform.hpp"

namespace vorpane::launcher {

// What choosing a terminal asks of the system; injected, so that tests decide every answer.
struct TerminalLookup {
    // A program's full path when it is found on PATH.
    std::function<std::optional<std::string>(const std::string& name)> find;
    // The file that a path finally names, every symbolic link resolved
    // (x-terminal-emulator -> /etc/alternatives/x-terminal-emulator -> /usr/bin/uxterm).
    std::function<std::string(const std::string& path)> resolve;
    // A monospace TrueType face with Chinese glyphs, when the machine has one.
    std::function<std::optional<std::string>()> chinese_face;
    // A monospace face for Latin text, when the machine has one: a CJK face gives every character
    // a Chinese character's width, so xterm would draw Latin text with a gap after each letter.
    std::function<std::optional<std::string>()> latin_face;
};

// The point size given with that face: xterm's default bitmap font is about as large.
inline constexpr int kTerminalFontSize = 11;

// The command that shows `command` in a new terminal window titled `title`, in an emulator whose
// options are known here: xterm, else x-terminal-emulator when it finally names a known emulator,
// else the first of the desktops' emulators found; nothing when there is none. xterm in any of its
// names gets the Chinese face, since its default bitmap font shows boxes for Chinese: as its face for
// double-width characters beside a Latin face (-fa, -fd), or alone when there is no Latin face.
std::optional<Command> in_terminal(const Command& command, const std::string& title, const TerminalLookup& lookup);

// The file x-terminal-emulator finally names when that is no emulator known here (zutty, say, which
// ignores -T and -e); nothing when there is no x-terminal-emulator or it is a known one.
std::optional<std::string> unknown_alternative(const TerminalLookup& lookup);

}  // namespace vorpane::launcher
