// home.hpp: which folder the launcher treats as its home (the one holding bin/, doc/ and md5/).
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <string_view>

#include "launcher/platform.hpp"

namespace vorpane::launcher {

// What makes a folder a home: its bin/ holds these five, as executable files or links to them.
inline constexpr std::array<std::string_view, 5> kCalculators{"calvor", "calvor_f", "calvorh", "calvorh_f",
                                                              "calvorl"};

// Whether `folder` itself holds the five calculators (an installed bin/, or a home's bin/).
bool calculators_in(const QString& folder);
// Whether `folder`'s bin/ holds them.
bool holds_calculators(const QString& folder);

// What deciding on a home asks of the file system beyond the calculators; injected, so that tests
// can stand in for / and for a user who may not write everywhere.
struct FolderProbe {
    // Whether two paths name one folder (same device and inode), however each is spelled.
    std::function<bool(const QString& a, const QString& b)> same_folder;
    // Whether this user may make and change files in the folder.
    std::function<bool(const QString& folder)> writable;
};
FolderProbe system_folder_probe();

// Whether `folder` can be the home of a launcher in `program_folder`: its bin/ holds the
// calculators, is not the installed programs' folder itself (from /, /bin is /usr/bin), and the user
// may write both it and its bin/, where the buttons write presets, results and tables.
bool can_be_home(const QString& folder, const QString& program_folder, const FolderProbe& probe);

struct HomeChoice {
    QString folder;  // the home, when `failed` is empty
    QString failed;  // else the folder that is missing or could not be made
};

// The current folder when it can be a home; else the launcher's own folder when it can (the build
// tree); else the user's own home, made from the installed files on first use. Never a folder only
// because it has a bin/: clearing break points there would delete other files.
HomeChoice choose_home(const QString& current, const QString& program_folder, const Environment& environment,
                       const FolderProbe& probe = system_folder_probe());

}  // namespace vorpane::launcher
