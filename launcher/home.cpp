// home.cpp: a home is recognised by its calculators, so a stray ~/bin or /bin is never taken for one.
#include "launcher/home.hpp"

#include <QDir>
#include <QFileInfo>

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
