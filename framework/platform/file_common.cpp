// file_common.cpp: the parts of File that are the same on every system: moving a file, the CR LF text
// writes and the probe; the system's own calls are in posix/file.cpp and windows/file.cpp.
#include "framework/platform/file.hpp"

#include <cstring>
#include <string>
#include <utility>

namespace vorpane::platform {

File::File(File&& other) noexcept {
    *this = std::move(other);
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = other.handle_;
        std::memcpy(buffer_, other.buffer_, sizeof buffer_);
        buffered_ = other.buffered_;
        consumed_ = other.consumed_;
        other.handle_ = kNoHandle;
        other.buffered_ = other.consumed_ = 0;
    }
    return *this;
}

bool File::write_text(std::string_view text) {
    char chunk[4096];
    while (!text.empty()) {
        // Leave room for one CR LF pair so a chunk never ends between CR and LF.
        size_t take = 0;
        size_t out = 0;
        while (take < text.size() && out + 2 <= sizeof chunk) {
            if (text[take] == '\n') chunk[out++] = '\r';
            chunk[out++] = text[take++];
        }
        if (!write(chunk, out)) return false;
        text.remove_prefix(take);
    }
    return true;
}

size_t to_crlf(std::string_view text, char* out, size_t capacity) {
    size_t length = 0;
    for (const char c : text) {
        const size_t need = c == '\n' ? 2 : 1;
        if (length + need > capacity) break;
        if (c == '\n') out[length++] = '\r';
        out[length++] = c;
    }
    return length;
}

bool file_opens(const char* path) {
    File probe;
    return probe.open(path, OpenMode::read);
}

bool commit_replacement(File& fresh, const char* fresh_name, const char* path) {
    // The new bytes are on the disk before their name replaces the old file's, so the rename never
    // names a file a power cut could leave short or empty.
    const bool synced = fresh.sync_data();
    fresh.close();
    // Then the folder: until it is synced a power cut may bring back the old file, whole; after it,
    // the new one stands.
    return synced && rename_file(fresh_name, path) && sync_folder_of(path);
}

bool replace_file_durably(const char* path, std::string_view text) {
    const std::string fresh = std::string(path) + ".new";
    File file;
    if (!file.open(fresh.c_str(), OpenMode::create_write)) return false;
    if (!file.write_text(text)) return false;
    return commit_replacement(file, fresh.c_str(), path);
}

}  // namespace vorpane::platform
