// The document and device property sheets as the common property-sheet host
// drives them: pages offered per sheet, the header, and how each sheet ends.
#include "build_paths.h"
#include "context/context_open.h"
#include "description/option_lists.h"
#include "platform/kernel/module.h"
#include "platform/user/propsheet_host.h"
#include "platform/user/window.h"
#include "platform/user/window_picture.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "tests/ui/ui_entry_fixture.h"
#include "ui/ui_property_pages.h"

#include <algorithm>
#include <set>

namespace zelp::ui_test {
namespace ui_sheets_test {
namespace {

constexpr SettingItem kItemNoPermission = SettingItem::ZPD_zdmNoPermission;
constexpr SettingItem kItemNetworkKey = SettingItem::wdmAuthenticationNetworkKey;
constexpr SettingItem kItemAuthMode = SettingItem::zdmPrnFuncAuthenticationMode;
constexpr SettingItem kItemSecureMode = SettingItem::zdmPrnFuncAuthenticationSecureMode;

// The host's side of a sheet: the pages it was given and the results set.
struct FakeHost {
    std::vector<HPROPSHEETPAGE> pages;
    std::vector<LPARAM> results;
    static LONG_PTR Call(HANDLE handle, UINT function, LPARAM first, LPARAM second) {
        auto* host = static_cast<FakeHost*>(handle);
        if (function == CPSFUNC_ADD_HPROPSHEETPAGE) {
            if (first == 0)
                return 0;
            host->pages.push_back(reinterpret_cast<HPROPSHEETPAGE>(first));
            return static_cast<LONG_PTR>(host->pages.size());
        }
        if (function == CPSFUNC_SET_RESULT) {
            host->results.push_back(second);
            return 1;
        }
        return 0;
    }
    ~FakeHost() {
        for (HPROPSHEETPAGE p : pages)
            DestroyPropertySheetPage(p);
    }
};

class SheetTest : public EntryTest {
  protected:
    PROPSHEETUI_INFO Info(LPARAM header) {
        PROPSHEETUI_INFO info{};
        info.cbSize = sizeof info;
        info.Version = PROPSHEETUI_INFO_VERSION;
        info.Flags = PSUIINFO_UNICODE;
        info.hComPropSheet = &host;
        info.pfnComPropSheet = FakeHost::Call;
        info.lParamInit = header;
        return info;
    }
    LONG Doc(PROPSHEETUI_INFO& info, WORD reason, LPARAM lParam = 0) {
        info.Reason = reason;
        return UiDocumentPropertySheets(&info, lParam);
    }
    LONG Dev(PROPSHEETUI_INFO& info, WORD reason, LPARAM lParam = 0) {
        info.Reason = reason;
        return UiDevicePropertySheets(&info, lParam);
    }
    static SettingContext* Ctx(const PROPSHEETUI_INFO& info) {
        return reinterpret_cast<SettingContext*>(info.UserData);
    }
    DOCUMENTPROPERTYHEADER DocHeader(DWORD mode, DEVMODEW* out, DEVMODEW* in = nullptr) {
        DOCUMENTPROPERTYHEADER h{};
        h.cbSize = sizeof h;
        h.hPrinter = printer;
        h.pszPrinterName = name.data();
        h.pdmIn = in;
        h.pdmOut = out;
        h.fMode = mode;
        return h;
    }
    void SetBidi(bool deviceAnswered, bool optionsTaken) {
        const DWORD one = 1, zero = 0;
        if (deviceAnswered)
            SetData(u"BidiFlag", &one, 4, 3);
        SetData(u"BidiExFlag", optionsTaken ? &one : &zero, 4, 3);
    }
    DWORD ReadData(const char16_t* value) {
        std::u16string v = value;
        DWORD type = 0, data = 0, needed = 0;
        if (GetPrinterDataW(printer, v.data(), &type, reinterpret_cast<LPBYTE>(&data), 4,
                            &needed) != ERROR_SUCCESS)
            return 0xFFFFFFFF;
        return data;
    }

