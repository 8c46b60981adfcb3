// folder_probe_posix.cpp: write rights as access(2) answers them, for the user's own ids, so root may
// write everywhere but a read-only mount.
#include <unistd.h>

#include "launcher/home.hpp"

namespace vorpane::launcher {

FolderProbe system_folder_probe() {
    return FolderProbe{
        same_folder,
        [](const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; },
    };
}

}  // namespace vorpane::launcher
