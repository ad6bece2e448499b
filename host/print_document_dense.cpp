// The dense report document of zelphost print: every page a report page as
// an office application prints it, its calls handed to the driver as GDI
// hands them: a title and headings, about 3,500 characters of text in a
// serif, a sans-serif and a fixed-pitch face at three sizes (one call a
// line), a table of figures with ruled lines and a shaded header row, a
// chart of bars, a filled curve, dashed grid lines and a wide line,
// and a 600 x 400 photo stretched to three and a quarter inches.  Positions
// are in points from the top left corner of the printable area, laid out
// for the printable area of Letter and of A4 (on smaller paper the last
// lines fall off the page).
#include "host/print_document.h"
#include "host/print_document_canvas.h"

#include "platform/gdi/gdi_engine.h"
#include "platform/gdi/gdi_host.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

constexpr double kInchPoints = 72;
constexpr ULONG kColorOnColor = 3; // StretchBlt's COLORONCOLOR mode
constexpr LONG kBold = 700, kRegular = 400;

// The page's text, wrapped as the application wrapped it.
constexpr const char16_t* kSummary[] = {
    u"The print service carried more work this quarter than in any quarter before it. Offices on "
    u"the",
    u"second and third floors moved their monthly statements, delivery notes and price lists from "
    u"the",
    u"old line printers to the shared office printers, and the volume of long jobs grew by a "
    u"third.",
    u"Most of these jobs are reports like this one: pages of running text in a serif face, tables "
    u"of",
    u"figures with ruled lines, a chart drawn from the month's numbers and a photograph of the "
    u"site or",
    u"the product. The printers received them as page descriptions in vector form, so that a page "
    u"of",
    u"text travels as a few kilobytes of glyphs and positions rather than as a picture of the "
    u"whole",
    u"sheet, and the queues stayed short even at the end of the month, when the statements of "
    u"every",
    u"branch are printed in one evening. Jobs printed as images, which some older applications "
    u"still",
    u"ask for, took longer and made the spool folder grow; the table below counts them apart. The "
    u"help",
    u"desk answered fewer calls about lost jobs than last quarter: a job that fails is now removed",
    u"whole, and the printer reports a paper jam or an empty tray before the next job starts, so "
    u"that",
    u"nobody waits at a printer that has stopped. Jobs now wait for a printer for eleven seconds "
    u"at",
    u"the median.",
};
constexpr const char16_t* kOutlook[] = {
    u"Toner use per page fell slightly, because more offices print in draft quality for internal",
    u"copies and keep the fine setting for letters that leave the building. The two new colour",
    u"printers in the sales office were set up in the middle of the quarter; their pages are "
    u"counted",
    u"with the rest and shown in the last column of the table. Next quarter the print room takes "
    u"over",
    u"the bound reports of the finance office, about four thousand pages a month, and the third",
    u"floor's old printer is retired once its lease ends in September. A second finisher for the "
    u"print",
    u"room is on order and should arrive before the end of July.",
};
constexpr const char16_t* kNotes[] = {
    u"Notes. Pages are counted at the printer, after duplex printing and before the finisher, so a "
    u"sheet",
    u"printed on both sides counts as two pages. Image-print jobs are jobs the application or the "
    u"user",
    u"sent as pictures of whole pages; they are counted in the same totals. The targets were set "
    u"at the",
    u"start of the year from the volume of the year before, plus a tenth for the offices that "
    u"moved to the",
    u"shared printers. The photograph shows the new print room on the ground floor, taken on the "
    u"morning",
    u"it opened. Figures for the last month are provisional until the meter readings of the leased",
    u"machines arrive. Questions about this report go to the office services desk, extension 4410.",
};
constexpr const char16_t* kLog[] = {
    u"2026-06-30 18:02:11  queue HALL-2   job 48213  412 pages  vector       done  41 s",
    u"2026-06-30 18:03:40  queue HALL-2   job 48214   96 pages  image print  done  37 s",
    u"2026-06-30 18:05:02  queue SALES-C  job 48215   18 pages  vector       done   6 s",
    u"2026-06-30 18:05:17  queue HALL-3   job 48216  250 pages  vector       done  27 s",
    u"2026-06-30 18:06:29  queue ROOM-1   job 48217  600 pages  vector       done  58 s",
    u"2026-06-30 18:07:55  queue HALL-2   job 48218   12 pages  vector       held  --  ",
};