    FakeHost host;
    std::u16string name = kPrinter;
};

std::set<WORD> OfferedIds(SettingContext* ctx, WORD mask) {
    std::set<WORD> ids;
    for (WORD i = 0; i < ctx->pages.count; ++i)
        if (UiIsSheetPage(ctx, ctx->pages.first[i], mask))
            ids.insert(ctx->pages.first[i].pageId);
    return ids;
}

TEST_F(SheetTest, EachSheetOffersOnlyItsOwnPages) {
    std::vector<BYTE> out(StgDevmodeSize);
    DOCUMENTPROPERTYHEADER h = DocHeader(DM_PROMPT | DM_OUT_BUFFER, Dm(out));
    PROPSHEETUI_INFO info = Info(reinterpret_cast<LPARAM>(&h));
    ASSERT_EQ(Doc(info, PROPSHEETUI_REASON_INIT), 1);
    SettingContext* ctx = Ctx(info);
    ASSERT_NE(ctx, nullptr);
    const std::set<WORD> document = OfferedIds(ctx, kUiSheetDocument);
    const std::set<WORD> device = OfferedIds(ctx, kUiSheetDevice);
    EXPECT_EQ(host.pages.size(), document.size());
    EXPECT_FALSE(document.empty());
    EXPECT_EQ(device.count(4019), 1u);
    for (WORD i = 0; i < ctx->pages.count; ++i) {
        const PageRecord& page = ctx->pages.first[i];
        if ((page.flags & kUiSheetDocument) == 0) {
            EXPECT_EQ(document.count(page.pageId), 0u) << page.pageId;
        }
        if ((page.flags & kUiSheetDevice) == 0) {
            EXPECT_EQ(device.count(page.pageId), 0u) << page.pageId;
        }
        // A page the rules hide is left out of the sheet that would hold it.
        if (StgIsItemConstrained(ctx, SymbolOf(page)) != 0) {
            EXPECT_EQ(document.count(page.pageId) + device.count(page.pageId), 0u);
        }
    }
    EXPECT_EQ(Doc(info, PROPSHEETUI_REASON_DESTROY), 1);
}

TEST_F(SheetTest, InfoHeaderCarriesTitleFlagsAndIcon) {
    std::vector<BYTE> out(StgDevmodeSize);
    DOCUMENTPROPERTYHEADER h = DocHeader(DM_PROMPT | DM_OUT_BUFFER, Dm(out));
    PROPSHEETUI_INFO info = Info(reinterpret_cast<LPARAM>(&h));
    ASSERT_EQ(Doc(info, PROPSHEETUI_REASON_INIT), 1);
    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof header;
    EXPECT_EQ(Doc(info, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header)), 1);
    EXPECT_EQ(header.Flags, 6);
    EXPECT_EQ(header.IconID, 64082u);
    EXPECT_EQ(header.pTitle, name.data());
    EXPECT_EQ(header.hInst, UiModuleHandle());
    EXPECT_EQ(Doc(info, PROPSHEETUI_REASON_GET_ICON), -1);
    EXPECT_EQ(Doc(info, 77), 1);
    Doc(info, PROPSHEETUI_REASON_DESTROY);
}

TEST_F(SheetTest, OkWithUpdateWritesTheOutputDevmodeAndReportsOk) {
    std::vector<BYTE> in = DefaultDevmode();
    Dm(in)->dmFields |= DM_COPIES;
    Dm(in)->dmCopies = 4;
    std::vector<BYTE> out(StgDevmodeSize, 0xEE);
    DOCUMENTPROPERTYHEADER h =
        DocHeader(DM_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER | DM_UPDATE, Dm(out), Dm(in));
    PROPSHEETUI_INFO info = Info(reinterpret_cast<LPARAM>(&h));
    ASSERT_EQ(Doc(info, PROPSHEETUI_REASON_INIT), 1);
    SettingContext* ctx = Ctx(info);
    reinterpret_cast<DEVMODEW*>(ctx->settings->bytes)->dmCopies = 6;
    ctx->work->acceptFlag = 1; // the user pressed OK
    EXPECT_EQ(Doc(info, PROPSHEETUI_REASON_DESTROY), 1);
    EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(CPSUI_OK));
    EXPECT_EQ(info.UserData, 0u);
    ASSERT_FALSE(host.results.empty());
    EXPECT_EQ(host.results.back(), 1);
    EXPECT_EQ(Dm(out)->dmSize, sizeof(DEVMODEW));
    EXPECT_EQ(Dm(out)->dmCopies, 6);
    // DM_UPDATE: the printer's own settings took the change.
    std::vector<BYTE> stored = DefaultDevmode();
    EXPECT_EQ(Dm(stored)->dmCopies, 6);
}

struct CancelCase {
    const char* name;
    bool deviceAnswered; // the device has information to give
    bool optionsTaken;   // its options were taken over before
    bool appliedOnAPage; // the device settings were applied during the sheet
    ULONG_PTR result;
    bool outputWritten;
    DWORD bidiExAfter;
};

class SheetCancelTest : public SheetTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(SheetCancelTest, CancelAnswersByWhatTheSheetFetched) {
    const CancelCase& c = GetParam();
    SetBidi(c.deviceAnswered, c.optionsTaken);
    std::vector<BYTE> out(StgDevmodeSize, 0);
    DOCUMENTPROPERTYHEADER h = DocHeader(DM_PROMPT | DM_OUT_BUFFER, Dm(out));
    PROPSHEETUI_INFO info = Info(reinterpret_cast<LPARAM>(&h));
    ASSERT_EQ(Doc(info, PROPSHEETUI_REASON_INIT), 1);
    SettingContext* ctx = Ctx(info);
    const bool fetched = c.deviceAnswered && !c.optionsTaken;
    EXPECT_EQ(ctx->work->sheet.deviceOptionCopy != nullptr, fetched);
    const SHORT copiesAtOpen = reinterpret_cast<DEVMODEW*>(ctx->settings->bytes)->dmCopies;
    // The user changes something, then cancels.
    reinterpret_cast<DEVMODEW*>(ctx->settings->bytes)->dmCopies = 9;
    if (c.appliedOnAPage)
        ctx->work->sheet.committed = 1;
    ctx->work->acceptFlag = 0;
    EXPECT_EQ(Doc(info, PROPSHEETUI_REASON_DESTROY), 1);
    EXPECT_EQ(info.Result, c.result);
    EXPECT_EQ(Dm(out)->dmSize != 0, c.outputWritten);
    if (c.outputWritten) {
        EXPECT_EQ(Dm(out)->dmCopies, copiesAtOpen); // the user's change is undone
    }
    EXPECT_EQ(ReadData(u"BidiExFlag"), c.bidiExAfter);
    // Only OK reports OK: the host's last word is Cancel.
    ASSERT_FALSE(host.results.empty());
    EXPECT_EQ(host.results.back(), CPSUI_CANCEL);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SheetCancelTest,
    ::testing::Values(CancelCase{"NothingFetched", false, false, false, 0, false, 0},
                      CancelCase{"OptionsKnownBefore", true, true, false, 0, false, 1},
                      CancelCase{"FirstFetchKeepsTheDeviceOptions", true, false, false, 0, true, 1},
                      CancelCase{"DeviceSettingsApplied", false, false, true, 0, false, 0},
                      CancelCase{"AppliedAfterFirstFetch", true, false, true, 0, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetTest, DocumentPropertiesWithoutModeAnswersTheSizeAndTouchesNothing) {
    std::vector<BYTE> out(StgDevmodeSize, 0x5A);
    EXPECT_EQ(UiDocumentProperties(nullptr, printer, name.data(), Dm(out), nullptr, 0), 1236);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](BYTE b) { return b == 0x5A; }));
    EXPECT_EQ(UiDocumentProperties(nullptr, printer, name.data(), nullptr, nullptr, DM_OUT_BUFFER),
              1236);
}

