// Whole-number geometry for the records: directions in whole degrees, sines
// in fixed point, exact hypotenuses, float scaling and the path-size limit.
#pragma once

#include "platform/gdi/gdi_types.h"

struct Pdev;

// Curves above which a path goes back to the engine (with the limit on).
constexpr ULONG kGrPathCurveLimit = 5000;

// T[i] = 32767 * tan(i / 10 degrees), i = 0 to 449.
const SHORT* GrTangentTable();
// S[i] = 16384 * sin(i degrees), i = 0 to 90 (S[21] = 5871).
const LONG* GrSineTable();

// Direction of (x, y) from the positive x axis toward the positive y axis,
// -180 to 180.
SHORT GrAngleFromVector(SHORT x, SHORT y);
SHORT GrArcTanSearch(SHORT low, SHORT high, SHORT value);
// Scale 16384, for angles of 0 and above.
int GrSin(int degrees);
int GrCos(int degrees);
// The smallest r with r * r >= a * a + b * b.
int GrIntHypot(int a, int b);
// f * n in single precision, truncated toward zero.
int GrScaleFloat(float f, int n);
BOOL GrPathWithinLimit(const Pdev* pdev, const PATHOBJ* path);
