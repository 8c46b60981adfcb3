// resume.cpp: where a 64-bit run starts. The newest record of the job that the result file proves, be
// it the break-point file's own or one of its copies; then, once the result file is open, the primes
// the cut-off run listed behind that record and the damage a power failure left there.
#include <algorithm>
#include <optional>
#include <tuple>

#include "framework/record_seal.hpp"
#include "framework/result_tail.hpp"
#include "framework/run.hpp"
#include "framework/texts.hpp"

namespace vorpane {

namespace {
// How much of the result file's end a fresh run looks at for a line a power failure cut short: a
// cut-off leaves at most the lines of about a second, and one cut line is at its very end.
constexpr uint64_t kEndWindow = 65536;

// The largest candidate of the class of `position` (odd, stepping by `step`) not above maximum, or 0.
uint64_t clamp_into_range(uint64_t position, uint64_t step, uint64_t maximum) {
    if (position <= maximum) return position;
    const uint64_t over = position - maximum;
    const uint64_t steps = over / step + (over % step != 0);
    if (steps > position / step) return 0;
    const uint64_t lowered = position - steps * step;
    return lowered == 0 ? 0 : lowered;
}

// The run as prepare_range left it, for the values a record does not hold.
RunRecord initial_record() {
    const RunState& r = run();
    RunRecord record;
    record.threads = r.threads;
    for (uint32_t k = 0; k < r.threads; ++k) {
        record.position[k] = r.thread[k].position.load();
        record.n[k] = r.thread[k].n.load();
    }
    return record;
}

// Every thread stands for a class of its own: two positions in one class, as a record mixed from two
// writes can give, would leave another class unexamined.
bool classes_distinct(const RunRecord& record, uint64_t step) {
    for (uint32_t a = 0; a < record.threads; ++a) {
        for (uint32_t b = a + 1; b < record.threads; ++b) {
            const uint64_t pa = record.position[a], pb = record.position[b];
            if (pa % 2 == 1 && pb % 2 == 1 && pa % step == pb % step) return false;
        }
    }
    return true;
}

// Reads a record over the run's initial values; nothing when it is damaged.
std::optional<RunRecord> read_record(RecordText text) {
    const RunState& r = run();
    RunRecord record = initial_record();
    const RunRecordRules rules{r.threads, r.profile->n_acceptable};
    if (read_run_record(text, rules, record) == RecordReading::damaged) return std::nullopt;
    if (!classes_distinct(record, r.step)) return std::nullopt;
    return record;
}

// A saved divisor n whose square does not reach the saved position would leave divisors untried and
// prove composites prime; such an n goes back to its initial value, which is always right, only slower.
void take(const RunRecord& record) {
    RunState& r = run();
    for (uint32_t k = 0; k < r.threads; ++k) {
        ThreadState& t = r.thread[k];
        const uint64_t value = record.position[k];
        const uint64_t position = value % 2 == 1 ? clamp_into_range(value, r.step, r.maximum) : 0;
        t.position = position;
        t.undecided = position;
        uint32_t n = record.n[k];
        if (n != r.profile->initial_n && r.profile->n_square(n) < position) n = r.profile->initial_n;
        t.n = n;
        t.n_square = r.profile->n_square(n);
    }
    r.saved_elapsed = record.elapsed;
    r.undecided_count = record.undecided_count;
    std::copy(record.undecided, record.undecided + record.undecided_count, r.undecided);
    r.reexamine = record.undecided_count;
}

struct Candidate {
    RunRecord record;
    int slot;  // of the copies, or -1 for the break-point file's own record
};

// Whether one of the threads comes to `p` on its way down: a prime it will find again.
bool ahead_of_threads(uint64_t p) {
    const RunState& r = run();
    if (p == 2) return r.minimal <= 2;  // the last thread to end lists it
    // Worker 0 examines the undecided numbers again, and lists the primes among them.
    if (std::find(r.undecided, r.undecided + r.undecided_count, p) != r.undecided + r.undecided_count) return true;
    for (uint32_t k = 0; k < r.threads; ++k) {
        const uint64_t position = r.thread[k].position.load();
        if (position != 0 && position >= p && (position - p) % r.step == 0) return true;
    }
    return false;
}

// The primes the cut-off run listed behind the chosen record that the threads will find again: they
// are passed over instead of listed twice, and their times, which the record may not hold yet, keep
// the times of the run from going backwards.
void gather_listed(const ResultTail& tail) {
    RunState& r = run();
    uint32_t latest = r.saved_elapsed;
    for (const PrimeLineFields& line : tail.listed) {
        if (line.prime < r.minimal || line.prime > r.maximum || !ahead_of_threads(line.prime)) continue;
        r.already_listed.push_back(line.prime);
        latest = std::max(latest, line.elapsed_ms);
    }
    std::sort(r.already_listed.begin(), r.already_listed.end());
    r.already_listed.erase(std::unique(r.already_listed.begin(), r.already_listed.end()), r.already_listed.end());
    r.pending = r.already_listed.size();
    if (r.pending == 0) return;
    r.saved_elapsed = latest;
    r.results.pass_over(&r.already_listed);
    say(Route::log_and_print, texts::kAlreadyListed, kResultFile, r.pending);
}

void log_last_break_point() {
    const RunState& r = run();
    say(Route::log, texts::kLastBreakPoint, kResultFile, r.thread[0].position.load(), r.saved_elapsed * 0.001);
}
}  // namespace

void resume_or_create() {
    RunState& r = run();
    r.seq = 0;
    r.resume_from_known = false;
    r.resume_from = 0;
    r.already_listed.clear();
    r.pending = 0;
    r.breakpoint_replaced = false;
    r.results.pass_over(nullptr);
    BreakpointFile& file = r.breakpoint;
    RecordCopies& copies = file.copies();
    copies.fit_records_of(run_record_bytes(r.threads));
    if (!file.open_for_resume(r.profile->breakpoint_name)) {
        copies.start_afresh();  // a copy beside a deleted break-point file belongs to an earlier job
        return;
    }

    copies.load();
    std::optional<Candidate> own;
    bool own_damaged = false;
    switch (file.content()) {
        case BreakpointContent::empty: break;
        case BreakpointContent::damaged: own_damaged = true; break;
        case BreakpointContent::unsealed: {
            // This version writes a synced copy before its first record and seals every record: beside
            // a sealed copy, a record without a seal is one a cut-off tore (perhaps mixed with the one
            // before it), not one to read line by line.
            if (holds_a_sealed_copy(copies)) {
                own_damaged = true;
                break;
            }
            // Written by hand or by an earlier version: taken as it reads, as before copies existed.
            const std::optional<RunRecord> record = read_record(file.record_text());
            if (record && !record->has_tracking_line) {
                take(*record);
                log_last_break_point();
                return;
            }
            own_damaged = true;
            break;
        }
        case BreakpointContent::sealed: {
            const std::optional<RunRecord> record = read_record(file.record_text());
            if (record && record->tracked) {
                own = Candidate{*record, -1};
            } else {
                own_damaged = true;
            }
            break;
        }
    }

    std::optional<Candidate> copy[RecordCopies::kSlots];
    uint64_t seq_seen = own ? own->record.seq : 0;
    uint64_t durable_end = 0;  // what the newest copy counts is on the disk, whatever came after
    int newest_copy = -1;
    for (unsigned k = 0; k < RecordCopies::kSlots; ++k) {
        const std::string_view bytes = copies.slot(k);
        const Seal seal = check_seal(bytes.data(), bytes.size());
        if (seal.state != SealState::sealed) continue;
        const std::optional<RunRecord> record = read_record(RecordText(bytes.substr(0, seal.record_bytes)));
        if (!record || !record->tracked) continue;
        copy[k] = Candidate{*record, static_cast<int>(k)};
        seq_seen = std::max(seq_seen, record->seq);
        if (newest_copy < 0 || record->seq > copy[newest_copy]->record.seq) newest_copy = static_cast<int>(k);
        durable_end = std::max(durable_end, record->end);
    }

    // A result file shorter than a copy's count was cut or replaced by hand (the copy counts only what
    // was on the disk): the newest record is then taken as it stands, and nothing behind it is read.
    platform::File results;
    const bool results_open = results.open(kResultFile, platform::OpenMode::read);
    const int64_t size = results_open ? results.size() : 0;
    const uint64_t results_size = size > 0 ? static_cast<uint64_t>(size) : 0;
    const bool results_replaced = results_size < durable_end;
    bool own_ahead = false;
    std::optional<Candidate> chosen;
    if (own && (newest_copy < 0 || own->record.seq >= copy[newest_copy]->record.seq)) {
        // The break-point file's record counts lines that may not have reached the disk: taken only
        // when the result file holds them whole.
        if (results_replaced || (results_open && holds_whole_lines(results, own->record.synced, own->record.end))) {
            chosen = own;
        } else {
            own_ahead = true;
        }
    }
    if (!chosen && newest_copy >= 0) chosen = copy[newest_copy];

    if (chosen && chosen->slot >= 0) {
        if (own_damaged) say(Route::log_and_print, texts::kBreakpointDamagedUsingCopy, file.name(), copies.name());
        if (own_ahead) {
            say(Route::log_and_print, texts::kBreakpointAheadUsingCopy, file.name(), kResultFile, copies.name());
        }
        r.breakpoint_replaced = own_damaged || own_ahead;
    }
    if (!chosen) {
        if (own_damaged || own_ahead) {
            say(Route::log_and_print, texts::kBreakpointStartsOver, file.name());
            r.breakpoint_replaced = true;
        }
        copies.start_afresh();
        r.seq = seq_seen;
        log_last_break_point();
        return;
    }
    take(chosen->record);
    r.seq = seq_seen;
    r.resume_from_known = !results_replaced;
    r.resume_from = chosen->record.from;
    // The next copy goes where it cannot overwrite the newest good one.
    copies.write_next_to(newest_copy >= 0 ? static_cast<unsigned>(newest_copy) + 1 : 0);
    log_last_break_point();
}

void take_over_result_file() {
    RunState& r = run();
    platform::File& appender = r.results.file();
    // Alone, this run may change what others left at the file's end; beside a running calculator it
    // changes nothing, since a line that one is writing would look cut.
    const bool alone = appender.try_lock_exclusive();
    platform::File reader;
    if (reader.open(kResultFile, platform::OpenMode::read)) {
        const int64_t size = reader.size();
        const uint64_t length = size > 0 ? static_cast<uint64_t>(size) : 0;
        const uint64_t from = r.resume_from_known ? r.resume_from : length > kEndWindow ? length - kEndWindow : 0;
        const ResultTail tail = scan_tail(reader, from);
        if (alone && tail.damaged_bytes > 0) {
            platform::File fixer;
            if (!fixer.open(kResultFile, platform::OpenMode::update) || !repair_tail(fixer, tail)) {
                fail(texts::kFailWritingFile, kResultFile);
            }
            say(Route::log_and_print, texts::kResultRepaired, kResultFile, tail.damaged_bytes);
            r.results.refresh_end();
        }
        if (r.resume_from_known) gather_listed(tail);
    }
    std::ignore = appender.lock_shared();  // without it the run only loses the guard for others' repairs
}

}  // namespace vorpane
