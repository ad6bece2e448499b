// The page in image-print mode: a banding bitmap the engine draws into, one
// band at a time, each finished band sent as an image record.
#pragma once

#include "platform/gdi/gdi_types.h"

struct Pdev;

// Rows of a band of a page surfaceWidth pixels wide (at most its height).
LONG GrBandHeight(LONG surfaceWidth, LONG surfaceHeight);
// The start of a page's bands: origin (0, 0), clip reset, ROP 0xCC and a
// white band.
BOOL GrStartBands(Pdev* pdev, SURFOBJ* band, POINTL* origin);
// Sends the finished band and prepares the next one; origin receives the
// next band's origin, or (-1, -1) after the last band of the page (then
// *pageDone is TRUE and the page is to be sent).  FALSE when the band could
// not be written.
BOOL GrNextBand(Pdev* pdev, SURFOBJ* band, POINTL* origin, BOOL* pageDone);
