// text_fallback.cpp: the suffix decides, not the content: an empty or missing calvor.txt is still
// a text file, and an editor makes it.
#include "launcher/text_fallback.hpp"

#include <algorithm>
#include <cctype>

namespace vorpane::launcher {
namespace {

// What follows the last dot of the last component, as QFileInfo::suffix finds it.
std::string_view suffix_of(std::string_view path) {
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    const auto dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b,
                              [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

bool is_text_file(const std::string& path) {
    const std::string_view suffix = suffix_of(path);
    return std::ranges::any_of(kTextSuffixes, [&](std::string_view text) { return same_ignoring_case(suffix, text); });
}

std::optional<std::string> text_viewer(const Environment& environment) {
    for (auto viewer : kTextViewers) {
        if (auto path = environment.find_program(std::string(viewer))) {
            return path;
        }
    }
    return std::nullopt;
}

}  // namespace vorpane::launcher
