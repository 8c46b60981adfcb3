// volume.cpp: a file's current content moves to a scratch copy in the work folder on its first change
// (until then reads go to the disk file), so that mounting a disk with a 1.7 GB file costs nothing until
// a client writes to it.
#include "tests/tools/powercut/volume.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "tests/tools/powercut/file_io.hpp"

namespace powercut {

namespace {
// Wall-clock time for mtime and ctime.
timespec now() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t;
}

// Prints strerror(errno), so it must run right after the failing system call, before anything else
// can change errno.
void warn(const char* what, const std::string& name) {
    std::fprintf(stderr, "powercut_fs: %s %s: %s\n", what, name.c_str(), std::strerror(errno));
}

// Accepts only a single component of the flat folder. Callers turn a false result into
// ENAMETOOLONG when the length is the cause and into EINVAL otherwise.
bool valid_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.size() <= NAME_MAX &&
           name.find('/') == std::string::npos;
}
}  // namespace

// Both folders stay open as descriptors, and every later access is relative to them (openat,
// unlinkat, renameat, readlinkat). The paths themselves are used only here.
Volume::Volume(const std::string& disk, const std::string& work, bool keep_pending_bytes)
    : keep_pending_bytes_(keep_pending_bytes) {
    disk_fd_ = ::open(disk.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (disk_fd_ < 0) throw std::runtime_error("cannot open the disk folder " + disk + ": " + std::strerror(errno));
    work_fd_ = ::open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (work_fd_ < 0) throw std::runtime_error("cannot open the work folder " + work + ": " + std::strerror(errno));
    // The listing runs on a duplicate because closedir closes the descriptor it was given, and
    // disk_fd_ must stay open.
    DIR* listing = fdopendir(dup(disk_fd_));
    if (listing == nullptr) throw std::runtime_error("cannot list the disk folder " + disk);
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(listing);
    // Sorted so ids are handed out in name order: the same disk folder always yields the same ids,
    // whatever order readdir returns.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW stats a link itself rather than its target, so the check below can
        // tell the two kinds apart.
        if (fstatat(disk_fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            throw std::runtime_error("cannot stat " + name + " in the disk folder");
        }
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            throw std::runtime_error("the disk folder holds " + name + ", neither a regular file nor a symbolic link");
        }
        // The first node gets kFirstNodeId (2). Its content_fd starts at -1, so reads go to the
        // disk file until the first change.
        Node& node = nodes_[next_id_];
        node.id = next_id_++;
        node.mode = st.st_mode;
        node.uid = st.st_uid;
        node.gid = st.st_gid;
        node.name = node.last_name = name;
        // At start the current name and the disk name agree.
        node.durable_name = name;
        node.size = static_cast<uint64_t>(st.st_size);
        node.mtime = st.st_mtim;
        node.ctime = st.st_ctim;
        node.pending = std::make_unique<PendingData>(work_fd_, keep_pending_bytes_);
        names_[name] = node.id;
    }
}

Volume::~Volume() {
    for (auto& [id, node] : nodes_) {
        if (node.content_fd >= 0) close(node.content_fd);
    }
    if (disk_fd_ >= 0) close(disk_fd_);
    if (work_fd_ >= 0) close(work_fd_);
}

// nodes_ is never erased from, so every id in names_ is present and .at does not throw.
Node* Volume::find(const std::string& name) {
    const auto it = names_.find(name);
    return it == names_.end() ? nullptr : &nodes_.at(it->second);
}

// Unknown ids give nullptr; this includes FUSE's root id 1, since ids start at 2. A removed node
// is still found by its id.
Node* Volume::node(NodeId id) {
    const auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : &it->second;
}

// Name order comes from names_ being keyed by name. Removed nodes have no entry there.
std::vector<const Node*> Volume::listing() const {
    std::vector<const Node*> result;
    for (const auto& [name, id] : names_) result.push_back(&nodes_.at(id));
    return result;
}

// The scratch file is made first, so a failure leaves no node or name behind. The node starts with
// one open handle, for the handle create returns; make_file releases it at once for mknod.
int Volume::create(const std::string& name, mode_t mode, uid_t uid, gid_t gid, Node** created) {
    if (!valid_name(name)) return name.size() > NAME_MAX ? ENAMETOOLONG : EINVAL;
    if (names_.count(name) != 0) return EEXIST;
    const int content = make_scratch_file(work_fd_);
    if (content < 0) return errno;
    Node& node = nodes_[next_id_];
    node.id = next_id_++;
    // Only permission bits are kept and the type is forced to regular: 0100644 & 07777 gives 0644.
    node.mode = S_IFREG | (mode & 07777);
    node.uid = uid;
    node.gid = gid;
    node.name = node.last_name = name;
    node.content_fd = content;
    node.mtime = node.ctime = now();
    node.open_handles = 1;
    node.pending = std::make_unique<PendingData>(work_fd_, keep_pending_bytes_);
    names_[name] = node.id;
    // Only journalled here. durable_name stays empty until commit_namespace applies this entry, so
    // a cut that loses it leaves the file's data nowhere.
    journal_.push_back({NamespaceChange::Kind::create, node.id, name, "", 0});
    *created = &node;
    return 0;
}

