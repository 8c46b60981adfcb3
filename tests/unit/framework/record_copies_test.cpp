// record_copies_test.cpp: the ".ch_" file beside a break point: two slots a page apart written in
// turn, read back as they lie, started anew for a fresh job, aimed at a chosen slot, and deleted.
#include "framework/record_copies.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/record_seal.hpp"
#include "tests/unit/framework/temp_folder.hpp"

namespace vorpane {
namespace {

constexpr std::size_t kSlot = 4096;

// A sealed record of about `length` bytes whose text tells the records apart.
std::string record(const std::string& tag, std::size_t length) {
    std::string text = "tag=" + tag + "\r\n";
    while (text.size() + 20 < length) text += "pad=0123456789\r\n";
    std::vector<char> bytes(text.size() + 64);
    text.copy(bytes.data(), text.size());
    const std::size_t sealed = seal_record(bytes.data(), text.size(), bytes.size());
    EXPECT_GT(sealed, 0u);
    return std::string(bytes.data(), sealed);
}

class Copies : public testing::TempFolder {
protected:
    static void write_to(RecordCopies& copies, const std::string& bytes) {
        ASSERT_TRUE(copies.write(bytes.data(), bytes.size()));
    }
    // The record a slot holds, by its seal; empty when none matches.
    static std::string sealed_record(std::string_view slot) {
        const Seal seal = check_seal(slot.data(), slot.size());
        return seal.state == SealState::sealed ? std::string(slot.substr(0, seal.record_bytes + kSealBytes)) : "";
    }
};

// A run of many workers writes records longer than a page: each slot then takes as many whole pages as
// the longest record needs, and the other slot starts after them; a run whose records fit a page keeps
// the one-page slots that files of earlier runs were written with.
TEST_F(Copies, LongRecordsTakeSlotsOfWholePages) {
    struct Case {
        std::size_t longest;  // what the job's records may take
        std::size_t stride;   // where the second slot starts
    };
    for (const Case c : {Case{300, kSlot}, Case{kSlot, kSlot}, Case{kSlot + 1, 2 * kSlot}, Case{37000, 10 * kSlot}}) {
        SCOPED_TRACE(c.longest);
        std::filesystem::remove("job.ch_");
        const std::string first = record("first", c.longest - 30), second = record("second", c.longest - 40);
        RecordCopies copies;
        copies.name_after("job.chk");
        copies.fit_records_of(c.longest);
        write_to(copies, first);
        write_to(copies, second);
        const std::string on_disk = read("job.ch_");
        ASSERT_EQ(on_disk.size(), c.stride + second.size());
        EXPECT_EQ(on_disk.substr(c.stride), second);
        // A record longer than the slots is refused, not written over the other slot.
        const std::string too_long = record("too long", c.stride + 100);
        EXPECT_FALSE(copies.write(too_long.data(), too_long.size()));

        RecordCopies reader;
        reader.name_after("job.chk");
        reader.fit_records_of(c.longest);
        reader.load();
        EXPECT_EQ(sealed_record(reader.slot(0)), first);
        EXPECT_EQ(sealed_record(reader.slot(1)), second);
    }
}

TEST_F(Copies, NamedAfterTheBreakPointFile) {
    RecordCopies copies;
    copies.name_after("calvorl.chk");
    EXPECT_STREQ(copies.name(), "calvorl.ch_");
    copies.name_after("prim32h.chk");
    EXPECT_STREQ(copies.name(), "prim32h.ch_");
}

TEST_F(Copies, WritesAlternateBetweenTwoSlotsAPageApart) {
    const std::string first = record("first", 300), second = record("second", 200), third = record("third", 100);
    RecordCopies copies;
    copies.name_after("job.chk");
    write_to(copies, first);
    EXPECT_EQ(read("job.ch_"), first);

    write_to(copies, second);
    std::string on_disk = read("job.ch_");
    ASSERT_EQ(on_disk.size(), kSlot + second.size());
    EXPECT_EQ(on_disk.substr(0, first.size()), first);
    EXPECT_EQ(on_disk.substr(first.size(), kSlot - first.size()), std::string(kSlot - first.size(), '\0'));
    EXPECT_EQ(on_disk.substr(kSlot), second);

    // The third goes over the first, whose longer tail stays behind it; the second is untouched.
    write_to(copies, third);
    on_disk = read("job.ch_");
    ASSERT_EQ(on_disk.size(), kSlot + second.size());
    EXPECT_EQ(on_disk.substr(0, third.size()), third);
    EXPECT_EQ(on_disk.substr(third.size(), first.size() - third.size()), first.substr(third.size()));
    EXPECT_EQ(on_disk.substr(kSlot), second);

    // And the fourth over the second.
    const std::string fourth = record("fourth", 150);
    write_to(copies, fourth);
    on_disk = read("job.ch_");
    EXPECT_EQ(on_disk.substr(0, third.size()), third);
    EXPECT_EQ(on_disk.substr(kSlot, fourth.size()), fourth);
}

TEST_F(Copies, LoadReadsBothSlotsAsTheyLie) {
    const std::string first = record("first", 300), second = record("second", 200), third = record("third", 100);
    {
        RecordCopies writer;
        writer.name_after("job.chk");
        write_to(writer, first);
        write_to(writer, second);
        write_to(writer, third);
    }
    RecordCopies copies;
    copies.name_after("job.chk");
    copies.load();
    const std::string on_disk = read("job.ch_");
    // Slot 0 is the whole first page, slot 1 what lies after it.
    EXPECT_EQ(copies.slot(0), std::string_view(on_disk).substr(0, kSlot));
    EXPECT_EQ(copies.slot(1), second);
    EXPECT_EQ(sealed_record(copies.slot(0)), third);
    EXPECT_EQ(sealed_record(copies.slot(1)), second);
}

TEST_F(Copies, SlotsTheFileDoesNotReachAreEmpty) {
    RecordCopies copies;
    copies.name_after("job.chk");
    copies.load();  // no file
    EXPECT_TRUE(copies.slot(0).empty());
    EXPECT_TRUE(copies.slot(1).empty());

    const std::string first = record("first", 300);
    write_to(copies, first);
    RecordCopies reader;
    reader.name_after("job.chk");
    reader.load();
    EXPECT_EQ(reader.slot(0), first);
    EXPECT_TRUE(reader.slot(1).empty());

    // A file cut inside slot 1 gives what it holds of it.
    write("job.ch_", std::string(kSlot, 'a') + "bc");
    reader.load();
    EXPECT_EQ(reader.slot(0), std::string(kSlot, 'a'));
    EXPECT_EQ(reader.slot(1), "bc");
}

TEST_F(Copies, FreshJobDropsTheCopiesOfAnEarlierOne) {
    const std::string old_first = record("old first", 300), old_second = record("old second", 300);
    {
        RecordCopies earlier;
        earlier.name_after("job.chk");
        write_to(earlier, old_first);
        write_to(earlier, old_second);
    }
    const std::string fresh = record("fresh", 100);
    RecordCopies copies;
    copies.name_after("job.chk");
    copies.start_afresh();
    write_to(copies, fresh);
    EXPECT_EQ(read("job.ch_"), fresh);
    copies.load();
    EXPECT_EQ(copies.slot(0), fresh);
    EXPECT_TRUE(copies.slot(1).empty());
}

TEST_F(Copies, ResumedJobWritesTheChosenSlotAndKeepsTheOther) {
    const std::string old_first = record("old first", 300), old_second = record("old second", 250);
    const std::string next = record("next", 120), after = record("after", 110);
    struct Case {
        unsigned chosen;
        unsigned slot;  // where the write lands
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 0}, Case{3, 1}}) {
        SCOPED_TRACE(::testing::Message() << "write_next_to(" << c.chosen << ")");
        std::filesystem::remove("job.ch_");
        {
            RecordCopies earlier;
            earlier.name_after("job.chk");
            write_to(earlier, old_first);
            write_to(earlier, old_second);
        }
        RecordCopies copies;
        copies.name_after("job.chk");
        copies.write_next_to(c.chosen);
        write_to(copies, next);
        copies.load();
        const std::string kept = c.slot == 0 ? old_second : old_first;
        EXPECT_EQ(sealed_record(copies.slot(c.slot)), next);
        EXPECT_EQ(sealed_record(copies.slot(1 - c.slot)), kept);
        // Then the other slot is next.
        write_to(copies, after);
        copies.load();
        EXPECT_EQ(sealed_record(copies.slot(c.slot)), next);
        EXPECT_EQ(sealed_record(copies.slot(1 - c.slot)), after);
    }
}

TEST_F(Copies, RecordLongerThanASlotIsNotWritten) {
    RecordCopies copies;
    copies.name_after("job.chk");
    const std::string too_long(kSlot + 1, 'x');
    EXPECT_FALSE(copies.write(too_long.data(), too_long.size()));
    EXPECT_FALSE(std::filesystem::exists("job.ch_"));
    const std::string full(kSlot, 'y');
    EXPECT_TRUE(copies.write(full.data(), full.size()));
    EXPECT_EQ(read("job.ch_"), full);
}

TEST_F(Copies, RemoveDeletesTheFile) {
    RecordCopies copies;
    copies.name_after("job.chk");
    write_to(copies, record("first", 100));
    ASSERT_TRUE(std::filesystem::exists("job.ch_"));
    EXPECT_TRUE(copies.remove());
    EXPECT_FALSE(std::filesystem::exists("job.ch_"));
    EXPECT_TRUE(copies.remove());  // nothing left to delete is no failure
    copies.load();
    EXPECT_TRUE(copies.slot(0).empty());
}

}  // namespace
}  // namespace vorpane
