#pragma once
// Reals as another program may write them, from a seeded generator, so that a property run is
// repeatable: a double of random bits (finite, and not negative when asked), a subnormal one, or
// one of 15 to 17 significant digits.

#include <random>
#include <string>

enum class RealKind { AnyBits, Subnormal, Digits15To17 };

double RandomReal(std::mt19937_64& random, RealKind kind, bool negativeToo = true);

// The kinds in turn: the i-th value of a run.
inline RealKind RealKindAt(int i) { return static_cast<RealKind>(i % 3); }

// SQL's literal of the double, with the 17 digits that read back to it.
std::string RealLiteral(double value);
