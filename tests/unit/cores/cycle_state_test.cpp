// cycle_state_test.cpp: the state record read back as written, refused when cut short or edited, and
// replaced in its folder.
#include "cores/cycle_state.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vorpane::cores {
namespace {

// Mid-cycle state: round 2, turn 1, a plan whose config name holds a space, and four tallies. The
// first three tally fields match cpu=, ms= and, for the fourth field, errors= in the record text.
// The last tally's errors are the largest 32-bit value.
CycleState sample() {
    CycleState s;
    s.plan = "program=calvor;config=my test.ini;seconds=60;rounds=3;smt=1;keep-going=0;all-at-once=0;cpus=0-3";
    s.round = 2;
    s.turn = 1;
    s.turn_milliseconds = 41234;
    s.tallies = {{0, 180000, 3, 0}, {4, 180000, 3, 2}, {1, 161234, 3, 0}, {5, 161234, 3, 4294967295u}};
    return s;
}

// Checks a round trip for both kinds of record: the one in progress, and a complete one with no
// tallies and turn_milliseconds at the largest 64-bit value.
TEST(CycleState, ReadsBackAsWritten) {
    const CycleState s = sample();
    EXPECT_EQ(parse_state(state_text(s)), s);
    CycleState done = s;
    done.complete = true;
    done.tallies.clear();
    done.turn_milliseconds = 18446744073709551615ull;
    EXPECT_EQ(parse_state(state_text(done)), done);
}

TEST(CycleState, ACutOrEditedRecordIsNone) {
    const std::string text = state_text(sample());
    // Every cut short of the whole record, at any byte.
    for (std::size_t length = 0; length + 1 < text.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(parse_state(text.substr(0, length)).has_value());
    }
    // Each edit leaves the rest of the record whole, so each refusal comes from that one field
    // alone: a sign, a trailing letter, a flag other than 0 or 1, an empty number, a doubled
    // space, or another header version.
    for (const auto& [from, to] : std::initializer_list<std::pair<std::string, std::string>>{
             {"round=2", "round=-2"},
             {"turn=1", "turn=1x"},
             {"complete=0", "complete=2"},
             {"errors=2", "errors="},
             {"cpu=4 ms=180000", "cpu=4  ms=180000"},
             {"vorpane cores state 1", "vorpane cores state 2"},
         }) {
        SCOPED_TRACE(to);
        std::string edited = text;
        // Each "from" must still occur in the sample's text. If it does not, find returns npos and
        // replace throws std::out_of_range.
        edited.replace(edited.find(from), from.size(), to);
        EXPECT_FALSE(parse_state(edited).has_value());
    }
}

// Gives each test its own folder, named by the run's random seed and the test's name, and removes
// it before and after.
class StateFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("cores-state-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left under the same name by an earlier run that crashed before TearDown.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(StateFileTest, ReplacedWholeAndReadBack) {
    const std::string path = (dir / kStateFile).string();
    CycleState read;
    EXPECT_EQ(read_state(path, read), StateFile::missing);
    CycleState s = sample();
    ASSERT_TRUE(write_state(path, s));
    // Changing a field after the first write shows that the second write replaced the record
    // rather than leaving the first one in place.
    s.turn = 2;
    s.tallies[1].errors = 3;
    ASSERT_TRUE(write_state(path, s));
    ASSERT_EQ(read_state(path, read), StateFile::read);
    EXPECT_EQ(read, s);
    // Text mode on the disk, and nothing left under another name.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_NE(bytes.str().find("turn=2\r\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));

    // The first 40 bytes of a valid record make a file that exists but is cut short, so read_state
    // must report damaged, not missing.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.str().substr(0, 40);
    EXPECT_EQ(read_state(path, read), StateFile::damaged);
}

}  // namespace
}  // namespace vorpane::cores
