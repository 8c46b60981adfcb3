// run_record_test.cpp: the 64-bit break-point record: written and read back whole for every thread
// count, cut at every byte or holding zeros as a power failure leaves it (damaged, or fewer lines, but
// never a number cut short), and refused with status 1 when the settings do not fit it.
#include "framework/run_record.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "framework/messages.hpp"
#include "framework/record_seal.hpp"
#include "framework/run.hpp"
#include "framework/settings.hpp"
#include "tests/unit/framework/temp_folder.hpp"

namespace vorpane {
namespace {

using namespace std::string_literals;

// Thrown by throw_end so that a refusal, which would otherwise end the process, unwinds to the
// catch in read_record and is counted there as Outcome::refused.
struct Ended {
    int status;
};

// Installed as the end handler only while read_record reads; it carries the end status out as an
// exception instead of ending the process.
[[noreturn]] void throw_end(int status) {
    throw Ended{status};
}

// What the run holds before a record is read: a reader that takes nothing leaves these.
constexpr uint64_t kInitialPosition = 7;
// Neither value is one that written() ever stores, so a field still holding it was not taken from
// the text.
constexpr uint32_t kInitialN = 1;

// refused means the reader ended the run; damaged means read_run_record returned
// RecordReading::damaged; record holds whatever the reader left in the fields.
struct Outcome {
    bool refused = false;
    bool damaged = false;
    RunRecord record;
};

// Many-digit values throughout, so that any cut of a number gives another number.
RunRecord written(uint32_t threads) {
    RunRecord r;
    r.threads = threads;
    r.elapsed = 61234567u;
    for (uint32_t k = 0; k < threads; ++k) {
        // For k = 0 this gives 18446744073709551557 and for k = 1 it gives 18446744073709551555,
        // the 20-digit strings the damage cases search for; any prefix of such a number is still a
        // number.
        r.position[k] = 18446744073709551557ull - 2u * k;
        // This gives 4294967291, then 4294967271, and so on; the step of 20 keeps every bound odd,
        // since an even bound is refused.
        r.n[k] = 4294967291u - 20u * k;
    }
    // Two of the record sizes keep undecided numbers, one the most a record may keep.
    if (threads == 2 || threads == 96) {
        // Only two of the thread counts carry undecided numbers: 2 of them for 2 threads and
        // kMaxUndecided for 96, so both a small count and the limit go through the format.
        r.undecided_count = threads == 2 ? 2 : kMaxUndecided;
        for (uint32_t u = 0; u < r.undecided_count; ++u) r.undecided[u] = 18446744073709551557ull - 1000u * u;
    }
    // from is at most end and kSynced lies between them, so a whole record reads as tracked.
    r.seq = 12345678901ull;
    r.from = 7654321ull;
    r.end = 9876543ull;
    return r;
}
// This value is passed to format_run_record apart from the record, and it is what a read record's
// synced must equal.
constexpr uint64_t kSynced = 8765432ull;

std::string format(const RunRecord& record) {
    // The buffer starts at kRunRecordBytes zero bytes, and the length the formatter returns cuts
    // off the unused tail.
    std::string bytes(kRunRecordBytes, '\0');
    const std::size_t length = format_run_record(record, kSynced, bytes.data(), bytes.size());
    // A length of zero counts as a failed format, and the length may not exceed the size
    // run_record_bytes gives for this thread count.
    EXPECT_GT(length, 0u);
    EXPECT_LE(length, run_record_bytes(record.threads));
    bytes.resize(length);
    return bytes;
}

// The record without its seal line, as the break-point file hands it to the reader.
std::string unsealed(const RunRecord& record) {
    const std::string bytes = format(record);
    // The formatted text must end in a valid seal; record_bytes is the length of the text in front
    // of the seal line, and that is all the reader is given.
    const Seal seal = check_seal(bytes.data(), bytes.size());
    EXPECT_EQ(seal.state, SealState::sealed);
    return bytes.substr(0, seal.record_bytes);
}

// Each test runs in a fresh folder, so the Vorpane.log it checks holds only the lines from that
// test.
class RunRecordTest : public testing::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        // Settings go back to their defaults with language 2, the setting under which the log
        // texts matched below are written.
        settings() = Settings{};
        settings().language = 2;
    }
    void TearDown() override {
        // The handler is cleared before the folder goes, so later tests and EXPECT_EXIT children
        // end the process in the normal way.
        set_end_handler(nullptr);
        TempFolder::TearDown();
    }

