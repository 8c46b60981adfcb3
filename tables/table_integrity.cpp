// table_integrity.cpp: the entry check, the digest comparison, and the digest file, written so that a
// power failure leaves either no digest file or a whole one (platform::replace_file_durably).
#include "tables/table_integrity.hpp"

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

#include "framework/messages.hpp"
#include "framework/platform/event.hpp"
#include "framework/platform/thread.hpp"
#include "framework/texts.hpp"
#include "tables/table_digest.hpp"
#include "tables/texts.hpp"

namespace vorpane::tables {

namespace {
// Entries per read of a whole-file proof: small enough to be scanned while still in the core's cache.
constexpr size_t kProofPieceEntries = 65536;

enum class DigestFile { missing, unreadable, read };

DigestFile read_digest_file(const std::string& name, std::string& text) {
    platform::File file;
    if (!file.open(name.c_str(), platform::OpenMode::read)) return DigestFile::missing;
    char buffer[512];
    const size_t got = file.read(buffer, sizeof buffer);
    if (got == sizeof buffer) return DigestFile::unreadable;  // far longer than one digest line
    text.assign(buffer, got);
    return DigestFile::read;
}

bool write_digest_file(const std::string& name, const std::string& line) {
    return platform::replace_file_durably(name.c_str(), line + "\n");
}
}  // namespace

std::string digest_file_name(const TableLayout& layout) { return std::string(layout.data_file) + ".digest"; }

Scrutiny scrutiny_for(const TableLayout& layout) {
    if (platform::file_opens(digest_file_name(layout).c_str())) return Scrutiny::order;
    say(Route::print, texts::kProvingTable, layout.data_file);
    return Scrutiny::list;
}

IntegrityScan::IntegrityScan(const TableLayout& layout, Scrutiny scrutiny)
    : layout_(layout),
      scrutiny_(scrutiny),
      proof_(scrutiny == Scrutiny::list ? new ListProof(check_list_of(layout), 0, kBeforeFirstEntry) : nullptr) {}

void IntegrityScan::take(const uint32_t* entries, size_t count) {
    const size_t good = scan_entries(entries, count, previous_, state_);
    // The first wrong entry is named, whichever check finds it: the list takes the entries in order.
    if (proof_ != nullptr && !proof_->take(entries, good)) fail_unlisted_entry(layout_.data_file, *proof_);
    if (good != count) fail_damaged_entry(layout_.data_file, taken_ + good, entries[good]);
    taken_ += count;
}

void IntegrityScan::finish() { settle_digest(layout_, state_, scrutiny_); }

DigestCheck compare_with_digest_file(const TableLayout& layout, const Fletcher4& digest) {
    std::string text;
    switch (read_digest_file(digest_file_name(layout), text)) {
        case DigestFile::missing: return DigestCheck::missing;
        case DigestFile::unreadable: return DigestCheck::unreadable;
        case DigestFile::read: break;
    }
    const std::optional<Fletcher4> want = parse_digest_line(text, layout.data_file);
    if (!want) return DigestCheck::unreadable;
    return *want == digest ? DigestCheck::matches : DigestCheck::differs;
}

void settle_digest(const TableLayout& layout, const Fletcher4& digest, Scrutiny scrutiny) {
    const std::string name = digest_file_name(layout);
    switch (compare_with_digest_file(layout, digest)) {
        case DigestCheck::missing:
            // Gone since the start chose the scrutiny: a table held to its order alone gets no digest,
            // and the next start proves it.
            if (scrutiny != Scrutiny::list) return;
            if (!write_digest_file(name, digest_line(digest, layout.data_file))) {
                fail(vorpane::texts::kFailWritingFile, name.c_str());
            }
            say(Route::log, texts::kDigestWritten, layout.data_file, name.c_str());
            return;
        case DigestCheck::unreadable: fail(texts::kDigestFileDamaged, name.c_str(), layout.data_file, name.c_str());
        case DigestCheck::differs: fail(texts::kTableDigestMismatch, layout.data_file, name.c_str(), layout.data_file);
        case DigestCheck::matches: return;
    }
}

namespace {
// What two threads share while reading one file.
struct SharedRead {
    platform::File* file;
    ReadProgress progress;
    const void* context;
    uint64_t entries;  // of the whole file
    platform::AutoResetEvent progress_lock{true};
    uint64_t reports = 0;  // under the lock
    // The file index of the first wrong entry found so far: a stretch that has passed it can name
    // nothing before it and stops.
    std::atomic<uint64_t> first_bad{UINT64_MAX};
};

// One half of a read-through, read and scanned piece by piece.
struct Stretch {
    SharedRead* shared = nullptr;
    uint64_t first = 0;
    uint64_t count = 0;
    uint32_t* destination = nullptr;  // null: through `piece`
    uint32_t* piece = nullptr;
    uint32_t previous = kBeforeFirstEntry;  // the entry before `first`
    Fletcher4 state;
    ListProof* proof = nullptr;  // with Scrutiny::list
    uint64_t bad = UINT64_MAX;   // file index of the first damaged entry
    uint32_t bad_entry = 0;
    bool unlisted = false;  // the entry differs from the list: the proof names it
    bool read_all = false;
    bool halted = false;  // the other stretch found a wrong entry before this one's
    platform::AutoResetEvent done{false};
};

void note_bad(Stretch& s, uint64_t index, uint32_t entry, bool unlisted) {
    s.bad = index;
    s.bad_entry = entry;
    s.unlisted = unlisted;
    uint64_t seen = s.shared->first_bad.load();
    while (index < seen && !s.shared->first_bad.compare_exchange_weak(seen, index)) {
    }
}

// One call per chunk done, whichever thread did it: the n-th call reports n chunks (the last one the
// whole file), so the lines are those of a load chunk after chunk, whatever the threads' order.
void report_progress(SharedRead& shared) {
    if (shared.progress == nullptr) return;
    platform::EventLock guard(shared.progress_lock);
    ++shared.reports;
    shared.progress(std::min(shared.reports * kChunkEntries, shared.entries), shared.context);
}

void read_stretch(Stretch& s) {
    uint64_t since_progress = 0;
    for (uint64_t at = 0; at < s.count; at += kProofPieceEntries) {
        if (s.shared->first_bad.load(std::memory_order_relaxed) < s.first + at) {
            s.halted = true;
            return;
        }
        const auto count = static_cast<size_t>(std::min<uint64_t>(kProofPieceEntries, s.count - at));
        uint32_t* into = s.destination != nullptr ? s.destination + at : s.piece;
        if (!s.shared->file->read_at(static_cast<int64_t>((s.first + at) * 4u), into, count * 4u)) return;
        const size_t good = scan_entries(into, count, s.previous, s.state);
        // The first wrong entry is named, whichever check finds it: the list takes the entries in order.
        if (s.proof != nullptr && !s.proof->take(into, good)) {
            note_bad(s, s.proof->wrong_index(), s.proof->wrong_entry(), true);
            return;
        }
        if (good != count) {
            note_bad(s, s.first + at + good, into[good], false);
            return;
        }
        since_progress += count;
        if (since_progress == kChunkEntries) {
            report_progress(*s.shared);
            since_progress = 0;
        }
    }
    if (since_progress > 0) report_progress(*s.shared);
    s.read_all = true;
}

void read_stretch_thread(void* stretch) {
    auto& s = *static_cast<Stretch*>(stretch);
    read_stretch(s);
    s.done.set();
}
}  // namespace

bool read_and_scan(const TableLayout& layout, platform::File& file, uint32_t* destination, Fletcher4& digest,
                   ReadProgress progress, const void* context, Scrutiny scrutiny) {
    SharedRead shared{&file, progress, context, layout.entries};
    // Two halves split at a chunk boundary, so each progress call still stands for whole chunks.
    const uint64_t chunks = (layout.entries + kChunkEntries - 1) / kChunkEntries;
    const uint64_t split = std::min<uint64_t>((chunks + 1) / 2 * kChunkEntries, layout.entries);
    Stretch halves[2];
    std::vector<uint32_t> pieces(destination == nullptr ? 2 * kProofPieceEntries : 0);
    for (int h = 0; h < 2; ++h) {
        Stretch& s = halves[h];
        s.shared = &shared;
        s.first = h == 0 ? 0 : split;
        s.count = h == 0 ? split : layout.entries - split;
        s.destination = destination != nullptr ? destination + s.first : nullptr;
        s.piece = destination == nullptr ? pieces.data() + h * kProofPieceEntries : nullptr;
    }
    // The second half is checked against the entry before it, read first.
    if (halves[1].count > 0 &&
        !file.read_at(static_cast<int64_t>((split - 1) * 4u), &halves[1].previous, sizeof halves[1].previous)) {
        return false;
    }
    // Each half holds its entries to the list from where it starts; taken before the threads start.
    std::unique_ptr<ListProof> proofs[2];
    if (scrutiny == Scrutiny::list) {
        const CheckList list = check_list_of(layout);
        proofs[0].reset(new ListProof(list, 0, kBeforeFirstEntry));
        proofs[1].reset(new ListProof(list, split, halves[1].previous));
        halves[0].proof = proofs[0].get();
        halves[1].proof = proofs[1].get();
    }
    const bool second_thread = halves[1].count > 0 && platform::start_thread(read_stretch_thread, &halves[1]);
    read_stretch(halves[0]);
    if (second_thread) {
        halves[1].done.wait();
    } else if (halves[1].count > 0) {
        read_stretch(halves[1]);
    }
    // In file order, so the first wrong entry of the file is the one named.
    for (const Stretch& s : halves) {
        if (s.bad != UINT64_MAX && s.unlisted) fail_unlisted_entry(layout.data_file, *s.proof);
        if (s.bad != UINT64_MAX) fail_damaged_entry(layout.data_file, s.bad, s.bad_entry);
        if (!s.read_all && !s.halted && s.count > 0) return false;
    }
    digest = concatenate(halves[0].state, halves[1].state, halves[1].count);
    return true;
}

size_t first_damaged_in_window(const uint32_t* entries, size_t count) {
    return first_disordered(entries, count, kBeforeFirstEntry);
}

void fail_damaged_entry(const char* file_name, uint64_t index, uint32_t entry) {
    fail(texts::kTableEntryDamaged, file_name, index, entry, file_name);
}

void write_table_digest(const TableLayout& layout) {
    platform::File file;
    if (!file.open(layout.data_file, platform::OpenMode::read)) {
        fail(vorpane::texts::kFailOpeningFile, layout.data_file);
    }
    Fletcher4 digest;
    if (!read_and_scan(layout, file, nullptr, digest, nullptr, nullptr)) {
        fail(vorpane::texts::kErrorReadingFile, layout.data_file);
    }
    const std::string name = digest_file_name(layout);
    if (!write_digest_file(name, digest_line(digest, layout.data_file))) {
        fail(vorpane::texts::kFailWritingFile, name.c_str());
    }
}

}  // namespace vorpane::tables
