// A context on the sample printer with the build's language module
// installed where the printer looks for it, module events recorded, and
// window scripts played around a sub-dialog.
#pragma once

#include "build_paths.h"
#include "config/cfg_paths.h"
#include "modules/fm_table.h"
#include "platform/user/window_script.h"
#include "settings/neighbour_services.h"
#include "settings/settings_history.h"
#include "tests/ui/ui_binding_fixture.h"
#include "ui/ui_sub_dialog.h"
#include "uicommon/ui_control_binding.h"
#include "uicommon/ui_strings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

class SubDialogTest : public UiContextTest {
  protected:
    struct Event {
        DWORD code;
        WORD pageId;
    };

    void SetUp() override {
        UiContextTest::SetUp();
        if (ctx == nullptr) {
            return;
        }
        const std::u16string module = CfgGetResourceDllPath(ctx);
        zelp::test::WriteHostFile(
            machine.Host(module),
            zelp::test::ReadHostFile(std::string(ZELP_BINARY_DIR) + "/lib/ZL186RUS.DLL"));
        UiFreeResourceDlls(ctx);
        ASSERT_NE(UiGetLanguageResources(ctx), nullptr);
        events().clear();
        FmSetModuleEventHook(Record);
    }
    void TearDown() override {
        FmSetModuleEventHook(nullptr);
        zelp::platform::StopWindowScript();
        UiFreeResourceDlls(ctx);
        UiContextTest::TearDown();
    }

    static std::vector<Event>& events() {
        static std::vector<Event> list;
        return list;
    }
    // Called at the history push of the runner when set: changes settings
    // "inside" the dialog.
    static void (*&insidePush())(SettingContext*) {
        static void (*fn)(SettingContext*) = nullptr;
        return fn;
    }
    static BOOL Record(SettingContext* c, DWORD code, void* argument) {
        if (code == 34 || code == 35) {
            events().push_back({code, static_cast<const FmPageArgs*>(argument)->page->pageId});
        }
        if (code == 26 && insidePush() != nullptr) {
            auto fn = insidePush();
            insidePush() = nullptr;
            fn(c);
        }
        return FALSE;
    }

    // Plays the script while the sub-dialog of the page runs; the runner's
    // result.
    INT Run(WORD mode, WORD pageId, const std::string& script, HWND owner = nullptr) {
        const std::optional<UiPage> page = UiPageFromNumber(pageId);
        if (!page) {
            ADD_FAILURE() << "no page " << pageId;
            return 0;
        }
        return Run(mode, *page, script, owner);
    }
    INT Run(WORD mode, UiPage page, const std::string& script, HWND owner = nullptr) {
        zelp::platform::WindowScript s;
        std::string why;
        EXPECT_TRUE(zelp::platform::ParseWindowScript(script, s, &why)) << why;
        zelp::platform::ClearWindowLog();
        zelp::platform::StartWindowScript(s);
        const INT result = UiRunSubDialogWindow(ctx, mode, page, owner);
        const std::vector<std::string> failures = zelp::platform::WindowScriptFailures();
        zelp::platform::StopWindowScript();
        std::string joined;
        for (const std::string& f : failures) {
            joined += f + "\n";
        }
        EXPECT_EQ(joined, "");
        return result;
    }
    // Binds every page's controls (as the open sheet has them), then lets
    // go of the levels the binding pushed.
    void BindPages() {
        for (PageRecord& page : Pages()) {
            UiBindControls(ctx, &page);
        }
        while (ctx->work->historyDepth > 0) {
            FmPopSettingsHistory(ctx, 0);
        }
    }
    std::string Log() const {
        std::string joined;
        for (const std::string& line : zelp::platform::WindowLog()) {
            joined += line + "\n";
        }
        return joined;
    }
};