    // Reads over the initial values; a refusal is caught instead of ending the test.
    static Outcome read_record(const std::string& bytes, uint32_t threads) {
        Outcome outcome;
        outcome.record.threads = threads;
        // Only the first threads slots are filled with the initial values, which are the slots the
        // checks compare.
        for (uint32_t k = 0; k < threads; ++k) {
            outcome.record.position[k] = kInitialPosition;
            outcome.record.n[k] = kInitialN;
        }
        // The handler is set just for this read and cleared again at the end, on both paths,
        // because the catch does not rethrow.
        set_end_handler(throw_end);
        RecordText text(bytes);
        try {
            // The rules give the thread count the record must match and the check each "n=" bound
            // must pass.
            const RunRecordRules rules{threads, bound_acceptable};
            outcome.damaged = read_run_record(text, rules, outcome.record) == RecordReading::damaged;
        } catch (const Ended& ended) {
            // A refusal must always carry status 1, the same status the process exits with in
            // RecordsTheSettingsDoNotFitEndTheProcess.
            EXPECT_EQ(ended.status, 1);
            outcome.refused = true;
        }
        set_end_handler(nullptr);
        return outcome;
    }

    // A record read as good holds each value as written or not at all.
    static void expect_only_whole_values(const RunRecord& got, const RunRecord& want) {
        EXPECT_EQ(got.threads, want.threads);
        // A field the reader did not reach stays 0, so 0 is the only other value allowed.
        EXPECT_TRUE(got.elapsed == want.elapsed || got.elapsed == 0) << "t " << got.elapsed;
        // The "i=" block is taken whole or not at all.
        bool all_written = true, all_initial = true;
        for (uint32_t k = 0; k < want.threads; ++k) {
            all_written = all_written && got.position[k] == want.position[k];
            all_initial = all_initial && got.position[k] == kInitialPosition;
            // Unlike the positions, each "n=" bound is checked on its own.
            EXPECT_TRUE(got.n[k] == want.n[k] || got.n[k] == kInitialN) << "n[" << k << "] " << got.n[k];
        }
        EXPECT_TRUE(all_written || all_initial) << "position[0] " << got.position[0];
        // The undecided numbers as written, or the first of them where the text ends before the rest.
        EXPECT_LE(got.undecided_count, want.undecided_count);
        for (uint32_t u = 0; u < got.undecided_count; ++u) EXPECT_EQ(got.undecided[u], want.undecided[u]);
        EXPECT_TRUE(got.seq == want.seq || got.seq == 0) << "seq " << got.seq;
        EXPECT_TRUE(got.from == want.from || got.from == 0) << "from " << got.from;
        EXPECT_TRUE(got.end == want.end || got.end == 0) << "end " << got.end;
        EXPECT_TRUE(got.synced == kSynced || got.synced == 0) << "synced " << got.synced;
        // tracked is allowed only when all four tracking values were read exactly as written.
        if (got.tracked) {
            EXPECT_EQ(got.seq, want.seq);
            EXPECT_EQ(got.from, want.from);
            EXPECT_EQ(got.end, want.end);
            EXPECT_EQ(got.synced, kSynced);
        }
    }
};

