// win_platform.cpp: every command is handed to the system and never waited for; only a start that
// fails at once (no such interpreter, a folder that vanished) is reported, with the system's words.
#include "launcher/windows/win_platform.hpp"

#include <shellapi.h>

#include <tuple>
#include <vector>

#include "framework/log.hpp"
#include "launcher/texts.hpp"
#include "launcher/windows/utf16.hpp"

namespace vorpane::launcher::windows {
namespace {

std::wstring quoted_if_blank(const std::wstring& text) {
    return text.find(L' ') == std::wstring::npos ? text : L"\"" + text + L"\"";
}

// CreateProcessW in `command.folder`, shown in a new console window or hidden; the handles are
// closed at once, since nothing waits for the command.
bool start(const Command& command, const std::string* title, bool hidden) {
    const std::wstring program = wide(command.program);
    std::wstring line = command_line(command);  // CreateProcessW may write into it
    std::wstring title_text = title != nullptr ? wide(*title) : std::wstring();
    const std::wstring folder = wide(command.folder);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = hidden ? SW_HIDE : SW_SHOWNORMAL;
    if (title != nullptr) {
        startup.lpTitle = title_text.data();
    }
    PROCESS_INFORMATION process{};
    const DWORD flags = hidden ? CREATE_NO_WINDOW : CREATE_NEW_CONSOLE;
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace

std::string last_error_text() {
    const DWORD code = GetLastError();
    wchar_t* buffer = nullptr;
    const DWORD size =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = size != 0 ? std::wstring(buffer, size) : std::wstring();
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
        text.pop_back();
    }
    return utf8(text) + " (" + std::to_string(code) + ")";
}

std::wstring command_line(const Command& command) {
    std::wstring line = quoted_if_blank(wide(command.program));
    for (const auto& word : command.arguments) {
        line += L" " + wide(word);
    }
    return line;
}

std::optional<std::string> WinEnvironment::variable(const char* name) const {
    const std::wstring wide_name = wide(name);
    const DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (size == 0) {
        return std::nullopt;  // unset (an empty value is the same to every caller)
    }
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
    value.resize(length);
    return utf8(value);
}

bool WinEnvironment::opens(const std::string& path) const {
    HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

std::optional<std::string> WinEnvironment::find_program(const std::string& name) const {
    wchar_t found[MAX_PATH];
    const DWORD length = SearchPathW(nullptr, wide(name).c_str(), L".exe", MAX_PATH, found, nullptr);
    if (length == 0 || length >= MAX_PATH) {
        return std::nullopt;
    }
    return utf8(std::wstring_view(found, length));
}

std::optional<StartFailure> WinRunner::run_in_terminal(const Command& command, const std::string& title) {
    if (start(command, &title, false)) {
        return std::nullopt;
    }
    return StartFailure{StartFailure::Kind::kNotStarted, command.program, 0, last_error_text()};
}

bool WinRunner::run_hidden(const Command& command) {
    return start(command, nullptr, true);
}

void WinPrompter::inform(const std::string& text) {
    MessageBoxW(owner_, wide(text).c_str(), wide(texts::kProgramName).c_str(), MB_OK | MB_ICONINFORMATION);
}

bool WinPrompter::ask(const std::string& question) {
    return MessageBoxW(owner_, wide(question).c_str(), wide(texts::kProgramName).c_str(), MB_YESNO | MB_ICONQUESTION) ==
           IDYES;
}

// ShellExecuteW has answered by the time it returns: nothing is left to go on, so `late` is never told.
std::optional<StartFailure> WinOpener::open(const Target& target, LateFailure) {
    const bool in_notepad = target.kind == Target::Kind::kFile;
    const std::wstring file = in_notepad ? L"notepad.exe" : wide(target.name);
    const std::wstring parameters = in_notepad ? quoted_if_blank(wide(target.name)) : std::wstring();
    // ShellExecuteW answers a number above 32 on success; the details are in GetLastError.
    const auto answer = reinterpret_cast<INT_PTR>(ShellExecuteW(
        owner_, L"open", file.c_str(), parameters.empty() ? nullptr : parameters.c_str(), nullptr, SW_SHOWNORMAL));
    if (answer > 32) {
        return std::nullopt;
    }
    // A folder or page goes to whatever the shell opens it with: no program of ours to name.
    return StartFailure{StartFailure::Kind::kNotStarted, in_notepad ? "notepad.exe" : std::string(), 0,
                        last_error_text()};
}

bool WinFolders::make_current(const std::string& folder) {
    return SetCurrentDirectoryW(wide(folder).c_str()) != 0;
}

void WinLog::record(const std::string& folder, const std::string& chinese, const std::string& english) {
    // The calculators' own writer, which appends to the log of the current folder.
    wchar_t before[MAX_PATH];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, before);
    if (SetCurrentDirectoryW(wide(folder).c_str()) == 0) {
        return;  // no folder, no log: the box still tells the user
    }
    // The calculators write the log in GBK, so the launcher's records read the same in Notepad.
    write_log_record(gbk(chinese).c_str(), gbk(english).c_str());
    if (length != 0 && length < MAX_PATH) {
        std::ignore = SetCurrentDirectoryW(before);  // each action enters the folder it needs anyway
    }
}

}  // namespace vorpane::launcher::windows
