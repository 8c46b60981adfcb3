// self_test_test.cpp: the start-up self-test passes every variant this CPU runs, and fails kernels that
// lie in one narrow way each (one lane of a block, one step edge, one tail, one range of candidates,
// one group size, one place of a turn or of a wide turn), which shows that its cases reach what they
// are meant to.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/kernel/self_test.hpp"
#include "framework/kernel/variants.hpp"

namespace vorpane::kernel::test {
namespace {

TEST(SelfTest, EverySupportedVariantPasses) {
    for (const Kernels& k : supported_variants()) {
        EXPECT_TRUE(passes_self_test(k)) << k.name;
        std::printf("%s passes\n", k.name);
    }
}

// A candidate meeting a divisor that properly divides it, as a lying kernel sees it.
struct Meeting {
    uint64_t c;
    uint64_t d;
    uint64_t from, to;  // table kernels: indices [from, to); odd kernels: divisors [from, to]
    uint64_t at;        // table kernels: the divisor's index; odd kernels: the divisor
    uint32_t count;     // the group's size at the meeting; 1 for the single-candidate kernels
    uint32_t start;     // the group's size at the call
};
using Hide = bool (*)(const Meeting&);

// The lying kernels: plain `%` loops in the reference's order that pass over the meetings kHide names.
template <Hide kHide>
size_t first_divisor_hiding(uint64_t c, const uint32_t* table, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        if (c % table[i] == 0 && table[i] < c && !kHide({c, table[i], from, to, i, 1, 1})) return i;
    }
    return to;
}

// kRetest false: a slot that received the last candidate is not tested again with the same divisor.
template <Hide kHide, bool kRetest = true>
uint32_t divide_group_hiding(uint64_t* slots, uint32_t count, const uint32_t* table, size_t from, size_t to) {
    const uint32_t start = count;
    for (size_t i = from; i < to && count > 0; ++i) {
        for (uint32_t s = 0; s < count;) {
            const uint64_t c = slots[s];
            if (c % table[i] == 0 && table[i] < c && !kHide({c, table[i], from, to, i, count, start})) {
                slots[s] = slots[--count];
                if (!kRetest) ++s;
            } else {
                ++s;
            }
        }
    }
    return count;
}

template <Hide kHide>
uint32_t first_odd_divisor_hiding(uint64_t c, uint32_t from, uint32_t to) {
    for (uint64_t d = from; d <= to; d += 2) {
        if (c % d == 0 && d < c && !kHide({c, d, from, to, d, 1, 1})) return static_cast<uint32_t>(d);
    }
    return 0;
}

template <Hide kHide, bool kRetest = true>
uint32_t divide_group_odd_hiding(uint64_t* slots, uint32_t count, uint32_t from, uint32_t to) {
    const uint32_t start = count;
    for (uint64_t d = from; d <= to && count > 0; d += 2) {
        for (uint32_t s = 0; s < count;) {
            const uint64_t c = slots[s];
            if (c % d == 0 && d < c && !kHide({c, d, from, to, d, count, start})) {
                slots[s] = slots[--count];
                if (!kRetest) ++s;
            } else {
                ++s;
            }
        }
    }
    return count;
}

// Reports the divisor equal to the candidate, which the reference never does.
size_t first_divisor_counting_itself(uint64_t c, const uint32_t* table, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        if (c % table[i] == 0) return i;
    }
    return to;
}

// What the rules below look at, counted as the vector walks count them (block_driver.hpp).
constexpr uint64_t kTurn = 210;
uint64_t place(const Meeting& m) { return m.at - m.from; }
// The index of d among the 48 places of its turn (residues prime to 210, ascending).
uint32_t wheel_index(uint64_t d) {
    uint32_t index = 0;
    for (uint64_t r = 1; r < d % kTurn; r += 2) index += (r % 3 != 0 && r % 5 != 0 && r % 7 != 0) ? 1 : 0;
    return index;
}
// The base of the first whole turn a walk from m.from takes, and the end of its last whole turn.
uint64_t first_turn(const Meeting& m) {
    const uint64_t w = (m.from + kTurn - 2) / kTurn * kTurn;
    return w == 0 ? kTurn : w;
}
uint64_t last_turn_end(const Meeting& m) {
    const uint64_t w = first_turn(m);
    if (w + kTurn - 1 > m.to) return w - 1;
    return w - 1 + (m.to + 1 - w) / kTurn * kTurn;
}