// The table: a header row and five rows of figures, columns at these
// points.
constexpr double kColumnLefts[] = {54, 204, 288, 372, 456, 541};
constexpr const char16_t* kTable[][5] = {
    {u"Office", u"First quarter", u"Second quarter", u"Image print", u"Colour pages"},
    {u"Hall, second floor", u"184,220", u"231,904", u"12,408", u"0"},
    {u"Hall, third floor", u"142,816", u"175,332", u"9,876", u"0"},
    {u"Sales office", u"61,090", u"70,215", u"2,310", u"18,442"},
    {u"Print room", u"98,400", u"121,730", u"30,112", u"4,020"},
    {u"Total", u"486,526", u"599,181", u"54,706", u"22,462"},
};
constexpr double kTableTop = 236, kRowHeight = 15;

// The chart: pages a month in thousands (bars), image-print pages (a
// filled curve) and the target (a dashed wide line), on a plot whose value
// 160 is kPlotTop and 0 kPlotBottom.
constexpr int kMonths = 12;
constexpr double kPages[kMonths] = {62, 70, 81, 77, 90, 104, 98, 111, 120, 116, 128, 140};
constexpr double kImagePages[kMonths] = {20, 24, 22, 30, 28, 35, 33, 38, 36, 40, 42, 45};
constexpr double kTarget[kMonths] = {60, 66, 72, 78, 84, 90, 96, 102, 108, 114, 120, 126};
constexpr double kPlotLeft = 78, kPlotRight = 286, kPlotTop = 354, kPlotBottom = 484;
constexpr double kPlotMax = 160, kBarLeft = 82, kBarStep = 17, kBarWidth = 10;
constexpr const char16_t* kMonthLetters[kMonths] = {u"J", u"F", u"M", u"A", u"M", u"J",
                                                    u"J", u"A", u"S", u"O", u"N", u"D"};

// Colours as RGB.
constexpr ULONG kBarBlue = 0x3366CC, kCurveOrange = 0xF2B872, kTargetRed = 0xCC3333,
                kGridGrey = 0x999999, kShade = 0xDDDDDD;

// The fonts of the page: faces, weights and sizes in points.
struct FontSpec {
    const char16_t* face;
    LONG weight;
    double points;
};
enum FontId { kTitle, kHeading, kSerif, kSans, kMono, kSmall, kTableHead, kFontCount };
constexpr FontSpec kFonts[kFontCount] = {
    {u"Liberation Sans", kBold, 16},     {u"Liberation Sans", kBold, 12},
    {u"Liberation Serif", kRegular, 10}, {u"Liberation Sans", kRegular, 9},
    {u"Liberation Mono", kRegular, 8},   {u"Liberation Sans", kRegular, 8},
    {u"Liberation Sans", kBold, 9},
};

double PlotY(double value) {
    return kPlotBottom - value * (kPlotBottom - kPlotTop) / kPlotMax;
}
double BarMiddle(int month) {
    return kBarLeft + month * kBarStep + kBarWidth / 2;
}

// A brush of an RGB colour in the target's format: BGR pixels (blue in the
// low byte) on 24-bit surfaces, black or white on a 1-bit one.
BRUSHOBJ* ColourBrush(SURFOBJ* so, ULONG rgb) {
    const ULONG r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    const ULONG logical = r | (g << 8) | (b << 16);
    ULONG color = rgb;
    if (so->iBitmapFormat == BMF_1BPP) {
        color = r * 30 + g * 59 + b * 11 >= 128 * 100 ? 1 : 0;
    }
    return platform::GdiCreateSolidBrush(color, logical);
}

// The page's realised fonts, made at the target's resolution.
class Fonts {
  public:
    Fonts() = default;
    ~Fonts() { Drop(); }
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The fonts at dpi; false when a face is missing.
    bool At(LONG dpi) {
        if (dpi == dpi_) {
            return complete_;
        }
        Drop();
        dpi_ = dpi;
        complete_ = true;
        for (int i = 0; i < kFontCount; ++i) {
            LOGFONTW lf{};
            lf.lfHeight = -std::lround(kFonts[i].points * dpi / kInchPoints);
            lf.lfWeight = kFonts[i].weight;
            std::memcpy(lf.lfFaceName, kFonts[i].face,
                        (std::char_traits<char16_t>::length(kFonts[i].face) + 1) * 2);
            fonts_[i] = platform::GdiCreateFont(lf);
            complete_ = complete_ && fonts_[i] != nullptr;
        }
        return complete_;
    }
    FONTOBJ* operator[](FontId id) const { return fonts_[id]; }

