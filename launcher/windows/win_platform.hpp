// win_platform.hpp: the core's platform interfaces on Win32: the process environment, CreateProcessW
// for cmd.exe in a console window of its own or hidden, ShellExecuteW with "open", message boxes.
#pragma once

#include <windows.h>

#include "launcher/platform.hpp"

namespace vorpane::launcher::windows {

class WinEnvironment final : public Environment {
public:
    std::optional<std::string> variable(const char* name) const override;
    bool opens(const std::string& path) const override;
    std::optional<std::string> find_program(const std::string& name) const override;
};

class WinRunner final : public CommandRunner {
public:
    std::optional<StartFailure> run_in_terminal(const Command& command, const std::string& title) override;
    bool run_hidden(const Command& command) override;
};

// Message boxes captioned with the program's name, owned by the window once it exists.
class WinPrompter final : public Prompter {
public:
    void set_owner(HWND owner) { owner_ = owner; }
    void inform(const std::string& text) override;
    bool ask(const std::string& question) override;

private:
    HWND owner_ = nullptr;
};

// Files in Notepad; folders and pages with whatever the shell opens them with.
class WinOpener final : public Opener {
public:
    void set_owner(HWND owner) { owner_ = owner; }
    std::optional<StartFailure> open(const Target& target, LateFailure late) override;

private:
    HWND owner_ = nullptr;
};

class WinFolders final : public Folders {
public:
    bool make_current(const std::string& folder) override;
};

class WinLog final : public Log {
public:
    void record(const std::string& folder, const std::string& chinese, const std::string& english) override;
};

// The system's words for the last error of a Win32 call, in UTF-8 and on one line.
std::string last_error_text();

// The whole command line of `command`: the program, quoted when it holds a blank, then its words.
std::wstring command_line(const Command& command);

}  // namespace vorpane::launcher::windows
