// The program's own single-precision trigonometry (engine/core/PortableMath.cpp) replaces
// the maths library's under the same names. Checked against the correctly rounded value,
// worked out from the library's double-precision functions (which the program leaves to
// the library): never more than one unit in the last place off, and exact for all but a
// handful of arguments, with the library's answers for the special values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Sweeps the float functions over pseudo-random and small arguments and measures each result's
// distance, in representable floats, from the double-precision result rounded to float. A table
// pairs each float call with its double reference; one tally per row collects the distances, and
// the limits are checked once the row is done. A second test covers signed zeros, infinities, NaN,
// domain errors and huge arguments, where a distance would say little.
int64_t ulpsApart(float a, float b) {
    int32_t ia = 0, ib = 0;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    // Negative floats have bit patterns that grow with magnitude, so they are mirrored to make
    // integer order match numeric order. -0.0f (0x80000000) becomes 0, equal to +0.0f, and
    // 0x80000001 becomes -1, one step below it.
    if (ia < 0) ia = std::numeric_limits<int32_t>::min() - ia;
    if (ib < 0) ib = std::numeric_limits<int32_t>::min() - ib;
    // Widened first, because values of opposite sign can lie further apart than 32 bits hold.
    return std::llabs(static_cast<int64_t>(ia) - ib);
}

struct Sweep {
    int64_t worst = 0;
    int inexact = 0;
    int n = 0;
    // Rounding the reference to float first makes a distance of 0 mean "correctly rounded".
    void add(float ours, double reference) {
        const int64_t d = ulpsApart(ours, static_cast<float>(reference));
        worst = std::max(worst, d);
        inexact += d != 0;
        ++n;
    }
};

// Steps the caller's seed modulo 2^32 and drops the low 8 bits, the weakest of such a generator.
// The 24 left fit a float exactly, so the fraction is at most 1 - 2^-24; for -1 to 1 the largest
// draw is 1 - 2^-23, still inside the domain of asin and acos.
float uniform(uint32_t& s, float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(s >> 8) / 16777216.0f;
}

} // namespace

TEST(PortableMath, EachFunctionIsCorrectlyRoundedAlmostEverywhereAndNeverAnUlpOff) {
    const struct {
        const char* name;
        float lo, hi;
        // Two parameters let atan2 share the table; the other rows ignore the second.
        float (*ours)(float, float);
        double (*reference)(double, double);
    } cases[] = {
        {"sinf", -40, 40, [](float x, float) { return std::sin(x); },
         [](double x, double) { return std::sin(x); }},
        {"cosf", -40, 40, [](float x, float) { return std::cos(x); },
         [](double x, double) { return std::cos(x); }},
        {"tanf", -1.5f, 1.5f, [](float x, float) { return std::tan(x); },
         [](double x, double) { return std::tan(x); }},
        {"asinf", -1, 1, [](float x, float) { return std::asin(x); },
         [](double x, double) { return std::asin(x); }},
        {"acosf", -1, 1, [](float x, float) { return std::acos(x); },
         [](double x, double) { return std::acos(x); }},
        {"atanf", -30, 30, [](float x, float) { return std::atan(x); },
         [](double x, double) { return std::atan(x); }},
        {"atan2f", -5, 5, [](float y, float x) { return std::atan2(y, x); },
         [](double y, double x) { return std::atan2(y, x); }},
        {"sincosf", -40, 40,
         [](float x, float) {
             float s = 0, c = 0;
             sincosf(x, &s, &c);
             return s + c;
         },
         [](double x, double) {
             // Each part is rounded before a single-precision addition, as in the call under test,
             // so the sum's own rounding adds no difference.
             return static_cast<double>(static_cast<float>(std::sin(x)) + static_cast<float>(std::cos(x)));
         }},
    };
    for (const auto& c : cases) {
        Sweep sweep;
        // Restarted for each row, so a failure repeats whatever the order of the rows.
        uint32_t seed = 20270104;
        for (int i = 0; i < 200000; ++i) {
            const float a = uniform(seed, c.lo, c.hi), b = uniform(seed, c.lo, c.hi);
            sweep.add(c.ours(a, b), c.reference(a, b));
        }
        // Small arguments, where the relative precision matters most.
        for (float a = 1e-6f; a < 0.5f; a *= 1.01f) sweep.add(c.ours(a, 0.75f), c.reference(a, 0.75f));
        EXPECT_LE(sweep.worst, 1) << c.name;
        // Integer division: about 201,300 samples allow 20 inexact results.
        EXPECT_LE(sweep.inexact, sweep.n / 10000)
            << c.name << ": off in " << sweep.inexact << " of " << sweep.n;
    }
}

TEST(PortableMath, SpecialValuesAnswerAsTheLibraryDoes) {
    // Read through volatiles: the compiler works out calls on constants itself.
    volatile float vInf = std::numeric_limits<float>::infinity(),
                   vNan = std::numeric_limits<float>::quiet_NaN();
    volatile float vZero = 0.0f, vOne = 1.0f;
    const float inf = vInf, nan = vNan, zero = vZero, one = vOne;
    const float pi = static_cast<float>(M_PI), halfPi = static_cast<float>(M_PI / 2);
    EXPECT_EQ(std::sin(zero), 0.0f);
    // The sign bit is read because -0.0f == 0.0f would let a lost sign pass.
    EXPECT_TRUE(std::signbit(std::sin(-zero)));
    EXPECT_TRUE(std::signbit(std::tan(-zero)));
    EXPECT_TRUE(std::signbit(std::asin(-zero)));
    EXPECT_TRUE(std::signbit(std::atan2(-zero, one)));
    EXPECT_EQ(std::cos(zero), 1.0f);
    // The sign of a zero y picks the side of the cut: +0 gives pi, -0 gives -pi.
    EXPECT_EQ(std::atan2(zero, -one), pi);
    EXPECT_EQ(std::atan2(-zero, -one), -pi);
    EXPECT_EQ(std::atan2(one, zero), halfPi);
    EXPECT_EQ(std::atan2(-one, zero), -halfPi);
    EXPECT_EQ(std::atan2(inf, inf), static_cast<float>(M_PI / 4));
    EXPECT_EQ(std::atan2(one, -inf), pi);
    EXPECT_EQ(std::asin(one), halfPi);
    EXPECT_EQ(std::acos(-one), pi);
    EXPECT_EQ(std::acos(one), 0.0f);
    for (float bad : {inf, -inf, nan}) {
        EXPECT_TRUE(std::isnan(std::sin(bad))) << bad;
        EXPECT_TRUE(std::isnan(std::cos(bad))) << bad;
        EXPECT_TRUE(std::isnan(std::tan(bad))) << bad;
    }
    // Multiplying by the volatile-sourced one keeps this argument unknown at compile time too.
    EXPECT_TRUE(std::isnan(std::asin(1.5f * one)));
    EXPECT_TRUE(std::isnan(std::acos(-1.5f * one)));
    EXPECT_TRUE(std::isnan(std::atan2(nan, one)));
    // Far-off arguments stay in range, whatever their precision.
    for (float big : {1e7f * one, -3e9f * one, 1e30f * one}) {
        // A NaN fails this as well, since its comparisons are false.
        EXPECT_LE(std::fabs(std::sin(big)), 1.0f);
        EXPECT_LE(std::fabs(std::cos(big)), 1.0f);
    }
}
