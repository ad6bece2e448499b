// The configuration machine with a context over the built-in item table on
// "Office", a settings history for the list operations, and helpers over
// the driver ini and the model ini.
#pragma once

#include "config/cfg_language.h"
#include "config/cfg_preset_list.h"
#include "tests/config/stored_fixture.h"

#include <string>

namespace zelp::test {

class ListsTest : public StoredItemsTest {
  protected:
    void SetUp() override {
        StoredItemsTest::SetUp();
        // The built-in item table carries no interface language: the lists
        // read and write the English sections.
        CfgSetLanguageCodeForTest(u"us");
        history = std::make_unique<History>();
        for (DWORD k = 0; k < kHistoryLevels; ++k) {
            ctx->work->historyBlocks[k] = &history->levels[k];
        }
        CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheForget);
        Plant(kModelIni, "");
    }
    void TearDown() override {
        CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
        CfgSetLanguageCodeForTest(nullptr);
        StoredItemsTest::TearDown();
    }

    std::u16string Ini(const char16_t* section, const char16_t* key,
                       const char16_t* file = kDriverIni) {
        return IniValue(section, key, file);
    }
    void PutIni(const char16_t* section, const char16_t* key, const char16_t* value,
                const char16_t* file = kDriverIni) {
        ASSERT_TRUE(WritePrivateProfileStringW(section, key, value, file));
    }
    std::u16string Text(SettingItem item) {
        WCHAR buffer[600] = {};
        StgGetItemText(ctx, Item(item), buffer);
        return buffer;
    }
    void SetText(SettingItem item, const char16_t* text) { StgSetItemText(ctx, Item(item), text); }
    // Items 915 to 919: the custom size being edited.
    void SetFreeSize(const char16_t* name, LONG_PTR width, LONG_PTR length, LONG_PTR tray,
                     LONG_PTR orientation) {
        SetText(SettingItem::wdmFreeSizeName, name);
        Set(SettingItem::wdmFreeSizeWidth, width);
        Set(SettingItem::wdmFreeSizeLength, length);
        Set(SettingItem::wdmFreeSizeTray, tray);
        Set(SettingItem::wdmFreeSizeOrient, orientation);
    }

    struct History {
        SettingsBlock levels[kHistoryLevels]{};
    };
    std::unique_ptr<History> history;
    static constexpr const char16_t* kModelIni =
        u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLMODEL1.ini";
    static constexpr const char16_t* kWorkFolder = u"C:\\_zelp";
};

} // namespace zelp::test
