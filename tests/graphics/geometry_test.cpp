// Directions, sines, hypotenuses, float scaling and the path-size limit.
#include "graphics/gr_geometry.h"
#include "graphics/gr_pdev.h"

#include <gtest/gtest.h>

namespace geometry_test {

namespace {

// Pins the integer results of the geometry helpers, rounding and range ends included. Angles are
// whole degrees, and sines are scaled so that 16384 is 1. The helpers are called directly, and
// only the path limit needs a Pdev, which can be a zeroed one.
TEST(Geometry, Tables) {
    EXPECT_EQ(GrTangentTable()[0], 0);
    // Entries are tenths of a degree scaled by 32767: tan 10.0 is 0.17633, giving 5777.7, rounded
    // to 5778.
    EXPECT_EQ(GrTangentTable()[100], 5778);
    EXPECT_EQ(GrTangentTable()[449], 32653);
    EXPECT_EQ(GrSineTable()[21], 5871);
    EXPECT_EQ(GrSineTable()[30], 8192);
    EXPECT_EQ(GrSineTable()[90], 16384);
    for (int i = 1; i < 450; ++i) {
        EXPECT_LT(GrTangentTable()[i - 1], GrTangentTable()[i]) << i;
    }
}

TEST(Geometry, AngleFromVector) {
    struct Case {
        SHORT x, y, angle;
    };
    // Results run from -180 to 180 with the sign of y: (-100, 0) gives 180, (-32768, -1) gives
    // -180. Negating -32768 does not fit a SHORT.
    const Case cases[] = {
        {100, 0, 0},        {-100, 0, 180},     {0, 100, 90},    {0, -100, -90},  {100, 100, 45},
        {-100, -100, -135}, {100, -100, -45},   {1000, 577, 30}, {577, 1000, 60}, {-577, 1000, 120},
        {-100, 100, 135},   {-32768, -1, -180}, {1, 32767, 90},  {32767, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GrAngleFromVector(c.x, c.y), c.angle) << c.x << "," << c.y;
    }
}

TEST(Geometry, SineAndCosine) {
    EXPECT_EQ(GrSin(30), 8192);
    EXPECT_EQ(GrSin(210), -8192);
    EXPECT_EQ(GrSin(90), 16384);
    EXPECT_EQ(GrSin(270), -16384);
    EXPECT_EQ(GrSin(360), 0);
    EXPECT_EQ(GrCos(0), 16384);
    EXPECT_EQ(GrCos(90), 0);
    EXPECT_EQ(GrCos(180), -16384);
    EXPECT_EQ(GrSin(-30), -8192); // below 0: the same circle
    EXPECT_EQ(GrSin(30 + 360 * 1000), 8192);
}

TEST(Geometry, IntHypot) {
    EXPECT_EQ(GrIntHypot(3, 4), 5);
    // Rounds up: 1.41 becomes 2.
    EXPECT_EQ(GrIntHypot(1, 1), 2);
    EXPECT_EQ(GrIntHypot(0, -7), 7);
    EXPECT_EQ(GrIntHypot(-5, 0), 5);
    // Beyond 46340 the squares need 64 bits.
    EXPECT_EQ(GrIntHypot(46341, 46341), 65537);
    EXPECT_EQ(GrIntHypot(100000, 1), 100001);
    EXPECT_EQ(GrIntHypot(30000, 40000), 50000);
}

TEST(Geometry, ScaleFloat) {
    EXPECT_EQ(GrScaleFloat(0.5f, 5000), 2500);
    // -4.5 is cut toward zero.
    EXPECT_EQ(GrScaleFloat(-1.5f, 3), -4);
    EXPECT_EQ(GrScaleFloat(0.9999f, 1), 0);
    EXPECT_EQ(GrScaleFloat(1e30f, 10), 2147483647);
}

TEST(Geometry, PathWithinLimit) {
    Pdev pdev{};
    PATHOBJ path{};
    path.cCurves = 5001;
    EXPECT_TRUE(GrPathWithinLimit(&pdev, &path)); // limit off
    // A switch, not the limit itself, which is 5000 curves.
    pdev.curveLimit = 1;
    EXPECT_FALSE(GrPathWithinLimit(&pdev, &path));
    path.cCurves = 5000;
    EXPECT_TRUE(GrPathWithinLimit(&pdev, &path));
}

} // namespace

} // namespace geometry_test
