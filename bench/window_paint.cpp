// What drawing a property sheet costs: a sheet whose page holds 60 controls
// (texts, check boxes, radio buttons, edits, lists and buttons) repainted
// whole into its surface, with the glyph caches emptied before every
// drawing (cold) and kept (warm).  BM_SheetPaint_ColdOverWarm draws cold and
// warm in turn and reports the ratio of their times as cold_over_warm.
#include "platform/gdi/gdi_user.h"
#include "platform/user/propsheet.h"
#include "platform/user/window_picture.h"
#include "tests/support/dialog_template_builder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace zelp::platform;

using Template = zelp::test::TemplateBuilder;

// A page of 60 controls in three columns of 20 rows.
Template SixtyControlPage() {
    // The size in dialog units leaves room for the whole grid: the last column ends at 221 + 100 =
    // 321 and the last row at 233 + 11 = 244.
    Template t(WS_CHILD | DS_CONTROL, u"Layout", 330, 250);
    static const char16_t* kWords[] = {u"Paper size", u"Orientation", u"Copies",     u"Collate",
                                       u"Duplex",     u"Staple",      u"Resolution", u"Colour",
                                       u"Toner save", u"Watermark"};
    for (WORD i = 0; i < 60; ++i) {
        // The column is i / 20 and the row i % 20: control 45 stands in column 2, row 5, at x = 5
        // + 216 = 221 and y = 5 + 60 = 65.
        SHORT x = static_cast<SHORT>(5 + (i / 20) * 108), y = static_cast<SHORT>(5 + (i % 20) * 12);
        // Ten words and 26 letters first repeat together after 130 controls, so all 60 texts
        // differ; control 23 becomes "Collate X".
        std::u16string text =
            std::u16string(kWords[i % 10]) + u" " + std::u16string(1, u'A' + i % 26);
        // Six kinds in turn, ten of each. The numbers 0x80, 0x81, 0x82 and 0x85 are the dialog
        // template's class atoms for button, edit, static and combo box.
        switch (i % 6) {
        case 0:
            // Static texts are never addressed, so they share the id 0xFFFF; the other kinds get
            // 100 + i.
            t.Item(0x82, 0xFFFF, SS_LEFT, u"&" + text + u":", x, y, 100, 10);
            break;
        case 1:
            t.Item(0x80, static_cast<WORD>(100 + i), BS_AUTOCHECKBOX | WS_TABSTOP, text, x, y, 100,
                   10);
            break;
        case 2:
            t.Item(0x80, static_cast<WORD>(100 + i), BS_AUTORADIOBUTTON, text, x, y, 100, 10);
            break;
        case 3:
            t.Item(0x81, static_cast<WORD>(100 + i), WS_BORDER | WS_TABSTOP, text, x, y, 100, 11);
            break;
        case 4:
            // The height of 60 includes the dropped list. The text is empty because PageProc
            // supplies the entries.
            t.Item(0x85, static_cast<WORD>(100 + i), CBS_DROPDOWNLIST | WS_TABSTOP, u"", x, y, 100,
                   60);
            break;
        default:
            t.Item(0x80, static_cast<WORD>(100 + i), BS_PUSHBUTTON | WS_TABSTOP, text, x, y, 100,
                   11);
            break;
        }
    }
    return t;
}

INT_PTR PageProc(HWND page, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        // Walks the same indices as case 4 of the template, 4, 10 and so on to 58, which are the
        // ids 104 to 158. The two places must change together.
        for (WORD i = 4; i < 60; i += 6) {
            for (const char16_t* s : {u"Letter", u"A4"})
                SendDlgItemMessageW(page, 100 + i, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
            // Index 1 selects "A4", so that the closed list has a text to draw.
            SendDlgItemMessageW(page, 100 + i, CB_SETCURSEL, 1, 0);
        }
        return TRUE;
    }
    return FALSE;
}

// Shows the sheet and hands it to body while it is open.
void WithSheet(const std::function<void(HWND)>& body) {
    Template page = SixtyControlPage();
    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof psp;
    psp.dwFlags = PSP_DLGINDIRECT;
    // Points into the template's own storage, so page has to stay alive until the sheet has
    // closed.
    psp.pResource = page.Get();
    psp.pfnDlgProc = PageProc;
    HPROPSHEETPAGE handle = CreatePropertySheetPageW(&psp);
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_NOAPPLYNOW;
    h.pszCaption = u"Printer";
    h.nPages = 1;
    h.phpage = &handle;
    // Set before PropertySheetW, which is modal and returns only when the sheet is gone: body runs
    // from inside that call.
    SetWindowStallHook(body);
    PropertySheetW(&h);
    // The hook must not outlast this call, as the body refers to locals of the benchmark that
    // passed it.
    SetWindowStallHook({});
}

void Draw(HWND sheet, benchmark::State& state) {
    if (!RepaintWindow(sheet))
        state.SkipWithError("no sheet");
}

void BM_SheetPaint_Cold(benchmark::State& state) {
    WithSheet([&](HWND sheet) {
        for (auto _ : state) {
            // The flush is kept out of the reported time; only the drawing that has to refill the
            // caches counts.
            state.PauseTiming();
            GdiFlushGlyphCaches();
            state.ResumeTiming();
            Draw(sheet, state);
        }
    });
}

void BM_SheetPaint_Warm(benchmark::State& state) {
    WithSheet([&](HWND sheet) {
        Draw(sheet, state); // fills the caches
        for (auto _ : state)
            Draw(sheet, state);
    });
}

void BM_SheetPaint_ColdOverWarm(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double cold = 0, warm = 0;
    WithSheet([&](HWND sheet) {
        for (auto _ : state) {
            // Flushed before t0, so neither sum includes it. The first drawing fills the caches
            // and the second finds them filled.
            GdiFlushGlyphCaches();
            auto t0 = Clock::now();
            Draw(sheet, state);
            auto t1 = Clock::now();
            Draw(sheet, state);
            auto t2 = Clock::now();
            cold += std::chrono::duration<double>(t1 - t0).count();
            warm += std::chrono::duration<double>(t2 - t1).count();
        }
    });
    // Stays 0 when the body never ran; otherwise 6 ms cold against 2 ms warm gives 3.
    state.counters["cold_over_warm"] = warm > 0 ? cold / warm : 0;
    state.counters["glyphs"] = static_cast<double>(GdiCachedGlyphCount());
}

BENCHMARK(BM_SheetPaint_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetPaint_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetPaint_ColdOverWarm)->Unit(benchmark::kMillisecond);

} // namespace
