// fakes.hpp: recording stand-ins for the launcher's platform interfaces. Every call lands in one
// journal, so a test sees message boxes, folder changes and starts in the order they happened.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "launcher/platform.hpp"

namespace vorpane::launcher::test {

using Journal = std::vector<std::string>;

inline std::string joined(const std::vector<std::string>& words, const std::string& gap) {
    std::string text;
    for (const auto& word : words) {
        text += (&word == &words.front() ? "" : gap) + word;
    }
    return text;
}

inline std::string describe(const Command& c) {
    return c.program + " [" + joined(c.arguments, "|") + "] in " + c.folder;
}

// A target as a URL would name it: file:///h/doc, https://...
inline std::string describe(const Target& t) {
    return t.local() ? "file://" + t.name : t.name;
}

class FakeEnvironment final : public Environment {
  public:
    std::map<std::string, std::string> variables;
    std::set<std::string> openable;
    std::set<std::string> programs;  // names found on PATH, in /usr/bin
    std::optional<std::string> variable(const char* name) const override {
        auto it = variables.find(name);
        return it == variables.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool opens(const std::string& path) const override { return openable.contains(path); }
    std::optional<std::string> find_program(const std::string& name) const override {
        if (!programs.contains(name)) {
            return std::nullopt;
        }
        return "/usr/bin/" + name;
    }
};

class RecordingRunner final : public CommandRunner {
  public:
    explicit RecordingRunner(Journal& journal) : journal_(journal) {}
    std::optional<StartFailure> failure;  // what every terminal start reports; nothing: it runs
    std::vector<Command> started;
    std::optional<StartFailure> run_in_terminal(const Command& c, const std::string& title) override {
        journal_.push_back("terminal " + describe(c) + " titled " + title);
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
    void inform(const std::string& t) override { journal_.push_back("inform " + t); }
    bool ask(const std::string& q) override {
        journal_.push_back("ask " + q);
        return answer;
    }

  private:
    Journal& journal_;
};

class RecordingOpener final : public Opener {
  public:
    explicit RecordingOpener(Journal& journal) : journal_(journal) {}
    std::optional<StartFailure> failure;  // what every open reports; nothing: it opened
    std::vector<LateFailure> going_on;    // what each open that reported nothing would be told later
    std::optional<StartFailure> open(const Target& target, LateFailure late) override {
        journal_.push_back("open " + describe(target));
        going_on.push_back(std::move(late));
        return failure;
    }

  private:
    Journal& journal_;
};

class FakeFolders final : public Folders {
  public:
    explicit FakeFolders(Journal& journal) : journal_(journal) {}
    std::set<std::string> missing;
    bool make_current(const std::string& folder) override {
        journal_.push_back("cd " + folder);
        return !missing.contains(folder);
    }

  private:
    Journal& journal_;
};

class RecordingLog final : public Log {
  public:
    explicit RecordingLog(Journal& journal) : journal_(journal) {}
    void record(const std::string& folder, const std::string& chinese, const std::string& english) override {
        journal_.push_back("log in " + folder + ": " + chinese + " == " + english);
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
    FakePlatform() { environment.variables["SHELL"] = "/bin/bash"; }
    Platform platform() { return Platform{environment, runner, prompter, opener, folders, log}; }
};

}  // namespace vorpane::launcher::test
