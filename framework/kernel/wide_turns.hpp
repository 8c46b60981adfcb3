// wide_turns.hpp: single mode's odd divisors from 2^26 on, in turns of 30030 = 2*3*5*7*11*13, whose
// 5760 places prime to it leave 38 % of the odd numbers (a turn of 210 leaves 46 %). A turn needs no
// inverse and no reciprocal per divisor, only per turn:
//
// with c = A w + B and A = A1 w + A0 (w the turn's base, d = w + r one of its divisors), w = -r mod d
// gives c = x (mod d) for the integer x = B - A0 r + A1 r^2. For w >= 2^26 and c < 2^64, |x| < 2^48,
// so doubles hold x exactly, and |x / d| < 2^15.8; 1/d = (1/w)(1 - r/w) up to (r/w)^2 < 2^-22.2, so
// q = round(x (1/w - r/w^2)) is x/d whenever d divides x (the error stays below 0.02), and then
// x - q d, exact in one multiply-add, is 0; when d does not divide x it is not 0 for any q.
//
// A vector variant walks the places by its double lanes (block_driver.hpp); a turn that holds a
// divisor is handed to the turns of 210, which find the first one.
#pragma once

#include <cstdint>

namespace vorpane::kernel {

inline constexpr uint32_t kWideTurn = 30030;
inline constexpr uint32_t kWidePlaceCount = 5760;
// The least turn base for which the bounds above hold.
inline constexpr uint64_t kWideTurnsFrom = uint64_t{1} << 26;

// The places r of a turn, ascending, and their squares, as doubles; both exact.
struct WidePlaces {
    alignas(64) double residue[kWidePlaceCount];
    alignas(64) double square[kWidePlaceCount];
};
extern const WidePlaces kWidePlaces;

// What a turn at base w needs of the candidate c, as doubles; built once per turn, out of line, so
// the vector files share one copy.
struct WideTurn {
    double base;            // w
    double low;             // B = c mod w
    double high_low;        // A0 = (c div w) mod w
    double high_high;       // A1 = (c div w) div w
    double inverse;         // 1 / w
    double inverse_square;  // 1 / w^2
};
WideTurn wide_turn(uint64_t c, uint64_t w);

// The first wide turn base at or above `from` - 1, never below kWideTurnsFrom.
uint64_t first_wide_turn(uint32_t from);

}  // namespace vorpane::kernel
