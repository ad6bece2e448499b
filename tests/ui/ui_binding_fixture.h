// A context on the sample printer with its real description, for the
// binding, fix-up and dispatch tests.
#pragma once

#include "build_paths.h"
#include "config/cfg_paths.h"
#include "context/context_open.h"
#include "platform/kernel/profile.h"
#include "settings/vocab_lookup.h"
#include "tests/context/context_fixture.h"

#include <filesystem>
#include <span>
#include <string>

class UiContextTest : public ContextTest {
  protected:
    void SetUp() override {
        // The real sample description, so that controls find their nodes.
        description =
            zelp::test::ReadHostFile(std::string(ZELP_SOURCE_DIR) + "/data/sample/ZLP186.ZPD");
        ContextTest::SetUp();
        StgFlushContextCaches(TRUE);
        ctx = StgOpenContextLoadMode(printer, printer, nullptr, 1, kKindGeneral);
        ASSERT_NE(ctx, nullptr);
        ASSERT_NE(ctx->description, nullptr);
        // The folder of the driver ini, where the stored lists live.
        std::filesystem::create_directories(
            std::filesystem::path(machine.Host(CfgGetDriverIniPath(ctx))).parent_path());
    }
    void TearDown() override {
        if (ctx != nullptr) {
            ctx->description = keptImage != nullptr ? keptImage : ctx->description;
            StgFreeContext(ctx, kCloseFreeNow);
        }
        ContextTest::TearDown();
    }

    std::span<PageRecord> Pages() { return {ctx->pages.first, ctx->pages.count}; }
    ControlRecord* Control(std::uint32_t page, std::uint32_t id) {
        return StgFindControl(Pages(), StgFindPage(Pages(), UiPageFromNumber(page)),
                              UiControlFromNumber(id));
    }
    ControlRecord* Control(UiPage page, std::uint32_t id) {
        return StgFindControl(Pages(), StgFindPage(Pages(), page), UiControlFromNumber(id));
    }
    ControlRecord* Control(UiPage page, UiControl id) {
        return StgFindControl(Pages(), StgFindPage(Pages(), page), id);
    }
    void WriteDriverIni(const char16_t* key, const char16_t* value, const char16_t* section) {
        const WCHAR* ini = CfgGetDriverIniPath(ctx);
        ASSERT_NE(ini, nullptr);
        ASSERT_TRUE(WritePrivateProfileStringW(section, key, value, ini));
    }

    SettingContext* ctx = nullptr;
    const DescImage* keptImage = nullptr;
};