  private:
    void Drop() {
        for (FONTOBJ*& font : fonts_) {
            if (font != nullptr) {
                platform::GdiDeleteFont(font);
                font = nullptr;
            }
        }
        dpi_ = 0;
    }
    std::array<FONTOBJ*, kFontCount> fonts_{};
    LONG dpi_ = 0;
    bool complete_ = false;
};

// A canvas that places points: page points become surface pixels.
class Page {
  public:
    Page(const DrawFunctions& draw, const PageTarget& target, const Fonts& fonts)
        : c(draw, target), fonts(fonts) {}

    LONG Dots(double points) const { return std::lround(points * c.dpi / kInchPoints); }
    POINTFIX Fix(double x, double y) const { return c.Px(Dots(x), Dots(y)); }
    RECTL Rect(double left, double top, double right, double bottom) const {
        return c.Moved(RECTL{Dots(left), Dots(top), Dots(right), Dots(bottom)});
    }

    // A line of text with its baseline starting at (x, y).
    BOOL Text(FontId font, double x, double y, std::u16string_view text) const {
        const POINTL at{Dots(x) - c.origin.x, Dots(y) - c.origin.y};
        return DrawString(c, fonts[font], at, text);
    }
    // Lines of text, a leading apart.
    template <size_t N>
    BOOL Lines(FontId font, double x, double y, double leading,
               const char16_t* const (&lines)[N]) const {
        BOOL ok = TRUE;
        for (size_t i = 0; i < N; ++i) {
            ok = Text(font, x, y + leading * static_cast<double>(i), lines[i]) && ok;
        }
        return ok;
    }
    // A straight line or polyline with a solid pen of width points.
    BOOL Line(const std::vector<POINTFIX>& points, double width, BRUSHOBJ* brush) const {
        LINEATTRS pen{};
        pen.fl = LA_GEOMETRIC;
        pen.iJoin = JOIN_MITER;
        pen.iEndCap = ENDCAP_BUTT;
        pen.elWidth.e = static_cast<FLOATL>(std::max(1.0, width * c.dpi / kInchPoints));
        pen.eMiterLimit = 10.0f;
        PATHOBJ* path = EngCreatePath();
        PATHOBJ_bMoveTo(path, points[0]);
        PATHOBJ_bPolyLineTo(path, const_cast<POINTFIX*>(points.data()) + 1,
                            static_cast<ULONG>(points.size() - 1));
        XFORMOBJ* identity = platform::GdiCreateXform(XFORML{1, 0, 0, 1, 0, 0});
        SetLastError(ERROR_SUCCESS);
        const BOOL ok =
            c.draw.strokePath(c.so, path, c.clip, identity, brush, nullptr, &pen, kCopyPenMix);
        platform::GdiDeleteXform(identity);
        EngDeletePath(path);
        return ok;
    }
    // A cosmetic (one pixel) dashed line in the device's style steps.
    BOOL Dotted(POINTFIX from, POINTFIX to, BRUSHOBJ* brush) const {
        FLOAT_LONG steps[2];
        steps[0].l = 6;
        steps[1].l = 4;
        LINEATTRS pen{};
        pen.fl = LA_STYLED;
        pen.elWidth.l = 1;
        pen.cstyle = 2;
        pen.pstyle = steps;
        PATHOBJ* path = EngCreatePath();
        PATHOBJ_bMoveTo(path, from);
        PATHOBJ_bPolyLineTo(path, &to, 1);
        SetLastError(ERROR_SUCCESS);
        const BOOL ok =
            c.draw.strokePath(c.so, path, c.clip, nullptr, brush, nullptr, &pen, kCopyPenMix);
        EngDeletePath(path);
        return ok;
    }
    // A filled rectangle as a path (as Rectangle with no pen draws it).
    BOOL Box(double left, double top, double right, double bottom, BRUSHOBJ* brush) const {
        const POINTFIX corners[3] = {Fix(right, top), Fix(right, bottom), Fix(left, bottom)};
        return Fill(c, Fix(left, top), corners, 3, false, brush, FP_ALTERNATEMODE);
    }
    // A rectangle painted with a brush (as PatBlt paints it).
    BOOL Shade(double left, double top, double right, double bottom, BRUSHOBJ* brush) const {
        RECTL r = Rect(left, top, right, bottom);
        return c.draw.bitBlt(c.so, nullptr, nullptr, c.clip, nullptr, &r, nullptr, nullptr, brush,
                             nullptr, kPatCopy);
    }

