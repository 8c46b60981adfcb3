// system_platform.hpp: the real implementations of the platform interfaces: process environment,
// QProcess starts and the desktop's open action.
#pragma once

#include "launcher/platform.hpp"

namespace vorpane::launcher {

class SystemEnvironment final : public Environment {
  public:
    std::optional<QString> variable(const char* name) const override;
    bool opens(const QString& path) const override;
};

class ProcessRunner final : public CommandRunner {
  public:
    bool run_in_terminal(const Command& command, const QString& title) override;
    bool run_hidden(const Command& command) override;
};

class DesktopOpener final : public Opener {
  public:
    bool open(const QUrl& target) override;
};

class SystemFolders final : public Folders {
  public:
    bool make_current(const QString& folder) override;
};

}  // namespace vorpane::launcher
