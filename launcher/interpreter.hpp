// interpreter.hpp: which command interpreter runs the launcher's commands.
#pragma once

#include <optional>
#include <string>

#include "launcher/platform.hpp"
#include "launcher/system.hpp"

namespace vorpane::launcher {

// COMSPEC when set, else the user's SHELL, else the first of the usual sh paths that opens;
// nothing when none does.
std::optional<std::string> find_interpreter(const Environment& environment);

// COMSPEC when set, else the first of cmd.exe and command.com in their usual places on the drives C
// to G that opens; nothing when none does.
std::optional<std::string> find_windows_interpreter(const Environment& environment);

// The interpreter of `system`'s kind.
std::optional<std::string> find_interpreter(const System& system, const Environment& environment);

}  // namespace vorpane::launcher
