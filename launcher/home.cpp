// home.cpp: a home is recognised by its calculators, so a stray ~/bin or /bin is never taken for one,
// and never in the system's program folder, where its buttons would write among the programs.
#include "launcher/home.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "launcher/qstr.hpp"
#include "launcher/user_home.hpp"

namespace vorpane::launcher {

bool calculators_in(const QString& folder) {
    for (auto name : kCalculators) {
        // QFileInfo follows links, so a link to a calculator counts as the calculator.
        const QFileInfo program(QDir(folder).filePath(qstr(name)));
        if (!program.isFile() || !program.isExecutable()) {
            return false;
        }
    }
    return true;
}

bool holds_calculators(const QString& folder) {
    return calculators_in(QDir(folder).filePath(QStringLiteral("bin")));
}

FolderProbe system_folder_probe() {
    return FolderProbe{
        [](const QString& a, const QString& b) {
            // Device and inode, every link followed; a path that names nothing is no folder.
            std::error_code error;
            const std::filesystem::path first(QFile::encodeName(a).toStdString());
            const std::filesystem::path second(QFile::encodeName(b).toStdString());
            return std::filesystem::equivalent(first, second, error) && !error;
        },
        // The user's own rights (access(2)), so root may write everywhere but a read-only mount.
        [](const QString& folder) { return QFileInfo(folder).isWritable(); },
    };
}

bool can_be_home(const QString& folder, const QString& program_folder, const FolderProbe& probe) {
    const QString bin = QDir(folder).filePath(QStringLiteral("bin"));
    return holds_calculators(folder) && !probe.same_folder(bin, program_folder) && probe.writable(folder) &&
           probe.writable(bin);
}

HomeChoice choose_home(const QString& current, const QString& program_folder, const Environment& environment,
                       const FolderProbe& probe) {
    for (const QString& folder : {current, program_folder}) {
        if (can_be_home(folder, program_folder, probe)) {
            return HomeChoice{folder, {}};
        }
    }
    return make_user_home(user_home_folder(environment), program_folder);
}

}  // namespace vorpane::launcher
