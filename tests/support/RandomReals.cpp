/*
 * Draws doubles from a seeded 64-bit generator in three shapes, and prints a double so that
 * reading it back gives the same value. Each call uses one draw for the bits and the sign.
 * Digits15To17 uses a second draw for a power of ten.
 */
#include "tests/support/RandomReals.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double FromBits(std::uint64_t bits) {
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

double RandomReal(std::mt19937_64& random, RealKind kind, bool negativeToo) {
    const std::uint64_t bits = random();
    const std::uint64_t sign = negativeToo ? bits & 0x8000000000000000ull : 0;
    switch (kind) {
    // Masking the exponent with 0x7FE keeps it at most 0x7FE, so the result is never an infinity
    // or a NaN.
    case RealKind::AnyBits: return FromBits(sign | (bits & 0x7FEFFFFFFFFFFFFFull));   // below the infinities
    // With all exponent bits clear, the result is zero or subnormal.
    case RealKind::Subnormal: return FromBits(sign | (bits & 0x000FFFFFFFFFFFFFull));
    case RealKind::Digits15To17: {
        char text[64];
        // An exponent from -20 to 19, so the magnitude runs from 1e-20 to 1e19.
        const double magnitude = std::pow(10.0, static_cast<int>(random() % 40) - 20);
        // "%.*e" with 14 to 16 digits after the point gives 15 to 17 significant digits. For
        // example, bits % 3 == 1 gives "%.15e", which is 16 digits.
        std::snprintf(text, sizeof text, "%.*e", 14 + static_cast<int>(bits % 3),
                      static_cast<double>(bits % 1000000007) / 1000.0 * magnitude);
        const double value = std::strtod(text, nullptr);
        return sign ? -value : value;
    }
    }
    return 0;
}

std::string RealLiteral(double value) {
    char text[64];
    // 17 significant digits are always enough for a double to read back exactly.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}
