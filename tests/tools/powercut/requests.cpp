// requests.cpp: the FUSE handlers. Each request that changes something counts as one op as it arrives;
// the op chosen for the cut is not performed: its process is killed and the power fails instead.
// Timeouts are 0 and no handler caches, so a client always sees the volume as it is now.
#include <fcntl.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "tests/tools/powercut/daemon.hpp"

namespace powercut {

namespace {
constexpr uint64_t kAppendHandle = 1;  // fuse_file_info::fh of a handle opened with O_APPEND

Daemon& daemon_of(fuse_req_t req) {
    return *static_cast<Daemon*>(fuse_req_userdata(req));
}

// Counts a mutating request; true when it was the cut one, which this has already answered.
bool counts_as_op(fuse_req_t req, const char* kind, const std::string& target) {
    Daemon& daemon = daemon_of(req);
    ++daemon.ops;
    const pid_t pid = fuse_req_ctx(req)->pid;
    if (daemon.options.trace) {
        std::fprintf(stderr, "powercut_fs: op %llu: %s %s (pid %d)\n", static_cast<unsigned long long>(daemon.ops),
                     kind, target.c_str(), static_cast<int>(pid));
    }
    if (daemon.ops != daemon.options.cut_at) return false;
    const std::string cut_line = "cut at op " + std::to_string(daemon.ops) + ": " + kind + " " + target;
    std::fprintf(stderr, "powercut_fs: %s\n", cut_line.c_str());
    // Killed before the answer, so that the process never runs on past the op it made.
    const bool killed = pid > 1 && pid != getpid() && kill(pid, SIGKILL) == 0;
    fuse_reply_err(req, EIO);
    daemon.cut_lines = {
        cut_line, killed ? "killed pid " + std::to_string(pid) : "no process killed (pid " + std::to_string(pid) + ")",
        std::string("mode: ") + mode_name(daemon.options.mode) + ", seed " + std::to_string(daemon.options.seed)};
    for (std::string& line : cut_power(daemon.volume, daemon.options.mode, daemon.options.seed)) {
        daemon.cut_lines.push_back(std::move(line));
    }
    daemon.cut_done = true;
    fuse_session_exit(daemon.session);
    return true;
}

struct stat attributes_of(const Node& node) {
    struct stat st {};
    st.st_ino = node.id;
    st.st_mode = node.mode;
    st.st_nlink = node.name.empty() ? 0 : 1;
    st.st_uid = node.uid;
    st.st_gid = node.gid;
    st.st_size = static_cast<off_t>(node.size);
    st.st_blksize = 4096;
    st.st_blocks = static_cast<blkcnt_t>((node.size + 511) / 512);
    st.st_atim = st.st_mtim = node.mtime;
    st.st_ctim = node.ctime;
    return st;
}

struct stat root_attributes(const Daemon& daemon) {
    struct stat st {};
    fstat(daemon.volume.disk_fd(), &st);
    st.st_ino = FUSE_ROOT_ID;
    st.st_nlink = 2;
    return st;
}

fuse_entry_param entry_of(const Node& node) {
    fuse_entry_param entry{};
    entry.ino = node.id;
    entry.generation = 1;
    entry.attr = attributes_of(node);
    entry.attr_timeout = 0;
    entry.entry_timeout = 0;
    return entry;
}

// The node of a request; answers ENOENT itself when there is none (or it is the root folder).
Node* file_of(fuse_req_t req, fuse_ino_t ino) {
    Node* node = ino == FUSE_ROOT_ID ? nullptr : daemon_of(req).volume.node(ino);
    if (node == nullptr) fuse_reply_err(req, ino == FUSE_ROOT_ID ? EISDIR : ENOENT);
    return node;
}

void on_init(void*, fuse_conn_info* conn) {
    // O_TRUNC comes with the open (one op) instead of as a separate size change before it.
    if (conn->capable & FUSE_CAP_ATOMIC_O_TRUNC) conn->want |= FUSE_CAP_ATOMIC_O_TRUNC;
    // Writes must reach the daemon when the client makes them, not when the kernel flushes its cache.
    conn->want &= ~FUSE_CAP_WRITEBACK_CACHE;
    conn->max_write = 1u << 20;  // libfuse lowers it to what its buffer takes
}

void on_lookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    const Node* node = parent == FUSE_ROOT_ID ? daemon_of(req).volume.find(name) : nullptr;
    if (node == nullptr) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    const fuse_entry_param entry = entry_of(*node);
    fuse_reply_entry(req, &entry);
}

void on_getattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
    if (ino == FUSE_ROOT_ID) {
        const struct stat st = root_attributes(daemon_of(req));
        fuse_reply_attr(req, &st, 0);
        return;
    }
    if (const Node* node = file_of(req, ino)) {
        const struct stat st = attributes_of(*node);
        fuse_reply_attr(req, &st, 0);
    }
}

