// home.hpp: which folder the launcher treats as its home (the one holding bin/, doc/ and md5/).
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "launcher/platform.hpp"
#include "launcher/system.hpp"

namespace vorpane::launcher {

// What makes a folder a home: its bin/ holds these five, as executable files or links to them
// (with the system's suffix: calvor.exe on Windows).
inline constexpr std::array<std::string_view, 5> kCalculators{"calvor", "calvor_f", "calvorh", "calvorh_f",
                                                              "calvorl"};

// UTF-8 text to a path and back, so that a Chinese folder name survives on Windows, where a plain
// std::string would be read in the ANSI code page.
std::filesystem::path fs_path(const std::string& utf8);
std::string utf8_path(const std::filesystem::path& path);

// Whether `folder` itself holds the five calculators (an installed bin/, or a home's bin/).
bool calculators_in(const std::string& folder, const System& system = kPosix);
// Whether `folder`'s bin/ holds them.
bool holds_calculators(const std::string& folder, const System& system = kPosix);

// What deciding on a home asks of the file system beyond the calculators; injected, so that tests
// can stand in for / and for a user who may not write everywhere.
struct FolderProbe {
    // Whether two paths name one folder (same device and inode, same file id), however each is spelled.
    std::function<bool(const std::string& a, const std::string& b)> same_folder;
    // Whether this user may make and change files in the folder.
    std::function<bool(const std::string& folder)> writable;
};
// The running system's answers (folder_probe_posix.cpp, windows/folder_probe.cpp).
FolderProbe system_folder_probe();
// The file system's own answer, the same on every system.
bool same_folder(const std::string& a, const std::string& b);

// Whether `folder` can be the home of a launcher in `program_folder`: its bin/ holds the
// calculators, is not the installed programs' folder itself (from /, /bin is /usr/bin), and the user
// may write both it and its bin/, where the buttons write presets, results and tables.
bool can_be_home(const std::string& folder, const std::string& program_folder, const FolderProbe& probe,
                 const System& system = kPosix);

struct HomeChoice {
    std::string folder;  // the home, when `failed` is empty
    std::string failed;  // else the folder that is missing or could not be made
    // Windows: the installed calculators' folder when the home's bin/ has none of its own (the
    // user's home), for the PATH of the commands; empty otherwise.
    std::string programs;
};

// The current folder when it can be a home; else the launcher's own folder when it can (the build
// tree); else the user's own home, made from the installed files on first use. Never a folder only
// because it has a bin/: clearing break points there would delete other files.
HomeChoice choose_home(const std::string& current, const std::string& program_folder, const Environment& environment,
                       const FolderProbe& probe = system_folder_probe(), const System& system = kPosix);

}  // namespace vorpane::launcher
