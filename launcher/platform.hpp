// platform.hpp: the few things the launcher asks of the desktop, each behind a small interface so
// that tests can see what would be started or shown without starting or showing it. Texts and
// paths are UTF-8 std::strings: the same core serves the Qt window and the Win32 one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorpane::launcher {

// One program start. On POSIX an argument list, never split again; on Windows the words of the
// command line after the program, already in the interpreter's syntax, joined with blanks.
struct Command {
    std::string program;
    std::vector<std::string> arguments;
    std::string folder;  // working directory of the started program
    friend bool operator==(const Command&, const Command&) = default;
};

// What the desktop's "open" action is given.
struct Target {
    enum class Kind {
        kFile,    // a text file, for the user's editor (Notepad on Windows)
        kFolder,  // for the file manager
        kPage,    // a web address
    };
    Kind kind = Kind::kFile;
    std::string name;  // a full path, or the address of a page
    bool local() const { return kind != Kind::kPage; }
    friend bool operator==(const Target&, const Target&) = default;
};

// Environment variables, the probe that a file opens for reading, and programs on PATH.
class Environment {
  public:
    virtual ~Environment() = default;
    virtual std::optional<std::string> variable(const char* name) const = 0;
    virtual bool opens(const std::string& path) const = 0;
    // A program's full path when PATH has it.
    virtual std::optional<std::string> find_program(const std::string& name) const = 0;
};

// Why a program that should have gone on by itself (a terminal, xdg-open) did not.
struct StartFailure {
    enum class Kind {
        kMissing,     // no such program; `program` names an unusable one found instead, if any
        kNotStarted,  // it could not be started (no `program`: the system's own opener failed); `output`
                      // holds the system's reason
        kExited,      // it ended at once with the non-zero status `code`
        kKilled,      // it ended at once by the signal `code`
    };
    Kind kind = Kind::kMissing;
    std::string program;
    int code = 0;
    std::string output;  // what it printed on standard output and error, trimmed
    friend bool operator==(const StartFailure&, const StartFailure&) = default;
};

// Told when a program that was still running at the end of its watch, and so taken to go on, ends
// badly after all: then it failed as one that ends at once does.
using LateFailure = std::function<void(const StartFailure&)>;

// Starts commands and never waits for them beyond their first moments.
class CommandRunner {
  public:
    virtual ~CommandRunner() = default;
    // In a new terminal window titled `title`; nothing when the terminal runs, else why it does not.
    virtual std::optional<StartFailure> run_in_terminal(const Command& command, const std::string& title) = 0;
    // Detached, without any window; false when the program could not start.
    virtual bool run_hidden(const Command& command) = 0;
};

// Message boxes, in the program's name.
class Prompter {
  public:
    virtual ~Prompter() = default;
    virtual void inform(const std::string& text) = 0;
    virtual bool ask(const std::string& question) = 0;  // true on Yes
};

// The desktop's "open" action: a file in the user's editor, a folder in the file manager, a web page.
class Opener {
  public:
    virtual ~Opener() = default;
    // Nothing when it opened or is still opening; else why the desktop could not (no xdg-open, no
    // program for that kind of file): the caller says so. An opening still going on is watched to its
    // end, however long it takes, and `late` is told if it fails then.
    [[nodiscard]] virtual std::optional<StartFailure> open(const Target& target, LateFailure late) = 0;
};

// Making a folder current, so that a failure can be reported before anything starts.
class Folders {
  public:
    virtual ~Folders() = default;
    virtual bool make_current(const std::string& folder) = 0;
};

// The launcher's own records, in the log the calculators share (Vorpane.log), so that 查看日志 shows
// why a button did nothing.
class Log {
  public:
    virtual ~Log() = default;
    // One record in `folder`'s log, in both languages, each text on one line.
    virtual void record(const std::string& folder, const std::string& chinese, const std::string& english) = 0;
};

struct Platform {
    Environment& environment;
    CommandRunner& runner;
    Prompter& prompter;
    Opener& opener;
    Folders& folders;
    Log& log;
};

}  // namespace vorpane::launcher
