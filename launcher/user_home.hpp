// user_home.hpp: the home an installed launcher makes for its user, since the installed files are
// read-only: links to the installed calculators and copies of the shipped files, in the same layout
// as the build tree's home folder.
#pragma once

#include <QString>

#include "launcher/home.hpp"
#include "launcher/platform.hpp"

namespace vorpane::launcher {

// $XDG_DATA_HOME/vorpane, or ~/.local/share/vorpane when that is unset or not absolute.
QString user_home_folder(const Environment& environment);

// The installed shared files of a launcher in `program_folder` (<prefix>/bin): <prefix>/share/vorpane.
QString installed_share_folder(const QString& program_folder);

// Makes what is missing of the user's home `home`: bin/ with links to the calculators next to the
// launcher (a link whose target is gone is made again) and copies of the shipped presets and script,
// bin/backup/ with copies too, doc/ and md5/. A file that exists is never overwritten, so the
// user's edits and results survive every later start.
HomeChoice make_user_home(const QString& home, const QString& program_folder);

}  // namespace vorpane::launcher
