// home.cpp: a home is recognised by its calculators, so a stray ~/bin or /bin is never taken for one.
#include "launcher/home.hpp"

#include <QDir>
#include <QFileInfo>

#include "launcher/user_home.hpp"

namespace vorpane::launcher {

bool holds_calculators(const QString& folder) {
    const QDir bin(QDir(folder).filePath(QStringLiteral("bin")));
    for (auto name : kCalculators) {
        // QFileInfo follows links, so a link to a calculator counts as the calculator.
        const QFileInfo program(
            bin.filePath(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))));
        if (!program.isFile() || !program.isExecutable()) {
            return false;
        }
    }
    return true;
}

HomeChoice choose_home(const QString& current, const QString& program_folder,
                       const Environment& environment) {
    for (const QString& folder : {current, program_folder}) {
        if (holds_calculators(folder)) {
            return HomeChoice{folder, {}};
        }
    }
    return make_user_home(user_home_folder(environment), program_folder);
}

}  // namespace vorpane::launcher