// Up to 4 workers by "threads=", up to kMaxWorkers by "cpus=": a page or several.
TEST_F(RunRecordTest, FormattedRecordReadsBackWithTheSameFields) {
    // 1, 2 and 4 stand for the "threads=" sizes, while 96 and kMaxWorkers stand for "cpus=" sizes,
    // so both the small and the large record layouts are covered.
    for (const uint32_t threads : {1u, 2u, 4u, 96u, kMaxWorkers}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        const RunRecord want = written(threads);
        const std::string bytes = unsealed(want);
        // The lines a user reads come first, with CR LF line ends.
        EXPECT_EQ(bytes.rfind("file=calvor.txt\r\nth=" + std::to_string(threads) +
                                  "\r\nt=61234567\r\ni=\r\n"
                                  "18446744073709551557\r\n",
                              0),
                  0u);
        // The last 18 bytes are CR LF, then "synced=" (7 bytes), then "8765432" (7 bytes), then CR
        // LF, so the synced line must close the record.
        EXPECT_EQ(bytes.substr(bytes.size() - 18), "\r\nsynced=8765432\r\n");
        const Outcome back = read_record(bytes, threads);
        ASSERT_FALSE(back.refused);
        ASSERT_FALSE(back.damaged);
        EXPECT_EQ(back.record.elapsed, want.elapsed);
        for (uint32_t k = 0; k < threads; ++k) {
            EXPECT_EQ(back.record.position[k], want.position[k]) << "thread " << k;
            EXPECT_EQ(back.record.n[k], want.n[k]) << "thread " << k;
        }
        ASSERT_EQ(back.record.undecided_count, want.undecided_count);
        for (uint32_t u = 0; u < want.undecided_count; ++u) EXPECT_EQ(back.record.undecided[u], want.undecided[u]);
        EXPECT_EQ(back.record.seq, want.seq);
        EXPECT_EQ(back.record.from, want.from);
        EXPECT_EQ(back.record.end, want.end);
        EXPECT_EQ(back.record.synced, kSynced);
        // A record read back whole must have both its tracking line and its tracked state.
        EXPECT_TRUE(back.record.has_tracking_line);
        EXPECT_TRUE(back.record.tracked);
    }
}

// A record keeps at most kMaxUndecided numbers, each a plain decimal: anything else is no record of
// this job's, and ends the start like any value out of range.
TEST_F(RunRecordTest, UndecidedNumbersBeyondTheLimitOrNotDecimalAreRefused) {
    const std::string plain = "file=calvor.txt\r\nth=1\r\nt=500\r\ni=\r\n1000001\r\nn=\r\n1001\r\n";
    std::string full = plain;
    // This adds exactly kMaxUndecided "u=" lines with odd values above a billion, the most a
    // record may hold.
    for (uint32_t u = 0; u < kMaxUndecided; ++u) full += "u=" + std::to_string(1000000007ull + 2 * u) + "\r\n";
    EXPECT_FALSE(read_record(full, 1).refused);
    EXPECT_EQ(read_record(full, 1).record.undecided_count, kMaxUndecided);
    // One more line is refused even though its value, 3, is small: it is the count that breaks the
    // limit.
    EXPECT_TRUE(read_record(full + "u=3\r\n", 1).refused);
    EXPECT_TRUE(read_record(plain + "u=0x11\r\n", 1).refused);
    // An empty value is refused too, rather than being read as 0.
    EXPECT_TRUE(read_record(plain + "u=\r\n", 1).refused);
}