    Canvas c;
    const Fonts& fonts;
};

BOOL DrawTable(const Page& p, BRUSHOBJ* shade) {
    const int rows = static_cast<int>(std::size(kTable));
    const double bottom = kTableTop + kRowHeight * rows;
    BOOL ok = p.Shade(kColumnLefts[0], kTableTop, kColumnLefts[5], kTableTop + kRowHeight, shade);
    for (int row = 0; row < rows; ++row) {
        const double baseline = kTableTop + kRowHeight * row + 11;
        for (int column = 0; column < 5; ++column) {
            ok = p.Text(row == 0 || row == rows - 1 ? kTableHead : kSans, kColumnLefts[column] + 5,
                        baseline, kTable[row][column]) &&
                 ok;
        }
    }
    // The rules: one under every row and above the first, one at every
    // column's edge.
    for (int row = 0; row <= rows; ++row) {
        const double y = kTableTop + kRowHeight * row;
        ok = p.Line({p.Fix(kColumnLefts[0], y), p.Fix(kColumnLefts[5], y)}, row == 1 ? 1.0 : 0.5,
                    p.c.black) &&
             ok;
    }
    for (double x : kColumnLefts) {
        ok = p.Line({p.Fix(x, kTableTop), p.Fix(x, bottom)}, 0.5, p.c.black) && ok;
    }
    return ok;
}

BOOL DrawChart(const Page& p) {
    BRUSHOBJ* blue = ColourBrush(p.c.so, kBarBlue);
    BRUSHOBJ* orange = ColourBrush(p.c.so, kCurveOrange);
    BRUSHOBJ* red = ColourBrush(p.c.so, kTargetRed);
    BRUSHOBJ* grey = ColourBrush(p.c.so, kGridGrey);
    BOOL ok = TRUE;
    // Dashed grid lines and their values.
    for (int k = 1; k <= 4; ++k) {
        const double y = PlotY(kPlotMax * k / 4);
        ok = p.Dotted(p.Fix(kPlotLeft, y), p.Fix(kPlotRight, y), grey) && ok;
        ok = p.Text(kSmall, 58, y + 3, Ascii(std::to_string(40 * k))) && ok;
    }
    // The image-print pages: a curve through the months' values (each
    // stretch a Bezier curve with Catmull-Rom control points), closed along
    // the axis and filled.
    std::vector<POINTFIX> curve;
    auto at = [&](int i) {
        i = std::clamp(i, 0, kMonths - 1);
        return std::pair<double, double>{BarMiddle(i), PlotY(kImagePages[i])};
    };
    for (int i = 0; i + 1 < kMonths; ++i) {
        const auto [x0, y0] = at(i - 1);
        const auto [x1, y1] = at(i);
        const auto [x2, y2] = at(i + 1);
        const auto [x3, y3] = at(i + 2);
        curve.push_back(p.Fix(x1 + (x2 - x0) / 6, y1 + (y2 - y0) / 6));
        curve.push_back(p.Fix(x2 - (x3 - x1) / 6, y2 - (y3 - y1) / 6));
        curve.push_back(p.Fix(x2, y2));
    }
    {
        PATHOBJ* path = EngCreatePath();
        const auto [x0, y0] = at(0);
        const auto [xn, yn] = at(kMonths - 1);
        POINTFIX start = p.Fix(x0, kPlotBottom);
        POINTFIX first = p.Fix(x0, y0);
        POINTFIX close[2] = {p.Fix(xn, kPlotBottom), start};
        PATHOBJ_bMoveTo(path, start);
        PATHOBJ_bPolyLineTo(path, &first, 1);
        PATHOBJ_bPolyBezierTo(path, curve.data(), static_cast<ULONG>(curve.size()));
        PATHOBJ_bPolyLineTo(path, close, 2);
        PATHOBJ_bCloseFigure(path);
        SetLastError(ERROR_SUCCESS);
        ok = p.c.draw.fillPath(p.c.so, path, p.c.clip, orange, nullptr, kCopyPenMix,
                               FP_ALTERNATEMODE) &&
             ok;
        EngDeletePath(path);
        (void)yn;
    }
    // The bars, drawn over the curve, and the months under them.
    for (int i = 0; i < kMonths; ++i) {
        const double left = kBarLeft + i * kBarStep;
        ok = p.Box(left, PlotY(kPages[i]), left + kBarWidth, kPlotBottom, blue) && ok;
        ok = p.Text(kSmall, left + 2.5, kPlotBottom + 11, kMonthLetters[i]) && ok;
    }
    // The target: a line a point and a half wide.
    std::vector<POINTFIX> target;
    for (int i = 0; i < kMonths; ++i) {
        target.push_back(p.Fix(BarMiddle(i), PlotY(kTarget[i])));
    }
    ok = p.Line(target, 1.5, red) && ok;
    // The axes.
    ok = p.Line({p.Fix(kPlotLeft, kPlotTop), p.Fix(kPlotLeft, kPlotBottom),
                 p.Fix(kPlotRight, kPlotBottom)},
                0.75, p.c.black) &&
         ok;
    // The legend.
    ok = p.Box(84, 358, 90, 364, blue) && p.Text(kSmall, 94, 364, u"Pages, thousands") && ok;
    ok = p.Box(84, 368, 90, 374, orange) && p.Text(kSmall, 94, 374, u"Image print") && ok;
    ok = p.Line({p.Fix(82, 381), p.Fix(92, 381)}, 1.5, red) && p.Text(kSmall, 94, 384, u"Target") &&
         ok;
    for (BRUSHOBJ* brush : {blue, orange, red, grey}) {
        platform::GdiDeleteBrush(brush);
    }
    return ok;
}