// Copies the disk file's first node.size bytes into a fresh scratch file. A short copy counts as a
// failure: the scratch file is closed, content_fd stays -1, and a later call tries again.
int Volume::ensure_content(Node& node) {
    if (node.content_fd >= 0) return 0;
    if (!node.durable_name) return ESTALE;  // neither a copy nor a disk file: a removed file's last handle closed
    const int content = make_scratch_file(work_fd_);
    if (content < 0) return errno;
    const int source = openat(disk_fd_, node.durable_name->c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0 || copy_range(source, 0, content, 0, node.size) != static_cast<int64_t>(node.size)) {
        // EIO is returned when errno is 0.
        const int error = errno != 0 ? errno : EIO;
        if (source >= 0) close(source);
        close(content);
        return error;
    }
    close(source);
    node.content_fd = content;
    return 0;
}

// Read-only opens leave the content on disk. A writable one makes the copy before any write can
// arrive. Truncation goes through resize, so it is logged as a size change to 0.
int Volume::open(Node& node, bool writable, bool truncate) {
    if (node.is_symlink()) return ELOOP;
    if (writable || truncate) {
        if (const int error = ensure_content(node); error != 0) return error;
    }
    if (truncate) {
        if (const int error = resize(node, 0); error != 0) return error;
    }
    // Counted only after success, so a failed open leaves no handle for release to drop.
    ++node.open_handles;
    return 0;
}

// The count never goes below zero. A removed file's scratch copy is closed once its last handle
// goes.
void Volume::release(Node& node) {
    if (node.open_handles > 0) --node.open_handles;
    drop_content_if_unreachable(node);
}

void Volume::drop_content_if_unreachable(Node& node) {
    // A power cut needs a removed file's pending changes (its removal may be lost) but never its current
    // content: the bytes log, or nothing at all, is what a cut replays.
    if (node.name.empty() && node.open_handles == 0 && node.content_fd >= 0) {
        close(node.content_fd);
        node.content_fd = -1;
    }
}

