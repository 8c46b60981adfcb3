// interpreter.cpp: COMSPEC keeps its meaning for users who set it on purpose; SHELL is what a Unix
// user expects; the fixed paths are the last resort of a bare session.
#include "launcher/interpreter.hpp"

#include <array>

namespace vorpane::launcher {

std::optional<QString> find_interpreter(const Environment& environment) {
    for (const char* name : {"COMSPEC", "SHELL"}) {
        if (auto value = environment.variable(name); value && !value->isEmpty()) {
            return value;
        }
    }
    constexpr std::array kFallbacks{"/bin/sh", "/usr/bin/sh"};
    for (const char* path : kFallbacks) {
        if (environment.opens(QString::fromUtf8(path))) {
            return QString::fromUtf8(path);
        }
    }
    return std::nullopt;
}

}  // namespace vorpane::launcher
