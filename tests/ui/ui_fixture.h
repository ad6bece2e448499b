// A settings context over the item fixture on a fresh machine, with the
// build's resource modules of the sample printer (or a module made by the
// test) installed and loaded as its language module.
#pragma once

#include "build_paths.h"
#include "config/cfg_language.h"
#include "platform/kernel/text.h"
#include "platform/resources/module_resource.h"
#include "platform/user/window_script.h"
#include "settings/decimal_comma.h"
#include "settings/language.h"
#include "settings/units.h"
#include "tests/settings/predicates_fixture.h"
#include "tests/support/test_machine.h"
#include "uicommon/ui_strings.h"

#include <filesystem>
#include <string>

namespace zelp::ui_test {

class UiTest : public PredicateTest {
  protected:
    UiTest() { lstrcpyW(ctx->work->printerName, u"ZELP Sample 186"); }
    ~UiTest() override {
        UiFreeResourceDlls(ctx);
        UiSetFreeSizeRangeHook(nullptr);
        CfgSetLanguageCodeForTest(nullptr);
        platform::StopWindowScript();
    }

    // Installs a module file into the machine and makes it the context's
    // language module; the context's language code is pinned to the one of
    // the module's name, whatever language the tests set.
    HMODULE UseModuleBytes(const std::string& bytes, const char16_t* name = u"ZL186RUS.DLL") {
        const std::u16string path = std::u16string(u"C:\\Windows\\Temp\\") + name;
        code_ = std::u16string(name).substr(6, 2);
        CfgSetLanguageCodeForTest(code_.c_str());
        test::WriteHostFile(machine.Host(path), bytes);
        UiFreeResourceDlls(ctx);
        ctx->resourceDll = LoadLibraryW(path.c_str());
        EXPECT_NE(ctx->resourceDll, nullptr) << GetLastError();
        return ctx->resourceDll;
    }
    // One of the build's resource modules (ZL186RUS.DLL, ZL186RJP.DLL).
    HMODULE UseBuiltModule(const char16_t* name) {
        std::string file;
        for (const char16_t* c = name; *c != 0; ++c) {
            file.push_back(static_cast<char>(*c));
        }
        return UseModuleBytes(test::ReadHostFile(std::string(ZELP_BINARY_DIR) + "/lib/" + file),
                              name);
    }

    // The build's common picture module (ZL18CRXX.DLL), installed into the
    // machine and made the context's picture module.
    HMODULE UseBuiltPictures() {
        const std::u16string path = u"C:\\Windows\\Temp\\ZL18CRXX.DLL";
        test::WriteHostFile(machine.Host(path),
                            test::ReadHostFile(std::string(ZELP_BINARY_DIR) + "/lib/ZL18CRXX.DLL"));
        ctx->bitmapDll = LoadLibraryW(path.c_str());
        return ctx->bitmapDll;
    }

    std::u16string LoadText(DWORD id, BOOL decorate = TRUE, INT capacity = 1025) {
        std::u16string buffer(static_cast<size_t>(capacity), u'#');
        UiLoadString(ctx, TextIdFromNumber(id), buffer.data(), capacity, decorate);
        return std::u16string(buffer.c_str());
    }

    test::TempMachine machine;
    std::u16string code_;
};

} // namespace zelp::ui_test