TEST_F(SheetTest, DocumentPropertiesWithoutDialogMergesValidatesAndWrites) {
    std::vector<BYTE> in = DefaultDevmode();
    Dm(in)->dmFields |= DM_COPIES | DM_ORIENTATION;
    Dm(in)->dmCopies = 3;
    Dm(in)->dmOrientation = 2;
    std::vector<BYTE> out(StgDevmodeSize, 0);
    EXPECT_EQ(UiDocumentProperties(nullptr, printer, name.data(), Dm(out), Dm(in),
                                   DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    EXPECT_EQ(Dm(out)->dmCopies, 3);
    EXPECT_EQ(Dm(out)->dmOrientation, 2);
    // A sheet call without info takes the same road.
    std::vector<BYTE> again(StgDevmodeSize, 0);
    DOCUMENTPROPERTYHEADER h = DocHeader(DM_IN_BUFFER | DM_OUT_BUFFER, Dm(again), Dm(in));
    EXPECT_EQ(UiDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h)), 1);
    EXPECT_EQ(Dm(again)->dmCopies, 3);
}

TEST_F(SheetTest, ReasonsOtherThanInitNeedTheContext) {
    std::vector<BYTE> out(StgDevmodeSize);
    DOCUMENTPROPERTYHEADER h = DocHeader(DM_PROMPT | DM_OUT_BUFFER, Dm(out));
    PROPSHEETUI_INFO info = Info(reinterpret_cast<LPARAM>(&h));
    for (WORD reason : {PROPSHEETUI_REASON_GET_INFO_HEADER, PROPSHEETUI_REASON_DESTROY,
                        PROPSHEETUI_REASON_SET_RESULT}) {
        EXPECT_EQ(Doc(info, reason), -1) << reason;
        EXPECT_EQ(Dev(info, reason), -1) << reason;
    }
    EXPECT_EQ(UiDocumentPropertySheets(nullptr, 0), -1);
    EXPECT_EQ(UiDevicePropertySheets(nullptr, 0), -1);
}

