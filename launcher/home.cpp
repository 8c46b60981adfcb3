// home.cpp: falling back to the program's folder keeps every action working when the desktop
// starts the launcher with the user's home directory as the current one.
#include "launcher/home.hpp"

#include <QDir>

namespace vorpane::launcher {

QString choose_home(const QString& current, const QString& program_folder) {
    const auto has_bin = [](const QString& folder) { return QDir(folder).exists(QStringLiteral("bin")); };
    if (!has_bin(current) && has_bin(program_folder)) {
        return program_folder;
    }
    return current;
}

}  // namespace vorpane::launcher
