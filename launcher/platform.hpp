// platform.hpp: the few things the launcher asks of the desktop, each behind a small interface so
// that tests can see what would be started or shown without starting or showing it.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace vorpane::launcher {

// One program start: never a command line to be split again, always an argument list.
struct Command {
    QString program;
    QStringList arguments;
    QString folder;  // working directory of the started program
    friend bool operator==(const Command&, const Command&) = default;
};

// Environment variables and the probe that a file opens for reading.
class Environment {
  public:
    virtual ~Environment() = default;
    virtual std::optional<QString> variable(const char* name) const = 0;
    virtual bool opens(const QString& path) const = 0;
};

// Starts commands and never waits for them.
class CommandRunner {
  public:
    virtual ~CommandRunner() = default;
    // In a terminal window titled `title` that stays open after the command; false when no
    // terminal could start.
    virtual bool run_in_terminal(const Command& command, const QString& title) = 0;
    // Detached, without any window; false when the program could not start.
    virtual bool run_hidden(const Command& command) = 0;
};

// Message boxes, in the program's name.
class Prompter {
  public:
    virtual ~Prompter() = default;
    virtual void inform(const QString& text) = 0;
    virtual bool ask(const QString& question) = 0;  // true on Yes
};

// The desktop's "open" action: a file in the user's editor, a folder in the file manager, a web page.
class Opener {
  public:
    virtual ~Opener() = default;
    // False when the desktop has no way to open it (no xdg-open, no handler): the caller says so.
    [[nodiscard]] virtual bool open(const QUrl& target) = 0;
};

// Making a folder current, so that a failure can be reported before anything starts.
class Folders {
  public:
    virtual ~Folders() = default;
    virtual bool make_current(const QString& folder) = 0;
};

struct Platform {
    Environment& environment;
    CommandRunner& runner;
    Prompter& prompter;
    Opener& opener;
    Folders& folders;
};

}  // namespace vorpane::launcher
