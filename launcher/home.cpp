// home.cpp: a home is recognised by its calculators, so a stray ~/bin or /bin is never taken for one,
// and never in the system's program folder, where its buttons would write among the programs. Paths
// on disk are joined by std::filesystem, with the running system's separator.
#include "launcher/home.hpp"

#include <system_error>

#include "launcher/user_home.hpp"

namespace vorpane::launcher {

namespace fs = std::filesystem;

fs::path fs_path(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_path(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool calculators_in(const std::string& folder, const System& system) {
    constexpr auto kAnyExec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    for (auto name : kCalculators) {
        // status() follows links, so a link to a calculator counts as the calculator.
        std::error_code error;
        const auto status =
            fs::status(fs_path(folder) / (std::string(name) + std::string(system.program_suffix)), error);
        if (error || !fs::is_regular_file(status)) {
            return false;
        }
        // Windows runs a file by its suffix, which the name already has.
        if (system.shell == System::Shell::kPosix && (status.permissions() & kAnyExec) == fs::perms::none) {
            return false;
        }
    }
    return true;
}

bool holds_calculators(const std::string& folder, const System& system) {
    return calculators_in(utf8_path(fs_path(folder) / "bin"), system);
}

bool same_folder(const std::string& a, const std::string& b) {
    // Device and inode (file id on Windows), every link followed; a path that names nothing is no folder.
    std::error_code error;
    return fs::equivalent(fs_path(a), fs_path(b), error) && !error;
}

bool can_be_home(const std::string& folder, const std::string& program_folder, const FolderProbe& probe,
                 const System& system) {
    const std::string bin = utf8_path(fs_path(folder) / "bin");
    return holds_calculators(folder, system) && !probe.same_folder(bin, program_folder) && probe.writable(folder) &&
           probe.writable(bin);
}

HomeChoice choose_home(const std::string& current, const std::string& program_folder, const Environment& environment,
                       const FolderProbe& probe, const System& system) {
    for (const std::string& folder : {current, program_folder}) {
        if (can_be_home(folder, program_folder, probe, system)) {
            return HomeChoice{folder, {}, {}};
        }
    }
    if (system.shell == System::Shell::kWindows) {
        return make_windows_user_home(windows_user_home_folder(environment), program_folder);
    }
    return make_user_home(user_home_folder(environment), program_folder);
}

}  // namespace vorpane::launcher
