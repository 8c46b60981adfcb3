// volume.hpp: the flat folder clients see (the current state: the disk plus every change made since)
// and what the disk folder keeps (the durable state), with the syncs that carry changes from one to the
// other in the order an ordered journal commits them (as ext4 does). Knows nothing of FUSE.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/tools/powercut/pending_data.hpp"

namespace powercut {

using NodeId = uint64_t;

struct Node {
    NodeId id = 0;
    mode_t mode = 0;  // type and permission bits
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name;                         // current name; empty once unlinked or replaced
    std::string last_name;                    // the name it had last, for reports
    std::optional<std::string> durable_name;  // its name in the disk folder
    bool gone_from_disk = false;              // its removal is durable: nothing it does reaches the disk
    int content_fd = -1;                      // current content in the work folder; -1 while the disk has it
    uint64_t size = 0;
    timespec mtime{}, ctime{};
    unsigned open_handles = 0;
    std::unique_ptr<PendingData> pending;

    bool is_symlink() const { return S_ISLNK(mode); }
};

class Volume {
public:
    static constexpr NodeId kFirstNodeId = 2;  // 1 is FUSE's root folder

    // Takes the disk folder's regular files and symbolic links as the first state; throws
    // std::runtime_error for a folder that does not fit (anything else in it, unreadable).
    Volume(const std::string& disk, const std::string& work, bool keep_pending_bytes);
    ~Volume();
    Volume(const Volume&) = delete;
    Volume& operator=(const Volume&) = delete;

    Node* find(const std::string& name);
    Node* node(NodeId id);
    std::vector<const Node*> listing() const;  // current names, in name order
    int disk_fd() const { return disk_fd_; }

    // Each returns 0 or an errno value.
    int create(const std::string& name, mode_t mode, uid_t uid, gid_t gid, Node** created);
    int open(Node& node, bool writable, bool truncate);
    void release(Node& node);
    int64_t read(Node& node, char* buffer, size_t size, uint64_t offset);  // bytes, or -errno
    int64_t write(Node& node, const char* bytes, size_t size, uint64_t offset, bool append);
    int resize(Node& node, uint64_t size);
    int unlink(const std::string& name);
    int rename(const std::string& from, const std::string& to, bool no_replace);
    int readlink(const Node& node, std::string* target) const;

    // fsync and fdatasync: every pending namespace change, then the file's pending data.
    void sync_file(Node& node);
    // fsyncdir: every pending namespace change.
    void sync_namespace() { commit_namespace(pending_namespace_changes()); }
    // A clean unmount: everything pending.
    void sync_everything();

    // What a power cut works on.
    size_t pending_namespace_changes() const { return journal_.size(); }
    // The first `count` pending namespace changes become durable, the rest are lost.
    void commit_namespace(size_t count);
    std::vector<Node*> nodes_with_pending_data();
    // The node's file in the disk folder, open for writing; -1 when the disk holds none for it.
    int open_durable(const Node& node) const;
    static std::string display_name(const Node& node);

private:
    struct NamespaceChange {
        enum class Kind { create, unlink, rename } kind;
        NodeId node;
        std::string name;      // create, unlink: the name; rename: the old name
        std::string new_name;  // rename
        NodeId replaced;       // rename over an existing file: that file; else 0
    };
    void apply_durably(const NamespaceChange& change);
    void leave_disk(Node& node);
    void commit_data(Node& node);
    int ensure_content(Node& node);
    void drop_content_if_unreachable(Node& node);
    void take_name_away(Node& node);

    int disk_fd_ = -1;
    int work_fd_ = -1;
    bool keep_pending_bytes_;
    NodeId next_id_ = kFirstNodeId;
    std::map<NodeId, Node> nodes_;
    std::map<std::string, NodeId> names_;
    std::vector<NamespaceChange> journal_;
};

}  // namespace powercut
