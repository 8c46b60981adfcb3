// main.cpp (Windows): Vorpane, the launcher window of the calculator suite; it decides on its home
// folder, then runs the window until it is closed.
#include <windows.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "launcher/actions.hpp"
#include "launcher/home.hpp"
#include "launcher/windows/dialog.hpp"
#include "launcher/windows/utf16.hpp"
#include "launcher/windows/win_platform.hpp"

namespace {

using namespace vorpane::launcher;
using namespace vorpane::launcher::windows;

std::string current_folder() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    folder.resize(GetCurrentDirectoryW(size, folder.data()));
    return utf8(folder);
}

// The folder of Vorpane.exe itself.
std::string program_folder() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    const std::string text = utf8(path);
    const auto last = text.find_last_of(kWindows.separators);
    return last == std::string::npos ? current_folder() : text.substr(0, last);
}

// Commands started from the user's home find the installed calculators after that home's bin\.
void put_on_path(const std::string& folder) {
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring path(size, L'\0');
    path.resize(GetEnvironmentVariableW(L"PATH", path.data(), size));
    const std::wstring joined = wide(folder) + (path.empty() ? L"" : L";" + path);
    SetEnvironmentVariableW(L"PATH", joined.c_str());
}

// "--geometry FILE", for the tests only.
std::wstring geometry_file() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring file;
    for (int i = 1; arguments != nullptr && i + 1 < count; ++i) {
        if (std::wstring(arguments[i]) == L"--geometry") {
            file = arguments[i + 1];
        }
    }
    LocalFree(arguments);
    return file;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    WinEnvironment environment;
    const HomeChoice home =
        choose_home(current_folder(), program_folder(), environment, system_folder_probe(), kWindows);
    if (!home.failed.empty()) {
        MessageBoxW(nullptr, wide(fill(both(texts::kNoHome), {home.failed})).c_str(), wide(texts::kProgramName).c_str(),
                    MB_OK | MB_ICONERROR);
        return 1;
    }
    if (!home.programs.empty()) {
        put_on_path(home.programs);
    }

    WinRunner runner;
    WinPrompter prompter;
    WinOpener opener;
    WinFolders folders;
    WinLog log;
    Actions actions(home.folder, Platform{environment, runner, prompter, opener, folders, log}, kWindows);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    DialogContext context{actions, prompter, opener, static_cast<unsigned>(std::rand()), geometry_file()};
    run_dialog(instance, context);  // closing the window by any way ends the program normally
    return 0;
}
