// home.hpp: which folder the launcher treats as its home (the one holding bin/, doc/ and md5/).
#pragma once

#include <QString>

namespace vorpane::launcher {

// The current folder, as the launcher is meant to be started from its home; but when that has no
// bin/ and the program's own folder has one (started from a desktop menu, say), the program's folder.
QString choose_home(const QString& current, const QString& program_folder);

}  // namespace vorpane::launcher
