// watched_start.hpp: starting a program that should go on by itself (a terminal, xdg-open) and
// watching its first moments, so that one that fails at once is reported in a box instead of only
// on the launcher's standard error, where a desktop user never looks.
#pragma once

#include <QByteArray>
#include <optional>
#include <string>

#include "launcher/platform.hpp"

namespace vorpane::launcher {

// A terminal that cannot start (no display, no font) has ended well within this; one still running
// then has its window and is left to go on.
inline constexpr int kTerminalWatchMs = 1000;
// xdg-open ends once the desktop has handed the file on, or has found no way to open it; on a
// desktop it does not know it runs the opening program itself. Finding no way can take longer
// (5.5 to 8 s measured on a bare Debian 12 desktop), so after this it is watched on without holding
// the window.
inline constexpr int kOpenerWatchMs = 3000;

// Starts `command` in a session of its own with no input and waits up to `watch_ms` for it to end.
// Nothing when it is still running then, or ended with status 0; else how it failed, with what it
// printed. A program still running is never ended by the launcher, not even when the launcher ends;
// with `late`, it is watched on (by the event loop, the window free meanwhile), and `late` is told
// if it ends badly.
std::optional<StartFailure> start_watched(const Command& command, int watch_ms, LateFailure late = {});

// What a program printed, as a message shows it: blanks trimmed, and when long only its end, where
// the reason for a failure stands.
std::string printed_text(const QByteArray& output);

}  // namespace vorpane::launcher