void on_setattr(fuse_req_t req, fuse_ino_t ino, struct stat* attr, int to_set, fuse_file_info*) {
    if (to_set & (FUSE_SET_ATTR_MODE | FUSE_SET_ATTR_UID | FUSE_SET_ATTR_GID)) {
        fuse_reply_err(req, EPERM);
        return;
    }
    if (ino == FUSE_ROOT_ID) {  // times of the folder: taken, not kept
        const struct stat st = root_attributes(daemon_of(req));
        fuse_reply_attr(req, &st, 0);
        return;
    }
    Node* node = file_of(req, ino);
    if (node == nullptr) return;
    if (to_set & FUSE_SET_ATTR_SIZE) {
        if (counts_as_op(req, "truncate", Volume::display_name(*node))) return;
        if (const int error = daemon_of(req).volume.resize(*node, static_cast<uint64_t>(attr->st_size)); error != 0) {
            fuse_reply_err(req, error);
            return;
        }
    }
    // Times live as long as the mount: the model keeps data and names, not times.
    if (to_set & FUSE_SET_ATTR_MTIME_NOW) {
        clock_gettime(CLOCK_REALTIME, &node->mtime);
    } else if (to_set & FUSE_SET_ATTR_MTIME) {
        node->mtime = attr->st_mtim;
    }
    const struct stat st = attributes_of(*node);
    fuse_reply_attr(req, &st, 0);
}

void on_readlink(fuse_req_t req, fuse_ino_t ino) {
    const Node* node = file_of(req, ino);
    if (node == nullptr) return;
    std::string target;
    if (const int error = daemon_of(req).volume.readlink(*node, &target); error != 0) {
        fuse_reply_err(req, error);
    } else {
        fuse_reply_readlink(req, target.c_str());
    }
}

// create and mknod: the new file, open once (create) or not (mknod).
void make_file(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode, fuse_file_info* fi) {
    if (parent != FUSE_ROOT_ID) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    if (!S_ISREG(mode)) {
        fuse_reply_err(req, EPERM);
        return;
    }
    if (counts_as_op(req, fi != nullptr ? "create" : "mknod", name)) return;
    Volume& volume = daemon_of(req).volume;
    const fuse_ctx* context = fuse_req_ctx(req);
    Node* node = nullptr;
    if (const int error = volume.create(name, mode, context->uid, context->gid, &node); error != 0) {
        fuse_reply_err(req, error);
        return;
    }
    const fuse_entry_param entry = entry_of(*node);
    if (fi == nullptr) {
        volume.release(*node);
        fuse_reply_entry(req, &entry);
        return;
    }
    fi->fh = (fi->flags & O_APPEND) ? kAppendHandle : 0;
    fi->keep_cache = 0;
    fuse_reply_create(req, &entry, fi);
}

void on_mknod(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode, dev_t) {
    make_file(req, parent, name, mode, nullptr);
}

void on_create(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode, fuse_file_info* fi) {
    make_file(req, parent, name, S_IFREG | mode, fi);
}

void refuse(fuse_req_t req) {
    fuse_reply_err(req, EPERM);
}
void on_mkdir(fuse_req_t req, fuse_ino_t, const char*, mode_t) {
    refuse(req);
}
void on_rmdir(fuse_req_t req, fuse_ino_t, const char*) {
    refuse(req);
}
void on_symlink(fuse_req_t req, const char*, fuse_ino_t, const char*) {
    refuse(req);
}
void on_link(fuse_req_t req, fuse_ino_t, fuse_ino_t, const char*) {
    refuse(req);
}

void on_unlink(fuse_req_t req, fuse_ino_t parent, const char* name) {
    if (parent != FUSE_ROOT_ID) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    if (counts_as_op(req, "unlink", name)) return;
    fuse_reply_err(req, daemon_of(req).volume.unlink(name));
}

void on_rename(fuse_req_t req, fuse_ino_t parent, const char* name, fuse_ino_t new_parent, const char* new_name,
               unsigned int flags) {
    if (parent != FUSE_ROOT_ID || new_parent != FUSE_ROOT_ID) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    if (counts_as_op(req, "rename", std::string(name) + " -> " + new_name)) return;
    if (flags & ~RENAME_NOREPLACE) {  // RENAME_EXCHANGE, RENAME_WHITEOUT
        fuse_reply_err(req, EINVAL);
        return;
    }
    fuse_reply_err(req, daemon_of(req).volume.rename(name, new_name, (flags & RENAME_NOREPLACE) != 0));
}

void on_open(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    Node* node = file_of(req, ino);
    if (node == nullptr) return;
    const bool writable = (fi->flags & O_ACCMODE) != O_RDONLY;
    const bool truncate = writable && (fi->flags & O_TRUNC);
    if (truncate && counts_as_op(req, "open-trunc", node->name)) return;
    if (const int error = daemon_of(req).volume.open(*node, writable, truncate); error != 0) {
        fuse_reply_err(req, error);
        return;
    }
    fi->fh = (fi->flags & O_APPEND) ? kAppendHandle : 0;
    fi->keep_cache = 0;
    fuse_reply_open(req, fi);
}

