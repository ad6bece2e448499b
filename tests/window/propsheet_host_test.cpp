// The common property-sheet host as a driver meets it: loaded by name from
// the machine's System32, calling the sheet function for each stage and
// handing back the result the driver set.
#include "platform/kernel/errors.h"
#include "platform/kernel/module.h"
#include "platform/user/propsheet_host.h"
#include "tests/support/test_machine.h"
#include "window_fixture.h"

namespace zelp::window_test {
namespace propsheet_host_test {
namespace {

// Carries one test case into the sheet procedure and brings back what that procedure saw. Its
// address goes to the host as the sheet function's lParam, comes back as info->lParamInit at each
// stage, and reaches the pages through PROPSHEETPAGEW::lParam, so the callbacks need no globals.
// The test reads the recorded fields only after the host has returned.
struct DriverSheet {
    std::vector<std::string> reasons;
    // Zero or less makes INIT return early, before a page is added.
    LONG initAnswer = 1;
    bool accepted = false;       // the page saw PSN_APPLY
    LPARAM resultAtDestroy = -1; // CPSFUNC_SET_RESULT at DESTROY (-1: none)
    // Starts at -1 so that the expected 0 can only come from a call that was really made.
    LONG_PTR nullPageAnswer = -1;
    std::vector<LONG_PTR> addAnswers;
    // Both pages use this one template. It lives here because PSP_DLGINDIRECT hands over a memory
    // pointer, which must stay valid while the sheet runs.
    TemplateBuilder page{WS_CHILD | DS_CONTROL, u"Paper", 160, 90};
};

INT_PTR DriverPage(HWND page, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Only WM_INITDIALOG brings the page description, so the DriverSheet pointer is kept in
        // DWLP_USER for the later notifications.
        SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
        return TRUE;
    }
    // NMHDR::code is unsigned while PSN_APPLY is negative (-202), hence the cast to INT before
    // comparing.
    if (message == WM_NOTIFY &&
        static_cast<INT>(reinterpret_cast<const NMHDR*>(lParam)->code) == PSN_APPLY) {
        reinterpret_cast<DriverSheet*>(GetWindowLongPtrW(page, DWLP_USER))->accepted = true;
        // A dialog procedure's TRUE only says that the message was handled; the answer to the
        // notification itself travels in DWLP_MSGRESULT and has to be set before returning.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
    }
    return FALSE;
}

// Logs one line in reasons per call, so the test can compare the whole sequence of stages. The
// meaning of lParam changes with Reason: the caller's own value at INIT, a structure to fill or
// read at the next two, a plain number at DESTROY.
LONG DriverSheetProc(PROPSHEETUI_INFO* info, LPARAM lParam) {
    auto* d = reinterpret_cast<DriverSheet*>(info->lParamInit);
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        // A mismatch is logged under a different text, which makes the comparison of reasons fail
        // and shows the cause in its output.
        d->reasons.push_back(lParam == info->lParamInit ? "INIT" : "INIT with another lParam");
        if (d->initAnswer <= 0)
            return d->initAnswer;
        // The same description is used twice, giving two separate page handles; the test expects
        // the answers 1 and then 2.
        for (int i = 0; i < 2; ++i) {
            PROPSHEETPAGEW psp{};
            psp.dwSize = sizeof psp;
            psp.dwFlags = PSP_DLGINDIRECT | PSP_HASHELP;
            psp.pResource = d->page.Get();
            psp.pfnDlgProc = DriverPage;
            psp.lParam = reinterpret_cast<LPARAM>(d);
            d->addAnswers.push_back(
                info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                      reinterpret_cast<LPARAM>(CreatePropertySheetPageW(&psp)), 0));
        }
        // Handle 0 is what a failed CreatePropertySheetPageW would pass on. It is offered after
        // two good pages, and the sheet must still open with those.
        d->nullPageAnswer =
            info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, 0, 0);
        return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* h = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
        d->reasons.push_back("GET_INFO_HEADER");
        // PSUIHDRF_PROPTITLE makes the host extend the title, so "ZELP Sample" appears as the
        // "ZELP Sample Properties" that the first script expects.
        h->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
        h->pTitle = const_cast<LPWSTR>(u"ZELP Sample");
        h->IconID = 64082;
        return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
        d->reasons.push_back("SET_RESULT " +
                             std::to_string(reinterpret_cast<SETRESULT_INFO*>(lParam)->Result));
        // Passes the sheet's own result on to the host: 1 after OK, 0 after Cancel.
        info->Result = static_cast<ULONG_PTR>(reinterpret_cast<SETRESULT_INFO*>(lParam)->Result);
        return 1;
    case PROPSHEETUI_REASON_DESTROY:
        // The number is 1 when a sheet was shown and 0 when INIT had already failed.
        d->reasons.push_back("DESTROY " + std::to_string(lParam));
        // A negative value means that no call is made. In the third case Cancel has given 0 and
        // this late call replaces it with 1, which the caller then receives.
        if (d->resultAtDestroy >= 0)
            info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, 0, d->resultAtDestroy);
        return 1;
    default:
        d->reasons.push_back("other");
        return 1;
    }
}

class PropSheetHost : public ::testing::Test {
  protected:
    // Runs after a failed ASSERT too, so a script left halfway cannot act on the next test's
    // windows.
    void TearDown() override { StopWindowScript(); }
    test::TempMachine machine;
};