TEST_F(SheetTest, FirstUseRefusalStopsTheSheetButNotItsEnd) {
    DEVICEPROPERTYHEADER h{sizeof(DEVICEPROPERTYHEADER), 0, printer, name.data()};
    PROPSHEETUI_INFO info = Info(reinterpret_cast<LPARAM>(&h));
    ASSERT_EQ(Dev(info, PROPSHEETUI_REASON_INIT), 1);
    // The printer is deleted under the open handle: the first-use check
    // cannot read the printer's information.
    HANDLE other = Open(kPrinter);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(DeletePrinter(other));
    ClosePrinter(other);
    EXPECT_EQ(Dev(info, PROPSHEETUI_REASON_GET_INFO_HEADER), -1);
    EXPECT_EQ(Dev(info, PROPSHEETUI_REASON_DESTROY), 1);
    EXPECT_EQ(info.UserData, 0u);
    std::vector<BYTE> out(StgDevmodeSize);
    DOCUMENTPROPERTYHEADER d = DocHeader(DM_PROMPT | DM_OUT_BUFFER, Dm(out));
    PROPSHEETUI_INFO docInfo = Info(reinterpret_cast<LPARAM>(&d));
    EXPECT_EQ(Doc(docInfo, PROPSHEETUI_REASON_INIT), -1);
}

TEST_F(SheetTest, DeviceSheetCancelCommitsNothingAndKeepsTheCache) {
    DEVICEPROPERTYHEADER h{sizeof(DEVICEPROPERTYHEADER), 0, printer, name.data()};
    PROPSHEETUI_INFO info = Info(reinterpret_cast<LPARAM>(&h));
    ASSERT_EQ(Dev(info, PROPSHEETUI_REASON_INIT), 1);
    SettingContext* ctx = Ctx(info);
    EXPECT_EQ(ctx->work->sheet.kind, kSheetDevice);
    EXPECT_EQ(ctx->work->sheet.deviceSettingsAllowed, 1);
    EXPECT_EQ(StgGetItem(ctx, kItemNoPermission), 0);
    EXPECT_EQ(host.pages.size(), OfferedIds(ctx, kUiSheetDevice).size());
    EXPECT_EQ(OfferedIds(ctx, kUiSheetDevice).count(4019), 1u);
    const DWORD one = 1;
    SetData(u"BidiFlag", &one, 4, 3);
    reinterpret_cast<DEVMODEW*>(ctx->settings->bytes)->dmCopies = 8;
    ctx->work->acceptFlag = 0;
    EXPECT_EQ(Dev(info, PROPSHEETUI_REASON_DESTROY), 1);
    EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(CPSUI_CANCEL));
    EXPECT_TRUE(host.results.empty());
    EXPECT_EQ(ReadData(u"BidiFlag"), 1u); // the device information stays
    StgFlushContextCaches(TRUE);          // what the printer stores, not a parked context
    std::vector<BYTE> stored = DefaultDevmode();
    EXPECT_NE(Dm(stored)->dmCopies, 8);
}

TEST_F(SheetTest, DeviceSheetWithoutPermissionIsReadOnly) {
    DEVICEPROPERTYHEADER h{sizeof(DEVICEPROPERTYHEADER), DPS_NOPERMISSION, printer, name.data()};
    PROPSHEETUI_INFO info = Info(reinterpret_cast<LPARAM>(&h));
    ASSERT_EQ(Dev(info, PROPSHEETUI_REASON_INIT), 1);
    SettingContext* ctx = Ctx(info);
    EXPECT_EQ(StgGetItem(ctx, kItemNoPermission), 1);
    EXPECT_EQ(ctx->work->sheet.deviceSettingsAllowed, 0);
    Dev(info, PROPSHEETUI_REASON_DESTROY);
}

