// Whole-number geometry: the direction of a vector by a search of the
// tangent table, sines of whole degrees from the sine table, exact integer
// hypotenuses, float scaling and the path-size test.
#include "graphics/gr_geometry.h"

#include "graphics/gr_pdev.h"
#include "platform/user/window.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Computes angles, sines and lengths in whole numbers from tables that are built on first use.
// GrAngleFromVector folds a vector into the first quadrant and then below 45 degrees, where
// GrArcTanSearch finds the tangent; GrSin and GrCos share one quadrant reduction over the sine
// table. The remaining functions scale floats without overflow, round hypotenuses up and limit the
// curves of a path.
constexpr int kTangentEntries = 450;
constexpr int kSineEntries = 91;

const std::array<SHORT, kTangentEntries>& Tangents() {
    static const std::array<SHORT, kTangentEntries> table = [] {
        std::array<SHORT, kTangentEntries> t{};
        const double pi = std::acos(-1.0);
        for (int i = 0; i < kTangentEntries; ++i) {
            // Entry i is the tangent of i tenths of a degree, scaled by 32767. The table ends at
            // 44.9 degrees; GrAngleFromVector handles exactly 45 itself.
            t[i] = static_cast<SHORT>(std::lround(32767.0 * std::tan(i / 10.0 * pi / 180.0)));
        }
        return t;
    }();
    return table;
}

const std::array<LONG, kSineEntries>& Sines() {
    static const std::array<LONG, kSineEntries> table = [] {
        std::array<LONG, kSineEntries> s{};
        const double pi = std::acos(-1.0);
        for (int i = 0; i < kSineEntries; ++i) {
            s[i] = static_cast<LONG>(std::lround(16384.0 * std::sin(i * pi / 180.0)));
        }
        // The formula gives slightly more than 5871.5 and would round to 5872, so the entry is
        // replaced after the loop.
        s[21] = 5871; // the device's value
        return s;
    }();
    return table;
}

// Bit 0 of the quadrant mirrors the index and bit 1 flips the sign, so a cosine is a sine started
// one quadrant later. GrCos(120) leaves n at 30 in quadrant 2 and returns -8192.
int SinFromQuadrant(int n, int quadrant) {
    if (n < 0) {
        n = n % 360 + 360;
    }
    quadrant += (n / 360) * 4;
    n %= 360;
    while (n >= 90) {
        n -= 90;
        ++quadrant;
    }
    const int index = (quadrant & 1) != 0 ? 90 - n : n;
    const int value = Sines()[index];
    return (quadrant & 2) != 0 ? -value : value;
}

} // namespace

const SHORT* GrTangentTable() {
    return Tangents().data();
}

const LONG* GrSineTable() {
    return Sines().data();
}

// Returns the last index whose entry is below value, or the starting low if there is none. The
// probes stay below high, so a high of 450 is never read.
SHORT GrArcTanSearch(SHORT low, SHORT high, SHORT value) {
    const SHORT* t = Tangents().data();
    for (;;) {
        if (std::abs(low - high) < 2) {
            return low;
        }
        const SHORT q3 = static_cast<SHORT>((low + 3 * high) >> 2);
        const SHORT mid = static_cast<SHORT>((low + high) >> 1);
        const SHORT q1 = static_cast<SHORT>((3 * low + high) >> 2);
        if (value > t[q3]) {
            low = q3;
        } else if (value > t[mid]) {
            low = mid;
            high = q3;
        } else if (value > t[q1]) {
            low = q1;
            high = mid;
        } else {
            high = q1;
        }
    }
}

SHORT GrAngleFromVector(SHORT xIn, SHORT yIn) {
    int x = xIn, y = yIn;
    if (y == 0) {
        return x < 0 ? 180 : 0;
    }
    if (x == 0) {
        return y < 0 ? -90 : 90;
    }
    // Each branch rotates the vector into the first quadrant and keeps the rotation in base: (-1,
    // 1) becomes (1, 1) with base 90, which gives 135.
    int base = 0;
    if (y > 0 && x < 0) {
        base = 90;
        const int ox = x;
        x = y;
        y = -ox;
    } else if (y < 0 && x > 0) {
        base = -90;
        const int ox = x;
        x = -y;
        y = ox;
    } else if (y < 0 && x < 0) {
        base = -180;
        x = -x;
        y = -y;
    }
    if (x == y) {
        return static_cast<SHORT>(base + 45);
    }
    int s = 32767 / x < 32767 / y ? 32767 / x : 32767 / y;
    if (s < 1) {
        s = 1; // a folded -32768
    }
    x *= s;
    y *= s;
    bool swapped = false;
    if (y > x) {
        const int t = x;
        x = y;
        y = t;
        swapped = true;
    }
    const SHORT v = static_cast<SHORT>(MulDiv(y, 32767, x));
    int t = GrArcTanSearch(0, kTangentEntries, v);
    if (swapped) {
        // With the sides exchanged, the search found the complement, in tenths of a degree. Adding
        // 5 before the division rounds to whole degrees: 299 gives 30.
        t = 900 - t;
    }
    return static_cast<SHORT>((t + 5) / 10 + base);
}

int GrSin(int degrees) {
    return SinFromQuadrant(degrees, 0);
}

int GrCos(int degrees) {
    return SinFromQuadrant(degrees, 1);
}

// Rounds up to the next whole number: 3 and 4 give 5, while 1 and 1 give 2. Results beyond the int
// range become INT_MAX.
int GrIntHypot(int a, int b) {
    const std::int64_t A = std::llabs(static_cast<std::int64_t>(a));
    const std::int64_t B = std::llabs(static_cast<std::int64_t>(b));
    if (A == 0 || B == 0) {
        const std::int64_t r = A == 0 ? B : A;
        return r > INT_MAX ? INT_MAX : static_cast<int>(r);
    }
    // The smallest r with r * r >= a * a + b * b, in 64 bits: a square root
    // corrected to the exact integer.
    const std::uint64_t sum = static_cast<std::uint64_t>(A * A) + static_cast<std::uint64_t>(B * B);
    auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(sum)));
    while (r > 0 && (r - 1) * (r - 1) >= sum) {
        --r;
    }
    while (r * r < sum) {
        ++r;
    }
    return r > INT_MAX ? INT_MAX : static_cast<int>(r);
}

// Cuts toward zero. The limits are tested first because converting NaN or an out-of-range float to
// int is undefined.
int GrScaleFloat(float f, int n) {
    const float product = f * static_cast<float>(n);
    if (std::isnan(product)) {
        return 0;
    }
    if (product >= 2147483648.0f) {
        return INT_MAX;
    }
    if (product <= -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int>(product);
}

BOOL GrPathWithinLimit(const Pdev* pdev, const PATHOBJ* path) {
    // A curveLimit of 0 turns the test off. A null path passes, and so does one with exactly
    // kGrPathCurveLimit curves.
    if (pdev->curveLimit != 0 && path != nullptr && path->cCurves > kGrPathCurveLimit) {
        return FALSE;
    }
    return TRUE;
}
