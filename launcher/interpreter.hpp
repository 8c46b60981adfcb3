// interpreter.hpp: which command interpreter runs the launcher's commands.
#pragma once

#include <optional>

#include "launcher/platform.hpp"

namespace vorpane::launcher {

// COMSPEC when set, else the user's SHELL, else the first of the usual sh paths that opens;
// nothing when none does.
std::optional<QString> find_interpreter(const Environment& environment);

}  // namespace vorpane::launcher
