// terminal.hpp: the terminal emulators the launcher knows and how each is told to run a program.
#pragma once

#include <functional>
#include <optional>

#include "launcher/platform.hpp"

namespace vorpane::launcher {

// Whether a program of that name is found on PATH (its full path, or nothing).
using ProgramLookup = std::function<std::optional<QString>(const QString& name)>;

// The command that shows `command` in a new terminal window: x-terminal-emulator, else xterm,
// else the first of the common emulators found; nothing when there is none.
std::optional<Command> in_terminal(const Command& command, const ProgramLookup& lookup);

}  // namespace vorpane::launcher
