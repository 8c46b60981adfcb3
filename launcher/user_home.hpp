// user_home.hpp: the home an installed launcher makes for its user, since the installed files are
// read-only: the shipped files copied, in the same layout as the build tree's home folder.
#pragma once

#include <string>

#include "launcher/home.hpp"
#include "launcher/platform.hpp"

namespace vorpane::launcher {

// $XDG_DATA_HOME/vorpane, or ~/.local/share/vorpane when that is unset or not absolute.
std::string user_home_folder(const Environment& environment);

// The installed shared files of a launcher in `program_folder` (<prefix>/bin): <prefix>/share/vorpane.
std::string installed_share_folder(const std::string& program_folder);

// Makes what is missing of the user's home `home`: bin/ with links to the calculators next to the
// launcher (a link whose target is gone is made again) and copies of the shipped presets and script,
// bin/backup/ with copies too, doc/ and md5/. A file that exists is never overwritten, so the
// user's edits and results survive every later start.
HomeChoice make_user_home(const std::string& home, const std::string& program_folder);

// Windows: %LOCALAPPDATA%\Vorpane, or %USERPROFILE%\AppData\Local\Vorpane when that is unset or not
// absolute; empty when neither is set.
std::string windows_user_home_folder(const Environment& environment);

// Windows: the same for a launcher installed in `program_folder` with the home's layout (bin\ with
// the calculators, bin\backup\ with the shipped files, doc\, md5\), which only an administrator may
// change. The calculators stay where they are installed and run from there (HomeChoice::programs),
// so an update reaches every user; bin\ gets the shipped files, bin\backup\ their copies.
HomeChoice make_windows_user_home(const std::string& home, const std::string& program_folder);

}  // namespace vorpane::launcher
