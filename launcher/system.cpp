// system.cpp: the path rules are string rules, so a Windows path is built the same way on Linux,
// where the core's tests run.
#include "launcher/system.hpp"

namespace vorpane::launcher {

bool is_absolute(const System& system, const std::string& path) {
    if (path.empty()) {
        return false;
    }
    if (system.separators.find(path.front()) != std::string_view::npos) {
        return true;  // "/x", and "\x" or "\\server\share" on Windows
    }
    // "C:\x"; a bare "C:x" is relative to that drive's folder and taken as relative here.
    return system.shell == System::Shell::kWindows && path.size() >= 3 && path[1] == ':' &&
           system.separators.find(path[2]) != std::string_view::npos;
}

std::string join_path(const System& system, const std::string& folder, std::string_view name) {
    if (is_absolute(system, std::string(name)) || folder.empty()) {
        return std::string(name);
    }
    std::string path = folder;
    if (system.separators.find(path.back()) == std::string_view::npos) {
        path += system.separator;
    }
    return path += name;
}

std::string file_name(const System& system, const std::string& path) {
    const auto last = path.find_last_of(system.separators);
    return last == std::string::npos ? path : path.substr(last + 1);
}

std::string cmd_word(const std::string& word) {
    // cmd's list of characters that end or change a word, as its file name completion quotes them.
    constexpr std::string_view kSpecial = " \t&()[]{}^=;!'+,`~|<>";
    if (!word.empty() && word.find_first_of(kSpecial) == std::string::npos) {
        return word;
    }
    return "\"" + word + "\"";
}

}  // namespace vorpane::launcher