// Any one of seq, from, end or synced sets has_tracking_line; tracked also needs all four lines,
// with from no later than end and synced no later than end, and synced equal to end still counts.
TEST_F(RunRecordTest, RecordTrackedOnlyWithAllFourConsistentLines) {
    const std::string plain = "file=calvor.txt\r\nth=1\r\nt=500\r\ni=\r\n1000001\r\nn=\r\n1001\r\n";
    const struct {
        const char* name;
        std::string bytes;
        bool has_tracking_line;
        bool tracked;
    } cases[] = {
        {"an earlier version's record", plain, false, false},
        {"all four", plain + "seq=3\r\nfrom=10\r\nend=30\r\nsynced=20\r\n", true, true},
        {"synced at the end", plain + "seq=3\r\nfrom=10\r\nend=30\r\nsynced=30\r\n", true, true},
        {"seq only", plain + "seq=3\r\n", true, false},
        {"without synced", plain + "seq=3\r\nfrom=10\r\nend=30\r\n", true, false},
        {"from after end", plain + "seq=3\r\nfrom=31\r\nend=30\r\nsynced=20\r\n", true, false},
        {"synced after end", plain + "seq=3\r\nfrom=10\r\nend=30\r\nsynced=31\r\n", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = read_record(c.bytes, 1);
        // In every case the tracking lines change nothing else: the record is neither refused nor
        // damaged, and the first three fields are as written.
        ASSERT_FALSE(r.refused || r.damaged);
        EXPECT_EQ(r.record.position[0], 1000001u);
        EXPECT_EQ(r.record.n[0], 1001u);
        EXPECT_EQ(r.record.elapsed, 500u);
        EXPECT_EQ(r.record.has_tracking_line, c.has_tracking_line);
        EXPECT_EQ(r.record.tracked, c.tracked);
    }
}

TEST_F(RunRecordTest, EveryPrefixIsDamagedOrHoldsOnlyWholeValues) {
    for (const uint32_t threads : {1u, 2u, 4u}) {
        const RunRecord want = written(threads);
        const std::string whole = unsealed(want);
        // Every cut is tried, from zero bytes up to the whole text; none may be refused, since a
        // cut text is not a record of another job.
        for (std::size_t length = 0; length <= whole.size(); ++length) {
            SCOPED_TRACE(::testing::Message()
                         << threads << " threads, first " << length << " of " << whole.size() << " bytes");
            const Outcome r = read_record(whole.substr(0, length), threads);
            EXPECT_FALSE(r.refused);
            if (r.damaged) continue;
            expect_only_whole_values(r.record, want);
            // Only the full text is sure to hold the tracking lines, so only there is tracked
            // required.
            if (length == whole.size()) {
                EXPECT_TRUE(r.record.tracked);
            }
        }
    }
}

TEST_F(RunRecordTest, CutNumbersAndZerosInPlaceOfBytesAreDamaged) {
    const std::string whole = unsealed(written(2));
    // This overwrites the first occurrence of text with the same number of NUL bytes, so the
    // length stays the same and only the content is lost.
    const auto zeros_over = [&](const std::string& text) {
        const std::size_t at = whole.find(text);
        EXPECT_NE(at, std::string::npos) << text;
        std::string bytes = whole;
        bytes.replace(at, text.size(), std::string(text.size(), '\0'));
        return bytes;
    };
    // This finds position[1]'s digits, which are 18446744073709551557 minus 2.
    const std::size_t second_position = whole.find("18446744073709551555");
    const std::size_t seq = whole.find("seq=");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"first position cut", whole.substr(0, whole.find("18446744073709551557") + 9)},
        {"second position cut after its digits", whole.substr(0, second_position + 20)},
        {"n value cut", whole.substr(0, whole.find("n=\r\n") + 4 + 5)},
        {"seq cut", whole.substr(0, seq + 7)},
        {"synced cut before its line end", whole.substr(0, whole.size() - 2)},
        {"zeros over a position's last digits", zeros_over("709551555\r\n")},
        {"zeros over the time", zeros_over("61234567")},
        {"zeros over the seq value", zeros_over("12345678901")},
        {"zeros over the threads line", zeros_over("th=2\r\n")},
        {"zeros over synced to the end", zeros_over("8765432\r\n")},
        {"zeros over an n value's last digits", zeros_over("4967271")},
        {"zeros over an n value", zeros_over("4294967271")},
        {"zeros over the whole n block", zeros_over("4294967291\r\n4294967271\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case here reads as damaged and never as refused.
        const Outcome r = read_record(c.bytes, 2);
        EXPECT_FALSE(r.refused);
        EXPECT_TRUE(r.damaged);
    }
}

// A few bytes from `at` on, line ends made readable.
std::string shown(const std::string& bytes, std::size_t at) {
    std::string out;
    // At most 16 bytes are shown, with CR and LF spelled out, so the text shown in a failure
    // message stays on one line.
    for (std::size_t i = at; i < bytes.size() && i < at + 16; ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            out += bytes[i] == '\r' ? "\\r" : "\\n";
        } else {
            out += bytes[i];
        }
    }
    return out;
}