bool nothing(const Meeting&) { return false; }
bool last_lane_of_8(const Meeting& m) { return place(m) % 8 == 7; }
bool first_lane_of_8(const Meeting& m) { return place(m) % 8 == 0; }
bool last_lane_of_16(const Meeting& m) { return place(m) % 16 == 15; }
bool first_lane_of_16(const Meeting& m) { return place(m) % 16 == 0; }
bool last_of_32_step(const Meeting& m) { return place(m) % 32 == 31; }
bool last_of_64_step(const Meeting& m) { return place(m) % 64 == 63; }
bool first_of_second_64_step(const Meeting& m) { return place(m) == 64; }
bool tail_after_blocks_of_8(const Meeting& m) { return place(m) >= (m.to - m.from) / 8 * 8; }
bool tail_after_blocks_of_16(const Meeting& m) { return place(m) >= (m.to - m.from) / 16 * 16; }
bool last_in_range(const Meeting& m) { return m.at + 1 == m.to; }
bool near_2_64(const Meeting& m) { return m.c > UINT64_MAX - UINT32_MAX; }
bool above_2_63(const Meeting& m) { return m.c > (uint64_t{1} << 63); }
bool squares(const Meeting& m) { return m.c == m.d * m.d; }
bool band_divisors_of_2_48_candidates(const Meeting& m) { return m.d > 65535 && m.c < (uint64_t{1} << 50); }
bool groups_over_1024(const Meeting& m) { return m.count > 1024; }
bool groups_over_64(const Meeting& m) { return m.count > 64; }
bool groups_of_1024(const Meeting& m) { return m.count == 1024; }
bool lone_last_lane_of_16(const Meeting& m) { return m.count == 1 && place(m) % 16 == 15; }
bool lone_first_lane_of_8(const Meeting& m) { return m.count == 1 && place(m) % 8 == 0; }
bool offsets_last_lane_of_8(const Meeting& m) { return m.count >= 2 && place(m) % 8 == 7; }
bool offsets_first_lane_of_16(const Meeting& m) { return m.count >= 2 && place(m) % 16 == 0; }
bool offsets_near_2_64(const Meeting& m) { return m.count >= 2 && near_2_64(m); }
bool divisors_below_2_16_in_groups(const Meeting& m) { return m.count >= 2 && m.d < 65536; }
bool last_one_standing(const Meeting& m) { return m.count == 1 && m.start > 1; }
bool turn_first_place(const Meeting& m) { return m.d % kTurn == 1; }
bool turn_last_place(const Meeting& m) { return m.d % kTurn == kTurn - 1; }
bool turn_place_ending_8(const Meeting& m) { return wheel_index(m.d) % 8 == 7; }
bool turn_place_starting_16(const Meeting& m) { return wheel_index(m.d) % 16 == 0; }
bool turn_place_20(const Meeting& m) { return wheel_index(m.d) == 20; }
bool head_before_turns(const Meeting& m) { return m.d < first_turn(m); }
bool tail_after_turns(const Meeting& m) { return m.d > last_turn_end(m); }
bool divisor_is_to(const Meeting& m) { return m.d == m.to; }
bool lone_turn_last_place(const Meeting& m) { return m.count == 1 && turn_last_place(m); }
bool offsets_turn_first_place(const Meeting& m) { return m.count >= 2 && turn_first_place(m); }
bool offsets_place_ending_16(const Meeting& m) { return m.count >= 2 && wheel_index(m.d) % 16 == 15; }
// The index of d among the 5760 places of its wide turn (residues prime to 30030, ascending), and
// whether d lies in a wide turn at all (from 2^26 on; wide_turns.hpp).
constexpr uint64_t kWideTurn = 30030;
uint32_t wide_index(uint64_t d) {
    uint32_t index = 0;
    for (uint64_t r = 1; r < d % kWideTurn; r += 2) {
        index += (r % 3 != 0 && r % 5 != 0 && r % 7 != 0 && r % 11 != 0 && r % 13 != 0) ? 1 : 0;
    }
    return index;
}
bool in_wide_turns(const Meeting& m) { return m.d >= (uint64_t{1} << 26); }
bool wide_place_ending_4(const Meeting& m) { return in_wide_turns(m) && wide_index(m.d) % 4 == 3; }
bool wide_place_ending_8(const Meeting& m) { return in_wide_turns(m) && wide_index(m.d) % 8 == 7; }
bool wide_place_starting_32(const Meeting& m) { return in_wide_turns(m) && wide_index(m.d) % 32 == 0; }
bool wide_last_place(const Meeting& m) { return in_wide_turns(m) && wide_index(m.d) == 5759; }
bool wide_above_2_63(const Meeting& m) { return in_wide_turns(m) && above_2_63(m); }
// Turns whose base is below 65535 are walked divide-free inside the offsets loop; under the
// precondition only their divisors above 2^16 can divide.
bool turns_based_below_2_16(const Meeting& m) { return m.d / kTurn * kTurn < 65535 && m.count >= 2; }

