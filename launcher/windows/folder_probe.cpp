// folder_probe.cpp (Windows): write rights are tried, not read from attributes or ACLs: a folder under
// Program Files carries no read-only flag, yet only an administrator may make files there.
#include <windows.h>

#include "launcher/home.hpp"
#include "launcher/windows/utf16.hpp"

namespace vorpane::launcher {

FolderProbe system_folder_probe() {
    return FolderProbe{
        same_folder,
        [](const std::string& folder) {
            // A file that the system deletes itself when its handle closes, so nothing is left behind.
            const std::wstring probe = windows::wide(folder) + L"\\vorpane-write-probe.tmp";
            HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                // Left by a probe cut off before it closed: the folder was writable then.
                return GetLastError() == ERROR_FILE_EXISTS && DeleteFileW(probe.c_str()) != 0;
            }
            CloseHandle(file);
            return true;
        },
    };
}

}  // namespace vorpane::launcher