TEST_F(RunRecordTest, ZerosAnywhereInARecordAreDamage) {
    for (const uint32_t threads : {1u, 2u, 4u}) {
        const RunRecord want = written(threads);
        const std::string whole = unsealed(want);
        std::vector<std::string> good, refused;
        // Every run of 1, 4 or 16 NUL bytes is tried at every offset; each must read as damaged,
        // neither good nor refused.
        for (const std::size_t run : {1u, 4u, 16u}) {
            // The record's last LF carries nothing: a record that lost only it is whole.
            for (std::size_t at = 0; at + run <= whole.size() - 1; ++at) {
                SCOPED_TRACE(::testing::Message() << threads << " threads, " << run << " zeros at byte " << at);
                std::string bytes = whole;
                bytes.replace(at, run, std::string(run, '\0'));
                const Outcome r = read_record(bytes, threads);
                const std::string where = std::to_string(run) + " zeros over \"" + shown(whole, at) + "\"";
                if (r.refused) {
                    refused.push_back(where);
                } else if (!r.damaged) {
                    // A record read as good is still checked field by field before it is listed as
                    // a failure.
                    expect_only_whole_values(r.record, want);
                    good.push_back(where);
                }
            }
        }
        // Only the first four offsets of each list are printed in the failure message.
        const auto first = [](const std::vector<std::string>& list) {
            std::string text;
            for (std::size_t i = 0; i < list.size() && i < 4; ++i) text += "\n  " + list[i];
            return text;
        };
        EXPECT_TRUE(good.empty()) << threads << " threads: " << good.size() << " read as good:" << first(good);
        EXPECT_TRUE(refused.empty()) << threads << " threads: " << refused.size() << " refused:" << first(refused);
    }
}

TEST_F(RunRecordTest, RecordsTheSettingsDoNotFitEndTheProcess) {
    // The "th=2" here matches the 2 threads in the rules, so each case fails only on the fault it
    // names.
    const std::string head = "file=calvor.txt\r\nth=2\r\nt=100\r\n";
    const std::string positions = "i=\r\n1000001\r\n999999\r\n";
    const std::string bounds = "n=\r\n1001\r\n1001\r\n";
    const struct {
        const char* name;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"another result file", "file=calvor2.txt\r\nth=2\r\n", "current file name 'calvor.txt' not match"},
        {"another thread count", "file=calvor.txt\r\nth=4\r\n", "current parallel threads number '2' not match"},
        {"even bound", head + positions + "n=\r\n1001\r\n1002\r\n", "value '1002' not match"},
        {"bound above the largest 32-bit prime", head + positions + "n=\r\n4294967293\r\n1001\r\n",
         "value '4294967293' not match"},
        {"bound not a number", head + positions + "n=\r\n1001\r\nfive\r\n", "value 'five' not match"},
        {"position not a number", head + "i=\r\n1000001\r\n1x\r\n", "Invalid integer of '1x'"},
        {"position above 2^64 - 1", head + "i=\r\n18446744073709551616\r\n999999\r\n",
         "Invalid integer of '18446744073709551616'"},
        {"seq not a number", head + positions + bounds + "seq=abc\r\n", "value 'seq=abc' not match"},
        {"negative from", head + positions + bounds + "seq=1\r\nfrom=-1\r\n", "value 'from=-1' not match"},
        {"end above 2^64 - 1", head + positions + bounds + "seq=1\r\nfrom=0\r\nend=18446744073709551616\r\n",
         "value 'end=18446744073709551616' not match"},
        {"synced without a value", head + positions + bounds + "seq=1\r\nfrom=0\r\nend=9\r\nsynced=\r\n",
         "value 'synced=' not match"},
        {"seq in hexadecimal", head + positions + bounds + "seq=0x1f\r\n", "value 'seq=0x1f' not match"},
        {"key in capitals", head + "TH=2\r\n", "Unknown parameter 'TH=2'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old log is removed first, so the search below finds only this case's message.
        std::filesystem::remove("Vorpane.log");
        // No end handler is set at this point, so the reader ends the child process itself, and it
        // must exit with code 1.
        EXPECT_EXIT(
            {
                RecordText text(c.bytes);
                RunRecord record;
                std::ignore = read_run_record(text, RunRecordRules{2, bound_acceptable}, record);
            },
            ::testing::ExitedWithCode(1), "");
        // The child shares the fixture's working folder, so its Vorpane.log can be read here after
        // it ends.
        EXPECT_NE(read("Vorpane.log").find(c.logged), std::string::npos) << read("Vorpane.log");
    }
}

}  // namespace
}  // namespace vorpane
