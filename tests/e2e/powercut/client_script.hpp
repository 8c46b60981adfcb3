// client_script.hpp: a client of a powercut_fs mount: a list of file operations, each exactly one op the
// daemon counts, run in a child process that a cut may kill; the test learns how far it got.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorpane::e2e {

struct Step {
    enum class Kind { create, open_trunc, write, append, truncate, unlink, rename, fsync, fdatasync, fsyncdir };
    Kind kind;
    std::string name;
    std::string data;      // write, append
    uint64_t number = 0;   // write: the offset; truncate: the size
    std::string new_name;  // rename

    static Step make(Kind kind, const std::string& name, const std::string& data = "", uint64_t number = 0,
                     const std::string& new_name = "") {
        return Step{kind, name, data, number, new_name};
    }
    static Step create(const std::string& name) { return make(Kind::create, name); }
    static Step open_trunc(const std::string& name) { return make(Kind::open_trunc, name); }
    static Step write(const std::string& name, uint64_t offset, const std::string& data) {
        return make(Kind::write, name, data, offset);
    }
    static Step append(const std::string& name, const std::string& data) { return make(Kind::append, name, data); }
    static Step truncate(const std::string& name, uint64_t size) { return make(Kind::truncate, name, "", size); }
    static Step unlink(const std::string& name) { return make(Kind::unlink, name); }
    static Step rename(const std::string& from, const std::string& to) { return make(Kind::rename, from, "", 0, to); }
    static Step fsync(const std::string& name) { return make(Kind::fsync, name); }
    static Step fdatasync(const std::string& name) { return make(Kind::fdatasync, name); }
    static Step fsyncdir() { return make(Kind::fsyncdir, "."); }

    bool is_sync() const { return kind == Kind::fsync || kind == Kind::fdatasync || kind == Kind::fsyncdir; }
    // The op as powercut_fs's report names it, e.g. "write a" or "rename a -> b".
    std::string op_text() const;
};

using Script = std::vector<Step>;

struct ClientRun {
    bool killed = false;   // ended by SIGKILL
    int failed_step = -1;  // the step whose call failed, if one did
    int failed_errno = 0;
    size_t steps_started = 0;  // steps begun before the client ended
};

// Runs `script` on the files of `mount` in a child process; handles stay open until it ends, so a
// write after an unlink goes to the removed file.
ClientRun run_client(const std::filesystem::path& mount, const Script& script);

}  // namespace vorpane::e2e
