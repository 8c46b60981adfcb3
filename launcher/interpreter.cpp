// interpreter.cpp: COMSPEC keeps its meaning for users who set it on purpose; SHELL is what a Unix
// user expects; the fixed paths are the last resort of a bare session, or of a Windows without
// COMSPEC.
#include "launcher/interpreter.hpp"

#include <array>

namespace vorpane::launcher {

std::optional<std::string> find_interpreter(const Environment& environment) {
    for (const char* name : {"COMSPEC", "SHELL"}) {
        if (auto value = environment.variable(name); value && !value->empty()) {
            return value;
        }
    }
    constexpr std::array kFallbacks{"/bin/sh", "/usr/bin/sh"};
    for (const char* path : kFallbacks) {
        if (environment.opens(path)) {
            return path;
        }
    }
    return std::nullopt;
}

std::optional<std::string> find_windows_interpreter(const Environment& environment) {
    if (auto value = environment.variable("COMSPEC"); value && !value->empty()) {
        return value;
    }
    // Windows NT, Windows 2000 and the DOS-based Windows, drive by drive.
    constexpr std::array kPaths{":\\windows\\system32\\cmd.exe", ":\\winnt\\system32\\cmd.exe",
                                ":\\windows\\command.com"};
    for (char drive = 'C'; drive <= 'G'; ++drive) {
        for (const char* path : kPaths) {
            const std::string candidate = drive + std::string(path);
            if (environment.opens(candidate)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> find_interpreter(const System& system, const Environment& environment) {
    return system.shell == System::Shell::kWindows ? find_windows_interpreter(environment)
                                                   : find_interpreter(environment);
}

}  // namespace vorpane::launcher