class DenseDocument : public PrintDocument {
  public:
    DenseDocument() : photo_(MakeDensePhoto()) {
        photoSurface_ = photo_ != nullptr ? EngLockSurface(photo_) : nullptr;
    }
    ~DenseDocument() override {
        if (photoSurface_ != nullptr) {
            EngUnlockSurface(photoSurface_);
        }
        EngDeleteSurface(photo_);
    }
    DenseDocument(const DenseDocument&) = delete;
    DenseDocument& operator=(const DenseDocument&) = delete;

    const char* Title() const override { return "ZELP report document"; }

    PageDrawing DrawPage(const DrawFunctions& draw, const PageTarget& target, int n,
                         int pages) override {
        PageDrawing page;
        if (!fonts_.At(target.dpi)) {
            Make(page, "fonts", [] {
                SetLastError(ERROR_FILE_NOT_FOUND);
                return FALSE;
            });
            return page;
        }
        const Page p(draw, target, fonts_);
        const std::u16string number =
            Ascii("Page " + std::to_string(n) + " of " + std::to_string(pages));
        Make(page, "title", [&] {
            return p.Text(kTitle, 54, 34, u"Print service report, second quarter") &&
                   p.Text(kSans, 470, 34, number) &&
                   p.Line({p.Fix(54, 40), p.Fix(541, 40)}, 1.0, p.c.black);
        });
        Make(page, "headings", [&] {
            return p.Text(kHeading, 54, 56, u"1. Summary") &&
                   p.Text(kHeading, 54, 230, u"2. Pages by quarter") &&
                   p.Text(kHeading, 54, 342, u"3. Monthly volume") &&
                   p.Text(kHeading, 54, 532, u"4. Outlook");
        });
        Make(page, "body text", [&] {
            return p.Lines(kSerif, DenseLayout::kBodyLeft, DenseLayout::kBodyBaseline, 11,
                           kSummary) &&
                   p.Lines(kSerif, 54, 546, 11, kOutlook);
        });
        Make(page, "table", [&] {
            BRUSHOBJ* shade = ColourBrush(target.so, kShade);
            const BOOL ok = DrawTable(p, shade);
            platform::GdiDeleteBrush(shade);
            return ok;
        });
        Make(page, "chart", [&] { return DrawChart(p); });
        Make(page, "photo", [&] {
            RECTL to = p.Rect(DenseLayout::kPhotoLeft, DenseLayout::kPhotoTop,
                              DenseLayout::kPhotoLeft + DenseLayout::kPhotoWidth,
                              DenseLayout::kPhotoTop + DenseLayout::kPhotoHeight);
            RECTL from{0, 0, kDensePhotoWidth, kDensePhotoHeight};
            SetLastError(ERROR_SUCCESS);
            return photoSurface_ != nullptr &&
                   draw.stretchBlt(target.so, photoSurface_, nullptr, p.c.clip, nullptr, nullptr,
                                   nullptr, &to, &from, nullptr, kColorOnColor) &&
                   p.Text(kSmall, DenseLayout::kPhotoLeft, 516,
                          u"The new print room on the ground floor, on the morning it opened.");
        });
        Make(page, "notes", [&] { return p.Lines(kSans, 54, 628, 10.5, kNotes); });
        Make(page, "log lines", [&] { return p.Lines(kMono, 54, 704, 9, kLog); });
        Make(page, "footer", [&] {
            return p.Text(kSmall, 54, 762, u"Office services - internal") &&
                   p.Text(kSmall, 470, 762, number);
        });
        return page;
    }