void on_read(fuse_req_t req, fuse_ino_t ino, size_t size, off_t offset, fuse_file_info*) {
    Node* node = file_of(req, ino);
    if (node == nullptr) return;
    static std::vector<char> buffer;
    buffer.resize(size);
    const int64_t got = daemon_of(req).volume.read(*node, buffer.data(), size, static_cast<uint64_t>(offset));
    if (got < 0) {
        fuse_reply_err(req, static_cast<int>(-got));
    } else {
        fuse_reply_buf(req, buffer.data(), static_cast<size_t>(got));
    }
}

void on_write(fuse_req_t req, fuse_ino_t ino, const char* bytes, size_t size, off_t offset, fuse_file_info* fi) {
    Node* node = file_of(req, ino);
    if (node == nullptr) return;
    if (counts_as_op(req, "write", Volume::display_name(*node))) return;
    const bool append = fi->fh == kAppendHandle;
    const int64_t done = daemon_of(req).volume.write(*node, bytes, size, static_cast<uint64_t>(offset), append);
    if (done < 0) {
        fuse_reply_err(req, static_cast<int>(-done));
    } else {
        fuse_reply_write(req, static_cast<size_t>(done));
    }
}

void on_flush(fuse_req_t req, fuse_ino_t, fuse_file_info*) {
    fuse_reply_err(req, 0);
}  // a close syncs nothing

void on_release(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
    if (Node* node = daemon_of(req).volume.node(ino)) daemon_of(req).volume.release(*node);
    fuse_reply_err(req, 0);
}

void on_fsync(fuse_req_t req, fuse_ino_t ino, int datasync, fuse_file_info*) {
    Node* node = file_of(req, ino);
    if (node == nullptr) return;
    if (counts_as_op(req, datasync ? "fdatasync" : "fsync", Volume::display_name(*node))) return;
    daemon_of(req).volume.sync_file(*node);
    fuse_reply_err(req, 0);
}

void on_opendir(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    if (ino != FUSE_ROOT_ID) {
        fuse_reply_err(req, ENOTDIR);
        return;
    }
    fuse_reply_open(req, fi);
}

void on_readdir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t offset, fuse_file_info*) {
    if (ino != FUSE_ROOT_ID) {
        fuse_reply_err(req, ENOTDIR);
        return;
    }
    // Offsets are positions in the name order of the moment: a listing taken while names change may
    // miss or repeat one, as on any file system.
    std::vector<std::pair<std::string, struct stat>> entries;
    struct stat folder {};
    folder.st_ino = FUSE_ROOT_ID;
    folder.st_mode = S_IFDIR;
    entries.emplace_back(".", folder);
    entries.emplace_back("..", folder);
    for (const Node* node : daemon_of(req).volume.listing()) entries.emplace_back(node->name, attributes_of(*node));
    std::vector<char> buffer(size);
    size_t used = 0;
    for (size_t i = static_cast<size_t>(offset); i < entries.size(); ++i) {
        const size_t needed = fuse_add_direntry(req, buffer.data() + used, size - used, entries[i].first.c_str(),
                                                &entries[i].second, static_cast<off_t>(i + 1));
        if (needed > size - used) break;
        used += needed;
    }
    fuse_reply_buf(req, buffer.data(), used);
}

void on_releasedir(fuse_req_t req, fuse_ino_t, fuse_file_info*) {
    fuse_reply_err(req, 0);
}

void on_fsyncdir(fuse_req_t req, fuse_ino_t, int, fuse_file_info*) {
    if (counts_as_op(req, "fsyncdir", ".")) return;
    daemon_of(req).volume.sync_namespace();
    fuse_reply_err(req, 0);
}

void on_statfs(fuse_req_t req, fuse_ino_t) {
    struct statvfs st {};
    if (fstatvfs(daemon_of(req).volume.disk_fd(), &st) != 0) {
        fuse_reply_err(req, errno);
        return;
    }
    fuse_reply_statfs(req, &st);
}

fuse_lowlevel_ops make_handlers() {
    fuse_lowlevel_ops ops{};
    ops.init = on_init;
    ops.lookup = on_lookup;
    ops.getattr = on_getattr;
    ops.setattr = on_setattr;
    ops.readlink = on_readlink;
    ops.mknod = on_mknod;
    ops.mkdir = on_mkdir;
    ops.unlink = on_unlink;
    ops.rmdir = on_rmdir;
    ops.symlink = on_symlink;
    ops.rename = on_rename;
    ops.link = on_link;
    ops.open = on_open;
    ops.read = on_read;
    ops.write = on_write;
    ops.flush = on_flush;
    ops.release = on_release;
    ops.fsync = on_fsync;
    ops.opendir = on_opendir;
    ops.readdir = on_readdir;
    ops.releasedir = on_releasedir;
    ops.fsyncdir = on_fsyncdir;
    ops.statfs = on_statfs;
    ops.create = on_create;
    // No flock, getlk or setlk: the kernel then keeps both kinds of locks itself, between the clients
    // of this mount, which is all the calculators need.
    return ops;
}
}  // namespace

const fuse_lowlevel_ops& request_handlers() {
    static const fuse_lowlevel_ops handlers = make_handlers();
    return handlers;
}

}  // namespace powercut
