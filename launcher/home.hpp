// home.hpp: which folder the launcher treats as its home (the one holding bin/, doc/ and md5/).
#pragma once

#include <QString>
#include <array>
#include <string_view>

#include "launcher/platform.hpp"

namespace vorpane::launcher {

// What makes a folder a home: its bin/ holds these five, as executable files or links to them.
inline constexpr std::array<std::string_view, 5> kCalculators{"calvor", "calvor_f", "calvorh", "calvorh_f",
                                                              "calvorl"};

// Whether `folder` itself holds the five calculators (an installed bin/, or a home's bin/).
bool calculators_in(const QString& folder);
// Whether `folder` is a home: its bin/ holds them.
bool holds_calculators(const QString& folder);

struct HomeChoice {
    QString folder;  // the home, when `failed` is empty
    QString failed;  // else the folder that is missing or could not be made
};

// The current folder when its bin/ holds the calculators; else the launcher's own folder when its
// bin/ does (the build tree); else the user's own home, made from the installed files on first use.
// Never a folder only because it has a bin/: clearing break points there would delete other files.
HomeChoice choose_home(const QString& current, const QString& program_folder, const Environment& environment);

}  // namespace vorpane::launcher