// Two outputs are checked apart: the return value tells whether a sheet could be run, the DWORD
// what came of it. Cancel therefore still answers CPSUI_OK with result 0, and only the failed INIT
// answers CPSUI_CANCEL.
TEST_F(PropSheetHost, CallsTheDriverForEachStageAndHandsBackItsResult) {
    std::string why;
    ASSERT_TRUE(InstallPropertySheetHost(machine.root(), &why)) << why;
    struct Case {
        const char* name;
        const char* script;
        LONG initAnswer;
        LPARAM resultAtDestroy;
        LONG answer;
        DWORD result;
        std::vector<std::string> reasons;
    } cases[] = {
        {"OK, the driver sets 1",
         "expect self text \"ZELP Sample Properties\"\nclick IDOK\n",
         1,
         1,
         CPSUI_OK,
         1,
         {"INIT", "GET_INFO_HEADER", "SET_RESULT 1", "DESTROY 1"}},
        {"Cancel, the driver sets nothing",
         "click IDCANCEL\n",
         1,
         -1,
         CPSUI_OK,
         0,
         {"INIT", "GET_INFO_HEADER", "SET_RESULT 0", "DESTROY 1"}},
        {"Cancel, the driver still sets 1",
         "click IDCANCEL\n",
         1,
         1,
         CPSUI_OK,
         1,
         {"INIT", "GET_INFO_HEADER", "SET_RESULT 0", "DESTROY 1"}},
        {"INIT fails: no sheet", "", -1, -1, CPSUI_CANCEL, 0, {"INIT", "DESTROY 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HMODULE host = LoadLibraryW(u"compstui.dll");
        ASSERT_NE(host, nullptr) << GetLastError();
        auto run =
            ProcAs<PFNCOMMONPROPERTYSHEETUIW>(GetProcAddress(host, "CommonPropertySheetUIW"));
        ASSERT_NE(run, nullptr);
        WindowScript s;
        ASSERT_TRUE(ParseWindowScript(c.script, s, &why)) << why;
        // The script must be running before the call below, which returns only once the sheet is
        // closed.
        StartWindowScript(s);
        DriverSheet d;
        d.initAnswer = c.initAnswer;
        d.resultAtDestroy = c.resultAtDestroy;
        // Neither 0 nor 1, so a host that leaves the result unwritten fails in each case,
        // including the one where INIT fails.
        DWORD result = 0xDEAD;
        EXPECT_EQ(run(nullptr, DriverSheetProc, reinterpret_cast<LPARAM>(&d), &result), c.answer);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(d.reasons, c.reasons);
        EXPECT_TRUE(WindowScriptFailures().empty())
            << (WindowScriptFailures().empty() ? "" : WindowScriptFailures()[0]);
        // With a failing INIT no page was offered, so these fields still hold their initial
        // values.
        if (c.initAnswer > 0) {
            EXPECT_EQ(d.addAnswers, (std::vector<LONG_PTR>{1, 2})) << "both pages accepted";
            EXPECT_EQ(d.nullPageAnswer, 0) << "a page that could not be made is refused";
        }
        EXPECT_TRUE(FreeLibrary(host));
    }
}

// The fixture's machine starts without the host; only the other test installs it.
TEST_F(PropSheetHost, AMachineWithoutTheHostCannotLoadIt) {
    EXPECT_EQ(LoadLibraryW(u"compstui.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

// Drivers are built against these layouts, so a moved field would make them read the wrong bytes.
// The last offsets and the sizes fit together: Result at 40 plus its 8 bytes gives 48.
TEST(PropSheetHostLayout, StructuresMatchTheSixtyFourBitLayouts) {
    EXPECT_EQ(sizeof(PROPSHEETUI_INFO), 48u);
    EXPECT_EQ(offsetof(PROPSHEETUI_INFO, Reason), 6u);
    EXPECT_EQ(offsetof(PROPSHEETUI_INFO, hComPropSheet), 8u);
    EXPECT_EQ(offsetof(PROPSHEETUI_INFO, pfnComPropSheet), 16u);
    EXPECT_EQ(offsetof(PROPSHEETUI_INFO, lParamInit), 24u);
    EXPECT_EQ(offsetof(PROPSHEETUI_INFO, UserData), 32u);
    EXPECT_EQ(offsetof(PROPSHEETUI_INFO, Result), 40u);
    EXPECT_EQ(sizeof(PROPSHEETUI_INFO_HEADER), 40u);
    EXPECT_EQ(offsetof(PROPSHEETUI_INFO_HEADER, pTitle), 8u);
    EXPECT_EQ(offsetof(PROPSHEETUI_INFO_HEADER, hWndParent), 16u);
    EXPECT_EQ(offsetof(PROPSHEETUI_INFO_HEADER, hInst), 24u);
    EXPECT_EQ(offsetof(PROPSHEETUI_INFO_HEADER, IconID), 32u);
    EXPECT_EQ(sizeof(SETRESULT_INFO), 24u);
    EXPECT_EQ(offsetof(SETRESULT_INFO, hSetResult), 8u);
    EXPECT_EQ(offsetof(SETRESULT_INFO, Result), 16u);
    EXPECT_EQ(CPSFUNC_ADD_HPROPSHEETPAGE, 0);
    EXPECT_EQ(CPSFUNC_SET_RESULT, 9);
}

} // namespace
} // namespace propsheet_host_test
} // namespace zelp::window_test
