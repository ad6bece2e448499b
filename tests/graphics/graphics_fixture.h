// A machine with the sample driver, its description and one printer, and the
// graphics library's process state as its load hook leaves it.
#pragma once

#include "config/cfg_settings_build.h"
#include "context/context_open.h"
#include "description/desc_cache.h"
#include "description/host_library.h"
#include "graphics/gr_fault.h"
#include "graphics/gr_pdev.h"
#include "platform/gdi/gdi_engine.h"
#include "settings/item_access.h"
#include "tests/context/context_fixture.h"
#include "tests/description/evaluator_fixture.h"

#include <cstring>
#include <vector>

class GraphicsTest : public ContextTest {
  protected:
    void SetUp() override {
        ContextTest::SetUp();
        DscSetHostLibrary(kDscHostGraphics);
        for (const char16_t* dir : {u"C:\\Windows\\System32\\spool\\drivers\\x64\\",
                                    u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\"}) {
            zelp::test::WriteHostFile(machine.Host(dir) + "/ZLP186.ZPD",
                                      zelp::test::SampleDescriptionText());
        }
        DscFreeImageCache();
        savedModule = grModule;
        grModule = reinterpret_cast<HMODULE>(&grModule); // as the load hook leaves it
        GrFailStep(0);
        blocks = GrLiveBlocks();
        palettes = GrLivePalettes();
    }
    void TearDown() override {
        GrFailStep(0);
        grModule = savedModule;
        StgFlushContextCaches(TRUE);
        DscFreeImageCache();
        DscSetHostLibrary(kDscHostInterface);
        ContextTest::TearDown();
    }

    // The printer's device mode with items set (id, stored value), built
    // by a context of the printer as an application's would be.
    std::vector<BYTE> Devmode(const std::vector<std::pair<SettingItem, LONG_PTR>>& values) {
        SettingContext* ctx =
            StgOpenContextLoadMode(printer, printer, nullptr, kLoadSettings, kKindGeneral);
        EXPECT_NE(ctx, nullptr);
        if (ctx == nullptr) {
            return {};
        }
        for (const auto& [item, value] : values) {
            StgSetItem(ctx, item, value);
        }
        StgRefreshDerivedSettings(ctx->settings, ctx, 1);
        std::vector<BYTE> dm(ctx->settings->bytes, ctx->settings->bytes + StgDevmodeSize);
        StgFreeContext(ctx, kCloseFreeNow);
        return dm;
    }

    struct Enabled {
        Pdev* pdev = nullptr;
        GDIINFO gdi{};
        DEVINFO dev{};
        HSURF patterns[6] = {};
    };
    Enabled Enable(std::vector<BYTE>* devmode) {
        Enabled e;
        for (HSURF& h : e.patterns) {
            h = reinterpret_cast<HSURF>(&e); // the hook must clear them
        }
        e.pdev = reinterpret_cast<Pdev*>(DrvEnablePDEV(
            devmode != nullptr ? reinterpret_cast<DEVMODEW*>(devmode->data()) : nullptr, nullptr, 6,
            e.patterns, sizeof e.gdi, reinterpret_cast<ULONG*>(&e.gdi), sizeof e.dev, &e.dev,
            nullptr, nullptr, printer));
        return e;
    }

    HMODULE savedModule = nullptr;
    LONG blocks = 0;
    LONG palettes = 0;
};