  private:
    HSURF photo_;
    SURFOBJ* photoSurface_ = nullptr;
    Fonts fonts_;
};

int Clamp(double v) {
    return std::clamp(static_cast<int>(v), 0, 255);
}

} // namespace

HSURF MakeDensePhoto() {
    HBITMAP bitmap = EngCreateBitmap(SIZEL{kDensePhotoWidth, kDensePhotoHeight}, 0, BMF_24BPP,
                                     BMF_TOPDOWN, nullptr);
    SURFOBJ* so = bitmap != nullptr ? EngLockSurface(reinterpret_cast<HSURF>(bitmap)) : nullptr;
    if (so == nullptr) {
        return reinterpret_cast<HSURF>(bitmap);
    }
    for (LONG y = 0; y < kDensePhotoHeight; ++y) {
        BYTE* row = static_cast<BYTE*>(so->pvScan0) + y * so->lDelta;
        for (LONG x = 0; x < kDensePhotoWidth; ++x) {
            const DensePixel px = DensePhotoPixel(x, y);
            row[x * 3] = px.b;
            row[x * 3 + 1] = px.g;
            row[x * 3 + 2] = px.r;
        }
    }
    EngUnlockSurface(so);
    return reinterpret_cast<HSURF>(bitmap);
}

DensePixel DensePhotoPixel(LONG x, LONG y) {
    // Sky over hills, a sun with its glow, a building with a grid of
    // windows, a striped field; grain over everything.
    const double hill = 250 + 28 * std::sin(x / 53.0) + 11 * std::sin(x / 17.0 + 1.3);
    const int grain = static_cast<int>((x * 7919 + y * 104729 + x * y * 31) % 61) - 30;
    double r = 0, g = 0, b = 0;
    if (x >= 120 && x < 260 && y >= 190 && y < hill + 10) {
        const bool window = (x - 130) % 30 < 16 && (y - 205) % 28 < 14 && x < 250;
        r = window ? 60 : 200;
        g = window ? 70 : 190;
        b = window ? 90 : 170;
        r += grain / 3.0;
        g += grain / 3.0;
        b += grain / 3.0;
    } else if (y < hill) {
        r = 110 + y * 90 / 250;
        g = 160 + y * 60 / 250;
        b = 235 - y * 20 / 250;
        const double dx = x - 455, dy = y - 95;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < 40) {
            r = 255;
            g = 244;
            b = 200;
        } else if (d < 150) {
            r += (150 - d) * 0.5;
            g += (150 - d) * 0.4;
        }
        r += grain / 4.0;
        g += grain / 4.0;
        b += grain / 4.0;
    } else {
        const double depth = y - hill;
        const bool stripe = (x + y * 2) / 7 % 2 != 0;
        r = 70 + depth * 0.4 + grain;
        g = 120 + (stripe ? 25 : 0) + grain;
        b = 40 + grain / 2.0;
    }
    return DensePixel{static_cast<BYTE>(Clamp(r)), static_cast<BYTE>(Clamp(g)),
                      static_cast<BYTE>(Clamp(b))};
}

std::unique_ptr<PrintDocument> MakeDenseDocument() {
    return std::make_unique<DenseDocument>();
}

} // namespace zelp::host
