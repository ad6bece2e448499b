// What the page engine costs beside opening a context from the context
// cache: a full refresh of the busiest page after one change, and one
// control change judged by its alerts, its transactions run and the page
// refreshed.  The ratios to the cached open are the figures to watch.  And
// drawing the preset list of 16 presets (each entry loads its preset, runs
// its transactions, paints its picture and rolls back) against a full
// refresh of its page.
#include "bench/bench_printer.h"
#include "build_paths.h"
#include "context/context_cache.h"
#include "context/context_open.h"
#include "platform/kernel/module.h"
#include "platform/resources/module_resource.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_change.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_control_kind_handlers.h"
#include "ui/ui_control_kinds.h"
#include "ui/ui_page_proc.h"
#include "ui/ui_page_refresh.h"
#include "uicommon/ui_control_binding.h"
#include "uicommon/ui_strings.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <span>

namespace {

constexpr WORD kBusiestPage = 1024; // 68 controls
constexpr WORD kPresetPage = 1001;
constexpr WORD kCopiesEdit = 2029;
constexpr WORD kPresetList = 2001;
constexpr SettingItem kItemCopies = SettingItem::dmCopies;
constexpr SettingItem kItemOrientation = SettingItem::dmOrientation;
constexpr WORD kMarginEdit = 2396; // a length edit of the busiest page

// Puts the resource DLL into the machine's own Windows\Temp folder, where OpenPage loads it by its
// Windows path. MapPath turns that path into the host folder, which may not exist yet and is
// therefore created first.
struct BenchMachine : BenchPrinterMachine {
    BenchMachine() {
        std::string dir;
        zelp::platform::MapPath(u"C:\\Windows\\Temp", dir);
        std::filesystem::create_directories(dir);
        std::error_code ec;
        // With the error code argument a failed copy does not throw. If no DLL is there
        // afterwards, LoadLibraryW returns null and the benchmarks report that the page did not
        // open.
        std::filesystem::copy_file(ZELP_BINARY_DIR "/lib/ZL186RUS.DLL", dir + "/ZL186RUS.DLL",
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    ~BenchMachine() { StgFlushContextCaches(TRUE); }
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

// A context of the printer with a page open under the page procedure.
struct OpenPage {
    // These stay null until their step has succeeded, so the destructor can undo a constructor
    // that returned early.
    SettingContext* ctx = nullptr;
    PageRecord* page = nullptr;
    HWND window = nullptr;
    HWND frame = nullptr;

    // Failure is not thrown: the constructor returns early and page stays null, so callers have to
    // ask ready() before they use the page.
    explicit OpenPage(WORD pageId) {
        HANDLE printer = Machine().printer;
        // Emptying the cache first means the context is opened anew and not taken over with the
        // settings an earlier benchmark changed.
        StgFlushContextCaches(TRUE);
        ctx = StgOpenContextLoadMode(printer, printer, nullptr, 1, kKindGeneral);
        if (ctx == nullptr)
            return;
        // Whatever resource DLLs the context holds are released before the handle is overwritten
        // with the one loaded here.
        UiFreeResourceDlls(ctx);
        ctx->resourceDll = LoadLibraryW(u"C:\\Windows\\Temp\\ZL186RUS.DLL");
        if (ctx->resourceDll == nullptr)
            return;
        UiBindControls(ctx, nullptr);
        ctx->pageId = pageId;
        // Sheet pages are child windows: they open in a frame.
        frame = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 500, nullptr,
                                nullptr, nullptr, nullptr);
        // The context travels as the creation parameter, which the page procedure receives with
        // WM_INITDIALOG.
        window = CreateDialogParamW(ctx->resourceDll, MAKEINTRESOURCEW(pageId), frame,
                                    UiPageDialogProc, reinterpret_cast<LPARAM>(ctx));
        MSG msg{};
        // Handles the messages that opening the page has queued, so that they do not fall into the
        // timed loop. The limit of 500 ends the loop even if handling a message keeps posting new
        // ones.
        for (int i = 0; i < 500 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
            DispatchMessageW(&msg);
        page = StgFindPage(std::span<PageRecord>(ctx->pages.first, ctx->pages.count), pageId);
    }
    // The order matters. The windows go first, because destroying them sends messages to the page
    // procedure, which was given the context; the context is freed after that.
    ~OpenPage() {
        if (window != nullptr)
            DestroyWindow(window);
        if (frame != nullptr)
            DestroyWindow(frame);
        // The page and control records still hold the handles of the windows just destroyed, so
        // they are cleared before the context is taken apart.
        if (page != nullptr) {
            page->hwnd = nullptr;
            for (SHORT c = 0; c < page->controlCount; ++c)
                page->controls[c].hwnd = nullptr;
        }
        if (ctx != nullptr) {
            UiFreeResourceDlls(ctx);
            StgFreeContext(ctx, kCloseFreeNow);
        }
        StgFlushContextCaches(TRUE);
    }
    // A page record alone is not enough: its window handle must also have been set while the
    // dialog was created.
    bool ready() const { return page != nullptr && page->hwnd != nullptr; }
};

// The baseline that the other figures in this group are compared with.
void BM_OpenCached(benchmark::State& state) {
    BenchCachedContextOpen(state, Machine().printer);
}

void BM_FullRefreshOfTheBusiestPage(benchmark::State& state) {
    OpenPage open(kBusiestPage);
    if (!open.ready()) {
        state.SkipWithError("the page did not open");
        return;
    }
    LONG_PTR orientation = 1;
    for (auto _ : state) {
        // Alternates between 2 and 1 (3 - 1 = 2, then 3 - 2 = 1), so that every refresh follows a
        // real change of the setting.
        orientation = 3 - orientation;
        StgSetItem(open.ctx, kItemOrientation, orientation);
        UiRefreshPage(open.ctx, open.page, 1);
    }
}

void BM_ControlChangeWithRulesAndRefresh(benchmark::State& state) {
    OpenPage open(kPresetPage);
    // The lookup is made only on an open page; otherwise the context or the page could be null.
    // Both failures end in the same null test below.
    ControlRecord* copies = open.ready()
                                ? StgFindControl(std::span<const PageRecord>(open.ctx->pages.first,
                                                                             open.ctx->pages.count),
                                                 open.page, kCopiesEdit)
                                : nullptr;
    if (copies == nullptr) {
        state.SkipWithError(open.ready() ? "no copies edit" : "the page did not open");
        return;
    }
    // Without a rule node the loop would still run, but it would time a change that has no rules
    // to judge.
    if (copies->ruleNode == nullptr) {
        state.SkipWithError("the copies edit has no rules");
        return;
    }
    LONG_PTR value = 1;
    for (auto _ : state) {
        // The value flips between 1 and 2, starting with 2, so no pass applies the value that the
        // pass before it applied.
        value = value == 1 ? 2 : 1;
        benchmark::DoNotOptimize(UiApplyControlValue(open.ctx, open.page, copies, value));
        UiRefreshPage(open.ctx, open.page, 0);
    }
    benchmark::DoNotOptimize(StgGetItem(open.ctx, kItemCopies));
}

// Nothing is changed between the refreshes, so this is the plain cost of the page on which the
// preset list stands, for comparison with drawing the list.
void BM_FullRefreshOfThePresetPage(benchmark::State& state) {
    OpenPage open(kPresetPage);
    if (!open.ready()) {
        state.SkipWithError("the page did not open");
        return;
    }
    for (auto _ : state)
        UiRefreshPage(open.ctx, open.page, 1);
}

// All 16 entries of the preset list drawn once.
void BM_DrawPresetListOf16(benchmark::State& state) {
    OpenPage open(kPresetPage);
    ControlRecord* list = open.ready()
                              ? StgFindControl(std::span<const PageRecord>(open.ctx->pages.first,
                                                                           open.ctx->pages.count),
                                               open.page, kPresetList)
                              : nullptr;
    if (list == nullptr || list->hwnd == nullptr) {
        state.SkipWithError("no preset list");
        return;
    }
    // The list's own entries are removed, so that it holds just the 16 added below, at indexes 0
    // to 15.
    SendMessageW(list->hwnd, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < 16; ++i) {
        // The names run from PresetLista to PresetListp, as i = 15 gives the letter p.
        const std::u16string key = u"PresetList" + std::u16string(1, u'a' + i);
        const LRESULT at =
            SendMessageW(list->hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(key.c_str()));
        // The data is stored at the index the list returned, because a sorted list box may insert
        // a string elsewhere than at the end. The values are 119 to 134, the same range the draw
        // loop passes in itemData.
        SendMessageW(list->hwnd, LB_SETITEMDATA, static_cast<WPARAM>(at), 119 + i);
    }
    HDC dc = GetDC(list->hwnd);
    for (auto _ : state) {
        // One pass draws all 16 entries, so the cost of a single entry is a sixteenth of the
        // reported time.
        for (UINT i = 0; i < 16; ++i) {
            DRAWITEMSTRUCT item{};
            item.CtlID = kPresetList;
            item.itemID = i;
            item.itemAction = ODA_DRAWENTIRE;
            item.hwndItem = list->hwnd;
            item.hDC = dc;
            // All entries are painted into the same 96 by 96 rectangle, so neither scrolling nor
            // the size of the list affects the figure.
            item.rcItem = {0, 0, 96, 96};
            item.itemData = 119 + i;
            // The handler is called directly with a hand-made draw request, so the time contains
            // no message delivery and no work of the list box itself.
            benchmark::DoNotOptimize(UiPresetListMessage(open.ctx, open.page, list, WM_DRAWITEM,
                                                         kPresetList,
                                                         reinterpret_cast<LPARAM>(&item)));
        }
    }
    ReleaseDC(list->hwnd, dc);
}

// One keystroke in a length edit of the busiest page: the edit's change
// handling writes the typed length, and the page refresh it causes runs.
void BM_LengthEditKeystrokeWithRefresh(benchmark::State& state) {
    // Static, so that the pointer given to the registration stays valid after this function
    // returns.
    static const ControlKindRecord numeric{63,
                                           nullptr,
                                           UiFillNumericEdit,
                                           UiRefreshNumericEdit,
                                           UiNumericEditCommand,
                                           UiNumericEditMessage,
                                           nullptr};
    // Registered ahead of OpenPage, whose constructor binds the controls and creates the dialog.
    // Both ways out of this function unregister it again, so that later benchmarks do not run with
    // it.
    UiRegisterControlKind(&numeric);
    OpenPage open(kBusiestPage);
    ControlRecord* edit = open.ready()
                              ? StgFindControl(std::span<const PageRecord>(open.ctx->pages.first,
                                                                           open.ctx->pages.count),
                                               open.page, kMarginEdit)
                              : nullptr;
    if (edit == nullptr || edit->hwnd == nullptr || edit->item == nullptr) {
        UiUnregisterControlKinds();
        state.SkipWithError(open.ready() ? "no margin edit" : "the page did not open");
        return;
    }
    edit->flags |= 0x80000000u;
    bool other = false;
    for (auto _ : state) {
        other = !other;
        // The text alternates between 12.3 and 12.4, so each pass types a length that differs from
        // the one before.
        SetWindowTextW(edit->hwnd, other ? u"12.3" : u"12.4");
        // The notification is passed by hand, with EN_CHANGE in the high word as WM_COMMAND
        // carries it. The refresh runs only if the handler returns nonzero, as it depends on the
        // change having had an effect.
        if (UiNumericEditCommand(open.ctx, open.page, edit, MAKEWPARAM(0, EN_CHANGE),
                                 reinterpret_cast<LPARAM>(edit->hwnd)) != 0)
            UiRefreshPage(open.ctx, open.page, 0);
    }
    benchmark::DoNotOptimize(StgReadOption(open.ctx, edit->item));
    UiUnregisterControlKinds();
}

BENCHMARK(BM_OpenCached);
BENCHMARK(BM_FullRefreshOfThePresetPage);
BENCHMARK(BM_DrawPresetListOf16);
BENCHMARK(BM_FullRefreshOfTheBusiestPage);
BENCHMARK(BM_ControlChangeWithRulesAndRefresh);
BENCHMARK(BM_LengthEditKeystrokeWithRefresh);

} // namespace
