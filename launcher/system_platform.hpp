// system_platform.hpp: the real implementations of the platform interfaces: process environment,
// QProcess starts, the desktop's open action and the shared log.
#pragma once

#include "launcher/platform.hpp"
#include "launcher/terminal.hpp"

namespace vorpane::launcher {

// The system's answers for choosing a terminal: PATH, symbolic links, and fontconfig's faces.
TerminalLookup system_terminal_lookup();

class SystemEnvironment final : public Environment {
  public:
    std::optional<std::string> variable(const char* name) const override;
    bool opens(const std::string& path) const override;
    std::optional<std::string> find_program(const std::string& name) const override;
};

class ProcessRunner final : public CommandRunner {
  public:
    std::optional<StartFailure> run_in_terminal(const Command& command, const std::string& title) override;
    bool run_hidden(const Command& command) override;
};

class DesktopOpener final : public Opener {
  public:
    std::optional<StartFailure> open(const Target& target, LateFailure late) override;
};

class SystemFolders final : public Folders {
  public:
    bool make_current(const std::string& folder) override;
};

class SystemLog final : public Log {
  public:
    void record(const std::string& folder, const std::string& chinese, const std::string& english) override;
};

}  // namespace vorpane::launcher
