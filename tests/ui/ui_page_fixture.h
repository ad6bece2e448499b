// Pages of the sample printer opened from the language module's templates
// under the engine's page procedure, with rules of the test's own.
#pragma once

#include "build_paths.h"
#include "description/option_lists.h"
#include "modules/fm_table.h"
#include "platform/resources/module_resource.h"
#include "platform/user/window_script.h"
#include "settings/library_memory.h"
#include "settings/neighbour_services.h"
#include "tests/description/evaluator_fixture.h"
#include "tests/ui/ui_binding_fixture.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_page_proc.h"
#include "uicommon/ui_control_binding.h"
#include "uicommon/ui_strings.h"

#include <map>
#include <string>
#include <vector>

namespace zelp::ui_test {

// Module events raised while a test runs, in order.
inline std::vector<DWORD>& RaisedEvents() {
    static std::vector<DWORD> events;
    return events;
}
inline BOOL RecordEvent(SettingContext*, DWORD event, void*) {
    RaisedEvents().push_back(event);
    return FALSE;
}

class UiPageTest : public UiContextTest {
  protected:
    void SetUp() override {
        UiContextTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::string file = std::string(ZELP_BINARY_DIR) + "/lib/ZL186RUS.DLL";
        test::WriteHostFile(machine.Host(u"C:\\Windows\\Temp\\ZL186RUS.DLL"),
                            test::ReadHostFile(file));
        UiFreeResourceDlls(ctx);
        ctx->resourceDll = LoadLibraryW(u"C:\\Windows\\Temp\\ZL186RUS.DLL");
        ASSERT_NE(ctx->resourceDll, nullptr);
        RaisedEvents().clear();
        FmSetModuleEventHook(RecordEvent);
        UiBindControls(ctx, nullptr);
    }
    void TearDown() override {
        platform::StopWindowScript();
        FmSetModuleEventHook(nullptr);
        UiUnregisterControlKinds();
        UiSetModuleMessageHook(nullptr);
        for (HWND w : windows)
            if (IsWindow(w))
                DestroyWindow(w);
        if (ctx != nullptr) {
            UiFreeResourceDlls(ctx);
            for (PageRecord& page : Pages()) {
                page.hwnd = nullptr;
                for (SHORT c = 0; c < page.controlCount; ++c)
                    page.controls[c].hwnd = nullptr;
            }
        }
        UiContextTest::TearDown();
        DscFreeMemory(rules);
    }

    // Rules of the test in place of the sample's; every control is bound
    // to its node under them.
    void UseRules(const std::string& text) {
        void* image = test::LoadDescriptionImage(text);
        ASSERT_NE(image, nullptr);
        if (keptImage == nullptr)
            keptImage = ctx->description;
        ctx->description = static_cast<const DescImage*>(image);
        DscFreeMemory(rules);
        rules = image;
        for (PageRecord& page : Pages())
            for (SHORT c = 0; c < page.controlCount; ++c)
                page.controls[c].ruleNode = StgGetItemNode(ctx, SymbolOf(page.controls[c]));
    }

    // Opens a page as a modeless dialog under the page procedure and runs
    // its layout step.
    // Sheet pages are child windows: they open in a frame of their own.
    PageRecord* Open(WORD pageId) {
        ctx->pageId = pageId;
        HWND frame = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 500,
                                     nullptr, nullptr, nullptr, nullptr);
        windows.push_back(frame);
        HWND window = CreateDialogParamW(ctx->resourceDll, MAKEINTRESOURCEW(pageId), frame,
                                         UiPageDialogProc, reinterpret_cast<LPARAM>(ctx));
        EXPECT_NE(window, nullptr);
        windows.push_back(window);
        ShowWindow(window, SW_SHOW);
        Pump();
        return StgFindPage(Pages(), UiPageFromNumber(pageId));
    }
    PageRecord* Open(UiPage page) { return Open(PageId(page)); }

    // Dispatches what is queued (timers come due on the virtual clock).
    static void Pump(int limit = 200) {
        MSG msg{};
        for (int i = 0; i < limit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
            DispatchMessageW(&msg);
    }

    void Script(const std::string& text) {
        platform::WindowScript script;
        std::string why;
        ASSERT_TRUE(platform::ParseWindowScript(text, script, &why)) << why;
        platform::StartWindowScript(std::move(script));
    }

    static WORD MessageString(const char* name) {
        const MessageRecord* record = StgFindMessageByName(name);
        return record != nullptr ? record->stringId : 0;
    }

    std::vector<HWND> windows;
    void* rules = nullptr;
};

} // namespace zelp::ui_test
