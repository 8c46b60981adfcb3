// system_platform.hpp: the real implementations of the platform interfaces: process environment,
// QProcess starts, the desktop's open action and the shared log.
#pragma once

#include "launcher/platform.hpp"

namespace vorpane::launcher {

class SystemEnvironment final : public Environment {
  public:
    std::optional<QString> variable(const char* name) const override;
    bool opens(const QString& path) const override;
    std::optional<QString> find_program(const QString& name) const override;
};

class ProcessRunner final : public CommandRunner {
  public:
    std::optional<StartFailure> run_in_terminal(const Command& command, const QString& title) override;
    bool run_hidden(const Command& command) override;
};

class DesktopOpener final : public Opener {
  public:
    std::optional<StartFailure> open(const QUrl& target) override;
};

class SystemFolders final : public Folders {
  public:
    bool make_current(const QString& folder) override;
};

class SystemLog final : public Log {
  public:
    void record(const QString& folder, const QString& chinese, const QString& english) override;
};

}  // namespace vorpane::launcher
