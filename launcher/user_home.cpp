// user_home.cpp: only what is missing is made, so a start never undoes what the user changed; the
// shipped files stay available in bin/backup/ for 默认设置.
#include "launcher/user_home.hpp"

#include <system_error>

namespace vorpane::launcher {
namespace {

namespace fs = std::filesystem;

// Copies every file of `from_folder` (and its subfolders) that `to_folder` lacks; the copies are the
// user's to edit, whatever the installed files' permissions. False names `to_folder` as failed.
bool copy_missing(const fs::path& from_folder, const fs::path& to_folder) {
    std::error_code error;
    // create_directories reports nothing when the folder already exists, so success is judged by
    // the error and by is_directory, which also refuses a plain file standing at that name.
    fs::create_directories(to_folder, error);
    if (error || !fs::is_directory(to_folder)) {
        return false;
    }
    for (const auto& entry : fs::directory_iterator(from_folder, error)) {
        const fs::path target = to_folder / entry.path().filename();
        if (entry.is_directory(error)) {
            // A subfolder is copied by the same rule, and a failure anywhere in it fails the whole
            // copy.
            if (!copy_missing(entry.path(), target)) {
                return false;
            }
            continue;
        }
        // exists follows links, so symlink_status is needed too: a link the user put there is kept
        // even when it points nowhere.
        if (fs::exists(target, error) || fs::is_symlink(fs::symlink_status(target, error))) {
            continue;
        }
        if (!fs::copy_file(entry.path(), target, error) || error) {
            return false;
        }
        // Adding owner read and write keeps the copy's other permission bits but lets the user
        // edit copies of read-only installed files.
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
        if (error) {
            return false;
        }
    }
    // When `from_folder` cannot be read, the loop runs zero times with `error` set, so it counts
    // as a failure rather than an empty folder.
    return !error;
}

// A link to each calculator; one that points nowhere (the package moved) is made again.
bool link_missing(const fs::path& program_folder, const fs::path& bin) {
    for (auto name : kCalculators) {
        const fs::path link = bin / name;
        std::error_code error;
        // A link that points nowhere is removed so that the link below is made again; if it cannot
        // be removed, the folder counts as failed.
        if (fs::is_symlink(fs::symlink_status(link, error)) && !fs::exists(link, error) && !fs::remove(link, error)) {
            return false;
        }
        // exists follows the link, so a working link or a regular file of that name is left alone.
        if (fs::exists(link, error)) {
            continue;  // a working link, or a program the user put there
        }
        fs::create_symlink(program_folder / name, link, error);
        if (error) {
            return false;
        }
    }
    return true;
}

// Absolute on either system: "/x", "C:\x", "\\server\share".
bool absolute_anywhere(const std::string& path) {
    return is_absolute(kPosix, path) || is_absolute(kWindows, path);
}

// doc/ and md5/ when the installation has them.
HomeChoice copy_documents(const fs::path& shipped, const fs::path& home) {
    // A subfolder the installation lacks is skipped without failing; the first one that cannot be
    // copied is returned as the failed folder.
    for (const char* sub : {"doc", "md5"}) {
        std::error_code error;
        if (fs::is_directory(shipped / sub, error) && !copy_missing(shipped / sub, home / sub)) {
            return HomeChoice{{}, utf8_path(home / sub), {}};
        }
    }
    return HomeChoice{utf8_path(home), {}, {}};
}

}  // namespace

std::string user_home_folder(const Environment& environment) {
    std::string data = environment.variable("XDG_DATA_HOME").value_or(std::string());
    // XDG_DATA_HOME counts only when it is set and absolute; with HOME also empty, the home
    // becomes /.local/share/vorpane.
    if (data.empty() || !is_absolute(kPosix, data)) {
        std::string user = environment.variable("HOME").value_or(std::string());
        data = join_path(kPosix, user.empty() ? "/" : user, ".local/share");
    }
    return utf8_path((fs_path(data) / std::string(texts::kUserHomeName)).lexically_normal());
}

std::string installed_share_folder(const std::string& program_folder) {
    // Given /usr/bin, the path /usr/bin/../share/vorpane normalizes to /usr/share/vorpane.
    return utf8_path((fs_path(program_folder) / "../share/vorpane").lexically_normal());
}

HomeChoice make_user_home(const std::string& home_text, const std::string& program_folder) {
    const fs::path share = fs_path(installed_share_folder(program_folder));
    const fs::path shipped_bin = share / "bin";
    std::error_code error;
    // The installation is checked before anything is made in the home, so a broken install leaves
    // the user's home untouched and names the missing folder.
    if (!fs::is_directory(shipped_bin, error)) {
        return HomeChoice{{}, utf8_path(share), {}};
    }
    if (!calculators_in(program_folder)) {
        return HomeChoice{{}, utf8_path(fs_path(program_folder).lexically_normal()), {}};
    }
    const fs::path home = fs_path(home_text);
    const fs::path bin = home / "bin";
    const fs::path backup = bin / "backup";
    // Making bin/backup also makes home and bin.
    fs::create_directories(backup, error);
    if (error || !fs::is_directory(backup)) {
        return HomeChoice{{}, home_text, {}};
    }
    if (!link_missing(fs_path(program_folder), bin) || !copy_missing(shipped_bin, bin)) {
        return HomeChoice{{}, utf8_path(bin), {}};
    }
    if (!copy_missing(shipped_bin, backup)) {
        return HomeChoice{{}, utf8_path(backup), {}};
    }
    HomeChoice choice = copy_documents(share, home);
    if (choice.failed.empty()) {
        // The home is returned in the caller's own spelling, replacing the normalized path that
        // copy_documents set.
        choice.folder = home_text;
    }
    return choice;
}

std::string windows_user_home_folder(const Environment& environment) {
    std::string local = environment.variable("LOCALAPPDATA").value_or(std::string());
    // For example, USERPROFILE C:\Users\me with no usable LOCALAPPDATA gives
    // C:\Users\me\AppData\Local\Vorpane.
    if (local.empty() || !absolute_anywhere(local)) {
        const std::string profile = environment.variable("USERPROFILE").value_or(std::string());
        if (profile.empty() || !absolute_anywhere(profile)) {
            return {};
        }
        local = join_path(kWindows, profile, "AppData\\Local");
    }
    return join_path(kWindows, local, texts::kWindowsUserHomeName);
}

HomeChoice make_windows_user_home(const std::string& home_text, const std::string& program_folder) {
    const std::string programs = utf8_path(fs_path(program_folder) / "bin");
    const std::string shipped_text = utf8_path(fs_path(programs) / "backup");
    const fs::path shipped = fs_path(shipped_text);
    std::error_code error;
    if (!fs::is_directory(shipped, error)) {
        return HomeChoice{{}, shipped_text, {}};
    }
    if (!calculators_in(programs, kWindows)) {
        return HomeChoice{{}, programs, {}};
    }
    // An empty home means neither variable was usable; the variable's name is reported so the
    // message says where the home was sought.
    if (home_text.empty()) {
        return HomeChoice{{}, "%LOCALAPPDATA%", {}};
    }
    const fs::path home = fs_path(home_text);
    const fs::path bin = home / "bin";
    const fs::path backup = bin / "backup";
    // There are no links and no create_directories here: copy_missing makes bin, and then backup
    // inside it.
    if (!copy_missing(shipped, bin)) {
        return HomeChoice{{}, utf8_path(bin), {}};
    }
    if (!copy_missing(shipped, backup)) {
        return HomeChoice{{}, utf8_path(backup), {}};
    }
    HomeChoice choice = copy_documents(fs_path(program_folder), home);
    if (choice.failed.empty()) {
        choice.folder = home_text;
        // The calculators run from the installed bin folder, so programs points there instead of
        // at the home.
        choice.programs = programs;
    }
    return choice;
}

}  // namespace vorpane::launcher
