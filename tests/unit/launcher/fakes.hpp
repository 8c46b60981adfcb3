// fakes.hpp: recording stand-ins for the launcher's platform interfaces. Every call lands in one
// journal, so a test sees message boxes, folder changes and starts in the order they happened.
#pragma once

#include <QStringList>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "launcher/platform.hpp"

namespace vorpane::launcher::test {

using Journal = std::vector<std::string>;

inline std::string text(const QString& s) {
    return s.toStdString();
}

inline std::string describe(const Command& c) {
    return text(c.program) + " [" + text(c.arguments.join(QStringLiteral("|"))) + "] in " + text(c.folder);
}

class FakeEnvironment final : public Environment {
  public:
    std::map<std::string, QString> variables;
    std::set<QString> openable;
    std::set<QString> programs;  // names found on PATH, in /usr/bin
    std::optional<QString> variable(const char* name) const override {
        auto it = variables.find(name);
        return it == variables.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    bool opens(const QString& path) const override { return openable.contains(path); }
    std::optional<QString> find_program(const QString& name) const override {
        if (!programs.contains(name)) {
            return std::nullopt;
        }
        return QStringLiteral("/usr/bin/") + name;
    }
};

class RecordingRunner final : public CommandRunner {
  public:
    explicit RecordingRunner(Journal& journal) : journal_(journal) {}
    std::optional<StartFailure> failure;  // what every terminal start reports; nothing: it runs
    std::vector<Command> started;
    std::optional<StartFailure> run_in_terminal(const Command& c, const QString& title) override {
        journal_.push_back("terminal " + describe(c) + " titled " + text(title));
        started.push_back(c);
        return failure;
    }
    bool starts = true;  // for hidden commands
    bool run_hidden(const Command& c) override {
        journal_.push_back("hidden " + describe(c));
        started.push_back(c);
        return starts;
    }

  private:
    Journal& journal_;
};

class RecordingPrompter final : public Prompter {
  public:
    explicit RecordingPrompter(Journal& journal) : journal_(journal) {}
    bool answer = true;
    void inform(const QString& t) override { journal_.push_back("inform " + text(t)); }
    bool ask(const QString& q) override {
        journal_.push_back("ask " + text(q));
        return answer;
    }

  private:
    Journal& journal_;
};

class RecordingOpener final : public Opener {
  public:
    explicit RecordingOpener(Journal& journal) : journal_(journal) {}
    std::optional<StartFailure> failure;  // what every open reports; nothing: it opened
    std::optional<StartFailure> open(const QUrl& target) override {
        journal_.push_back("open " + text(target.toString()));
        return failure;
    }

  private:
    Journal& journal_;
};

class FakeFolders final : public Folders {
  public:
    explicit FakeFolders(Journal& journal) : journal_(journal) {}
    std::set<QString> missing;
    bool make_current(const QString& folder) override {
        journal_.push_back("cd " + text(folder));
        return !missing.contains(folder);
    }

  private:
    Journal& journal_;
};

class RecordingLog final : public Log {
  public:
    explicit RecordingLog(Journal& journal) : journal_(journal) {}
    void record(const QString& folder, const QString& chinese, const QString& english) override {
        journal_.push_back("log in " + text(folder) + ": " + text(chinese) + " == " + text(english));
    }

  private:
    Journal& journal_;
};

// One set of fakes wired together, with an interpreter at /bin/bash by default.
struct FakePlatform {
    Journal journal;
    FakeEnvironment environment;
    RecordingRunner runner{journal};
    RecordingPrompter prompter{journal};
    RecordingOpener opener{journal};
    FakeFolders folders{journal};
    RecordingLog log{journal};
    FakePlatform() { environment.variables["SHELL"] = QStringLiteral("/bin/bash"); }
    Platform platform() { return Platform{environment, runner, prompter, opener, folders, log}; }
};

}  // namespace vorpane::launcher::test