struct Lie {
    const char* name;  // the test's name
    Kernels kernels;
};

// The variant in use with one of its four functions replaced.
template <auto Function>
Kernels with(std::remove_reference_t<decltype(Kernels{}.*Function)> f) {
    Kernels k = active_variant();
    k.*Function = f;
    return k;
}
constexpr auto kSingle = &Kernels::first_divisor;
constexpr auto kGroup = &Kernels::divide_group;
constexpr auto kOdd = &Kernels::first_odd_divisor;
constexpr auto kGroupOdd = &Kernels::divide_group_odd;

// The wrappers hiding nothing pass: a lie below is caught for its lie, not for its wrapper.
TEST(SelfTest, WrappersHidingNothingPass) {
    EXPECT_TRUE(passes_self_test(with<kSingle>(first_divisor_hiding<nothing>)));
    EXPECT_TRUE(passes_self_test(with<kGroup>(divide_group_hiding<nothing>)));
    EXPECT_TRUE(passes_self_test(with<kOdd>(first_odd_divisor_hiding<nothing>)));
    EXPECT_TRUE(passes_self_test(with<kGroupOdd>(divide_group_odd_hiding<nothing>)));
}

std::vector<Lie> lies() {
    return {
        // first_divisor: lanes of AVX2 (8) and AVX-512 (16) blocks, four-block steps (32, 64), tails
        {"Single_LastLaneOf8", with<kSingle>(first_divisor_hiding<last_lane_of_8>)},
        {"Single_FirstLaneOf8", with<kSingle>(first_divisor_hiding<first_lane_of_8>)},
        {"Single_LastLaneOf16", with<kSingle>(first_divisor_hiding<last_lane_of_16>)},
        {"Single_FirstLaneOf16", with<kSingle>(first_divisor_hiding<first_lane_of_16>)},
        {"Single_LastOfStepOf32", with<kSingle>(first_divisor_hiding<last_of_32_step>)},
        {"Single_LastOfStepOf64", with<kSingle>(first_divisor_hiding<last_of_64_step>)},
        {"Single_FirstAfterStepOf64", with<kSingle>(first_divisor_hiding<first_of_second_64_step>)},
        {"Single_TailAfterBlocksOf8", with<kSingle>(first_divisor_hiding<tail_after_blocks_of_8>)},
        {"Single_TailAfterBlocksOf16", with<kSingle>(first_divisor_hiding<tail_after_blocks_of_16>)},
        {"Single_LastInRange", with<kSingle>(first_divisor_hiding<last_in_range>)},
        {"Single_CandidatesNear2To64", with<kSingle>(first_divisor_hiding<near_2_64>)},
        {"Single_SquaresOfPrimes", with<kSingle>(first_divisor_hiding<squares>)},
        {"Single_Above2To16Into2To48", with<kSingle>(first_divisor_hiding<band_divisors_of_2_48_candidates>)},
        {"Single_CountsItself", with<kSingle>(first_divisor_counting_itself)},
        // divide_group: group sizes, lanes of the divide-free walk and of the step by offsets, compaction
        {"Group_MoreThan1024", with<kGroup>(divide_group_hiding<groups_over_1024>)},
        {"Group_MoreThan64", with<kGroup>(divide_group_hiding<groups_over_64>)},
        {"Group_Of1024", with<kGroup>(divide_group_hiding<groups_of_1024>)},
        {"Group_LoneLastLaneOf16", with<kGroup>(divide_group_hiding<lone_last_lane_of_16>)},
        {"Group_LoneFirstLaneOf8", with<kGroup>(divide_group_hiding<lone_first_lane_of_8>)},
        {"Group_OffsetsLastLaneOf8", with<kGroup>(divide_group_hiding<offsets_last_lane_of_8>)},
        {"Group_OffsetsFirstLaneOf16", with<kGroup>(divide_group_hiding<offsets_first_lane_of_16>)},
        {"Group_LastOfStepOf32", with<kGroup>(divide_group_hiding<last_of_32_step>)},
        {"Group_LastOfStepOf64", with<kGroup>(divide_group_hiding<last_of_64_step>)},
        {"Group_TailAfterBlocksOf16", with<kGroup>(divide_group_hiding<tail_after_blocks_of_16>)},
        {"Group_OffsetsNear2To64", with<kGroup>(divide_group_hiding<offsets_near_2_64>)},
        {"Group_DivisorsBelow2To16", with<kGroup>(divide_group_hiding<divisors_below_2_16_in_groups>)},
        {"Group_LastOneStanding", with<kGroup>(divide_group_hiding<last_one_standing>)},
        {"Group_MovedSlotNotRetested", with<kGroup>(divide_group_hiding<nothing, false>)},
        // first_odd_divisor: places of a turn, head, tail, the range's last divisor
        {"Odd_TurnFirstPlace", with<kOdd>(first_odd_divisor_hiding<turn_first_place>)},
        {"Odd_TurnLastPlace", with<kOdd>(first_odd_divisor_hiding<turn_last_place>)},
        {"Odd_PlacesEndingBlocksOf8", with<kOdd>(first_odd_divisor_hiding<turn_place_ending_8>)},
        {"Odd_PlacesStartingBlocksOf16", with<kOdd>(first_odd_divisor_hiding<turn_place_starting_16>)},
        {"Odd_OnePlace", with<kOdd>(first_odd_divisor_hiding<turn_place_20>)},
        {"Odd_HeadBeforeTurns", with<kOdd>(first_odd_divisor_hiding<head_before_turns>)},
        {"Odd_TailAfterTurns", with<kOdd>(first_odd_divisor_hiding<tail_after_turns>)},
        {"Odd_DivisorIsTo", with<kOdd>(first_odd_divisor_hiding<divisor_is_to>)},
        {"Odd_CandidatesAbove2To63", with<kOdd>(first_odd_divisor_hiding<above_2_63>)},
        // first_odd_divisor from 2^26 on: lanes and steps of the wide turns, their last place, and
        // candidates above 2^63, where the turns' bounds are tightest
        {"Odd_WidePlacesEndingRegistersOf4", with<kOdd>(first_odd_divisor_hiding<wide_place_ending_4>)},
        {"Odd_WidePlacesEndingRegistersOf8", with<kOdd>(first_odd_divisor_hiding<wide_place_ending_8>)},
        {"Odd_WidePlacesStartingStepsOf32", with<kOdd>(first_odd_divisor_hiding<wide_place_starting_32>)},
        {"Odd_WideLastPlace", with<kOdd>(first_odd_divisor_hiding<wide_last_place>)},
        {"Odd_WideCandidatesAbove2To63", with<kOdd>(first_odd_divisor_hiding<wide_above_2_63>)},
        // divide_group_odd: the divide-free walk, the step by offsets, turns below 2^16, compaction
        {"GroupOdd_LoneTurnLastPlace", with<kGroupOdd>(divide_group_odd_hiding<lone_turn_last_place>)},
        {"GroupOdd_OffsetsTurnFirstPlace", with<kGroupOdd>(divide_group_odd_hiding<offsets_turn_first_place>)},
        {"GroupOdd_OffsetsPlacesEndingBlocksOf16", with<kGroupOdd>(divide_group_odd_hiding<offsets_place_ending_16>)},
        {"GroupOdd_HeadBeforeTurns", with<kGroupOdd>(divide_group_odd_hiding<head_before_turns>)},
        {"GroupOdd_TailAfterTurns", with<kGroupOdd>(divide_group_odd_hiding<tail_after_turns>)},
        {"GroupOdd_TurnsBasedBelow2To16", with<kGroupOdd>(divide_group_odd_hiding<turns_based_below_2_16>)},
        {"GroupOdd_CandidatesAbove2To63", with<kGroupOdd>(divide_group_odd_hiding<above_2_63>)},
        {"GroupOdd_LastOneStanding", with<kGroupOdd>(divide_group_odd_hiding<last_one_standing>)},
        {"GroupOdd_MovedSlotNotRetested", with<kGroupOdd>(divide_group_odd_hiding<nothing, false>)},
    };
}

void PrintTo(const Lie& lie, std::ostream* os) { *os << lie.name; }

class Lying : public ::testing::TestWithParam<Lie> {};

std::string lie_name(const ::testing::TestParamInfo<Lie>& info) { return info.param.name; }

TEST_P(Lying, IsCaught) { EXPECT_FALSE(passes_self_test(GetParam().kernels)); }

INSTANTIATE_TEST_SUITE_P(SelfTest, Lying, ::testing::ValuesIn(lies()), lie_name);

}  // namespace
}  // namespace vorpane::kernel::test
