// text_fallback.hpp: where the desktop cannot open a file (no xdg-open, or no program for its
// kind), the launcher's text files are shown in a terminal instead, by a program every system has.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "launcher/platform.hpp"

namespace vorpane::launcher {

// The launcher's text files by suffix: results (.txt), the log, presets, scripts, the guide.
inline constexpr std::array<std::string_view, 5> kTextSuffixes{"txt", "log", "ini", "sh", "md"};

// In this order: the user's editor where Debian names one, then the pagers a minimal system has.
inline constexpr std::array<std::string_view, 4> kTextViewers{"sensible-editor", "editor", "less", "more"};

bool is_text_file(const std::string& path);

// The full path of the first viewer on PATH; nothing when there is none.
std::optional<std::string> text_viewer(const Environment& environment);

}  // namespace vorpane::launcher