// Reads from the scratch copy if there is one, else opens the disk file for this call only. The
// loop runs until size bytes or end of file (pread returning 0) and retries EINTR. For example,
// 4096 bytes at offset 1000 of a 3000-byte file give 2000.
int64_t Volume::read(Node& node, char* buffer, size_t size, uint64_t offset) {
    int fd = node.content_fd;
    if (fd < 0) {
        if (!node.durable_name) return -ESTALE;
        fd = openat(disk_fd_, node.durable_name->c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return -errno;
    }
    size_t done = 0;
    int error = 0;
    while (done < size) {
        const ssize_t got = pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    if (fd != node.content_fd) close(fd);
    // An error after some bytes were read still returns those bytes; -errno only when nothing was
    // read.
    return error != 0 && done == 0 ? -error : static_cast<int64_t>(done);
}

// The bytes go to the scratch copy first, then to the pending log, unless the removal is durable.
// The size grows to offset + size: 10 bytes at offset 100 make a 50-byte file 110 bytes long.
int64_t Volume::write(Node& node, const char* bytes, size_t size, uint64_t offset, bool append) {
    if (const int error = ensure_content(node); error != 0) return -error;
    // Taking the current size makes successive appends land one after another.
    if (append) offset = node.size;  // the end as it is now, whoever else appended
    if (!write_all_at(node.content_fd, bytes, size, offset)) return -errno;
    if (!node.gone_from_disk && !node.pending->add_write(offset, bytes, static_cast<uint32_t>(size))) return -errno;
    node.size = std::max<uint64_t>(node.size, offset + size);
    node.mtime = node.ctime = now();
    return static_cast<int64_t>(size);
}

// Can shrink or grow the file. Like write, it copies the content first and logs the size change
// only while the file can still reach the disk.
int Volume::resize(Node& node, uint64_t size) {
    if (node.is_symlink()) return EPERM;
    if (const int error = ensure_content(node); error != 0) return error;
    if (ftruncate(node.content_fd, static_cast<off_t>(size)) != 0) return errno;
    if (!node.gone_from_disk) node.pending->add_resize(size);
    node.size = size;
    node.mtime = node.ctime = now();
    return 0;
}

// The node stays in nodes_ with its pending log, because a cut may lose the removal and then
// replay the data under the old disk name. last_name keeps the name for display_name.
void Volume::take_name_away(Node& node) {
    names_.erase(node.name);
    node.last_name = node.name;
    node.name.clear();
    node.ctime = now();
    drop_content_if_unreachable(node);
}

// Journalled before the name goes; the disk file is removed only when commit_namespace applies the
// entry.
int Volume::unlink(const std::string& name) {
    Node* node = find(name);
    if (node == nullptr) return ENOENT;
    if (node->is_symlink()) return EPERM;  // the links to the tables are part of the disk, never changed
    journal_.push_back({NamespaceChange::Kind::unlink, node->id, name, "", 0});
    take_name_away(*node);
    return 0;
}

// Checks run in order: the new name's form, the source, a rename onto itself (success with nothing
// journalled), NOREPLACE, then links. The disk name follows only when the entry is committed.
int Volume::rename(const std::string& from, const std::string& to, bool no_replace) {
    if (!valid_name(to)) return to.size() > NAME_MAX ? ENAMETOOLONG : EINVAL;
    Node* source = find(from);
    if (source == nullptr) return ENOENT;
    Node* target = find(to);
    if (target == source) return 0;
    if (target != nullptr && no_replace) return EEXIST;
    if (source->is_symlink() || (target != nullptr && target->is_symlink())) return EPERM;
    // Records the replaced node's id so that committing the entry also ends that node's life on
    // disk. 0 means no target, and no node has id 0.
    journal_.push_back({NamespaceChange::Kind::rename, source->id, from, to, target ? target->id : 0});
    if (target != nullptr) take_name_away(*target);
    names_.erase(from);
    names_[to] = source->id;
    source->name = source->last_name = to;
    source->ctime = now();
    return 0;
}

// Links are never changed, so they are read from the disk folder under their disk name. A regular
// file gives EINVAL.
int Volume::readlink(const Node& node, std::string* target) const {
    if (!node.is_symlink() || !node.durable_name) return EINVAL;
    char buffer[PATH_MAX];
    const ssize_t length = readlinkat(disk_fd_, node.durable_name->c_str(), buffer, sizeof buffer);
    if (length < 0) return errno;
    target->assign(buffer, static_cast<size_t>(length));
    return 0;
}

// Once a removal is durable, the node's pending data can never reach the disk. The log is dropped,
// and gone_from_disk stops write and resize from logging more.
void Volume::leave_disk(Node& node) {
    node.durable_name.reset();
    node.gone_from_disk = true;
    node.pending->clear();
}

// Unlink and rename update the node's disk state even when the system call fails, and only warn. A
// failed create leaves durable_name empty.
void Volume::apply_durably(const NamespaceChange& change) {
    Node& node = nodes_.at(change.node);
    switch (change.kind) {
        case NamespaceChange::Kind::create: {
            // Creates an empty disk file, with O_TRUNC emptying any file already under that name.
            // The data arrives later through the pending log.
            const int fd =
                openat(disk_fd_, change.name.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, node.mode & 07777);
            if (fd < 0) {
                warn("cannot create on disk", change.name);
                return;
            }
            close(fd);
            node.durable_name = change.name;
            return;
        }
        case NamespaceChange::Kind::unlink:
            if (unlinkat(disk_fd_, change.name.c_str(), 0) != 0) warn("cannot remove from disk", change.name);
            leave_disk(node);
            return;
        case NamespaceChange::Kind::rename:
            if (renameat(disk_fd_, change.name.c_str(), disk_fd_, change.new_name.c_str()) != 0) {
                warn("cannot rename on disk", change.name);
            }
            if (change.replaced != 0) leave_disk(nodes_.at(change.replaced));
            node.durable_name = change.new_name;
            return;
    }
}

// Applies the first count entries in journal order, then clears the whole journal, so entries past
// count are lost. A count beyond the journal's length applies all of it.
void Volume::commit_namespace(size_t count) {
    for (size_t i = 0; i < count && i < journal_.size(); ++i) apply_durably(journal_[i]);
    journal_.clear();
}

int Volume::open_durable(const Node& node) const {
    if (node.gone_from_disk || !node.durable_name) return -1;
    return openat(disk_fd_, node.durable_name->c_str(), O_WRONLY | O_CLOEXEC);
}

// The namespace must be committed first, as sync_file and sync_everything do, so the disk file has
// its current name. The log is cleared even when the replay fails.
void Volume::commit_data(Node& node) {
    if (node.pending->empty()) return;
    const int disk = open_durable(node);
    if (disk < 0 || node.content_fd < 0) {
        // Only a file whose removal is durable has no disk file once the namespace is committed.
        if (!node.gone_from_disk) warn("no disk file or content to sync for", display_name(node));
    } else if (!node.pending->replay_all(disk, node.content_fd)) {
        warn("cannot sync", display_name(node));
    }
    if (disk >= 0) close(disk);
    node.pending->clear();
}

// The namespace goes first so the data lands on the file's current disk name; other files' data
// stays pending.
void Volume::sync_file(Node& node) {
    commit_namespace(journal_.size());
    commit_data(node);
}

// Removed nodes are visited too; commit_data returns at once for an empty log.
void Volume::sync_everything() {
    commit_namespace(journal_.size());
    for (auto& [id, node] : nodes_) commit_data(node);
}

// Nodes come in id order, since nodes_ is keyed by id.
std::vector<Node*> Volume::nodes_with_pending_data() {
    std::vector<Node*> result;
    for (auto& [id, node] : nodes_) {
        if (!node.pending->empty()) result.push_back(&node);
    }
    return result;
}

// A removed node shows as, for example, "log.txt (removed)".
std::string Volume::display_name(const Node& node) {
    return node.name.empty() ? node.last_name + " (removed)" : node.name;
}

}  // namespace powercut
