// The fonts of zelphost print's test document as the drawing functions get
// them: every band of a page and every later page draws with the fonts the
// first band realised (the same FONTOBJ and iUniq), so that nothing is
// realised again for an unchanged font.
#include "host/print_document.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/gdi/gdi_host.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <vector>

namespace print_document_fonts_test {

namespace {

struct Seen {
    FONTOBJ* font;
    ULONG uniq;
};
std::vector<Seen> gSeen;

BOOL RecordText(SURFOBJ* so, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix) {
    gSeen.push_back({font, font->iUniq});
    return EngTextOut(so, str, font, clip, extra, opaque, fore, back, origin, mix);
}

class PrintDocumentFontsTest : public zelp::test::MachineTest {};

TEST_F(PrintDocumentFontsTest, BandsAndPagesDrawWithTheFontsRealisedOnce) {
    constexpr LONG kWidth = 4960, kHeight = 7016, kBandHeight = 512;
    HBITMAP band = EngCreateBitmap({kWidth, kBandHeight}, 0, BMF_8BPP, BMF_TOPDOWN, nullptr);
    ASSERT_NE(band, nullptr);
    SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(band));
    HSURF image = zelp::host::MakeTestImage();
    SURFOBJ* picture = EngLockSurface(image);
    zelp::host::DrawFunctions draw = zelp::host::EngineDrawFunctions();
    draw.textOut = RecordText;
    // Each call of a page's text, band by band, page by page.
    std::vector<std::vector<Seen>> runs;
    for (int page = 1; page <= 2; ++page) {
        for (LONG top : {0, kBandHeight, 5 * kBandHeight}) {
            gSeen.clear();
            const zelp::host::PageTarget target{so, POINTL{0, top}, kWidth, kHeight, 600};
            EXPECT_TRUE(zelp::host::DrawTestPage(draw, target, page, 2, picture).refused.empty());
            runs.push_back(gSeen);
        }
    }
    ASSERT_GE(runs[0].size(), 4u);
    for (size_t run = 1; run < runs.size(); ++run) {
        ASSERT_EQ(runs[run].size(), runs[0].size()) << run;
        for (size_t i = 0; i < runs[0].size(); ++i) {
            EXPECT_EQ(runs[run][i].font, runs[0][i].font) << run << " " << i;
            EXPECT_EQ(runs[run][i].uniq, runs[0][i].uniq) << run << " " << i;
        }
    }
    // Different fonts of one page stay different realisations.
    EXPECT_NE(runs[0][0].uniq, runs[0][1].uniq);
    EngUnlockSurface(picture);
    EngDeleteSurface(image);
    EngUnlockSurface(so);
    EngDeleteSurface(reinterpret_cast<HSURF>(band));
}

} // namespace

} // namespace print_document_fonts_test