TEST_F(SheetTest, OkWithoutSecureModeEmptiesTheNetworkKey) {
    DEVICEPROPERTYHEADER h{sizeof(DEVICEPROPERTYHEADER), 0, printer, name.data()};
    PROPSHEETUI_INFO info = Info(reinterpret_cast<LPARAM>(&h));
    ASSERT_EQ(Dev(info, PROPSHEETUI_REASON_INIT), 1);
    SettingContext* ctx = Ctx(info);
    ItemRecord* key = StgFindItem(ctx, kItemNetworkKey);
    ASSERT_NE(key, nullptr);
    StgSetItemText(ctx, key, u"secret");
    StgSetItem(ctx, kItemAuthMode, 0);
    StgSetItem(ctx, kItemSecureMode, 1);
    // The key's edit on the authentication page shows it.
    HWND edit = CreateWindowExW(0, u"Edit", u"secret", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr,
                                nullptr, nullptr);
    ControlRecord* bound = nullptr;
    for (WORD i = 0; i < ctx->pages.count; ++i) {
        PageRecord& page = ctx->pages.first[i];
        for (SHORT c = 0; page.pageId == 4019 && c < page.controlCount; ++c)
            if (page.controls[c].controlId == 2988)
                bound = &page.controls[c];
    }
    ASSERT_NE(bound, nullptr);
    bound->hwnd = edit;
    ctx->work->acceptFlag = 1;
    EXPECT_EQ(Dev(info, PROPSHEETUI_REASON_DESTROY), 1);
    EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(CPSUI_OK));
    ASSERT_FALSE(host.results.empty());
    WCHAR text[32] = {u'x'};
    GetWindowTextW(edit, text, 32);
    EXPECT_EQ(text[0], 0);
    DestroyWindow(edit);
    // The emptied key is what the next sheet finds.
    SettingContext* next = StgOpenContext(printer, printer, nullptr, kKindGeneral);
    ASSERT_NE(next, nullptr);
    WCHAR stored[64] = {u'x'};
    StgGetItemText(next, StgFindItem(next, kItemNetworkKey), stored);
    EXPECT_EQ(stored[0], 0);
    EXPECT_EQ(StgGetItem(next, kItemSecureMode), 0);
    StgCloseContext(next);
}

TEST_F(SheetTest, PrinterPropertiesWithoutTheRightToWriteOpensReadOnly) {
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    // The pages' templates: the language module of this build beside the driver.
    const std::string module =
        test::ReadHostFile(std::string(ZELP_BINARY_DIR) + "/lib/ZL186RUS.DLL");
    for (const char16_t* dir : {u"C:\\Windows\\System32\\spool\\drivers\\x64\\ZL186RUS.DLL",
                                u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZL186RUS.DLL"}) {
        test::WriteHostFile(machine.Host(dir), module);
    }
    // What the sheet's pages see when the user walks away from it.
    LONG_PTR noPermission = -1;
    INT allowed = -1;
    zelp::platform::SetWindowStallHook([&](HWND sheet) {
        for (HWND c = GetWindow(sheet, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
            auto* ctx = reinterpret_cast<SettingContext*>(GetWindowLongPtrW(c, DWLP_USER));
            if (ctx != nullptr && ctx->work != nullptr) {
                noPermission = StgGetItem(ctx, kItemNoPermission);
                allowed = ctx->work->sheet.deviceSettingsAllowed;
            }
        }
    });
    HANDLE user = Open(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_NE(user, nullptr);
    EXPECT_FALSE(UiPrinterProperties(nullptr, user)); // walked away: cancelled
    ClosePrinter(user);
    EXPECT_EQ(noPermission, 1);
    EXPECT_EQ(allowed, 0);
    noPermission = -1;
    EXPECT_FALSE(UiPrinterProperties(nullptr, printer));
    EXPECT_EQ(noPermission, 0);
    zelp::platform::SetWindowStallHook({});
}

TEST_F(SheetTest, MissingHostFailsAndLeavesTheResultAlone) {
    DWORD result = 77;
    EXPECT_EQ(UiCallCommonPropertySheet(nullptr, UiDevicePropertySheets, 0, &result), -1);
    EXPECT_EQ(result, 77u);
    EXPECT_FALSE(UiPrinterProperties(nullptr, printer));
    std::vector<BYTE> out(StgDevmodeSize, 0);
    EXPECT_EQ(UiDocumentProperties(nullptr, printer, name.data(), Dm(out), nullptr,
                                   DM_PROMPT | DM_OUT_BUFFER),
              -1);
    EXPECT_EQ(UiAdvancedDocumentProperties(nullptr, printer, name.data(), Dm(out), nullptr), 0);
    EXPECT_EQ(UiAdvancedDocumentProperties(nullptr, printer, name.data(), nullptr, nullptr), 1236);
}

} // namespace
} // namespace ui_sheets_test
} // namespace zelp::ui_test
