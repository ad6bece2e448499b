// Custom sizes stored as real entries of a driver ini on a machine of the
// test's own, for the code that loads a slot into items 915 to 919.
#pragma once

#include "config/cfg_custom_size_list.h"
#include "config/cfg_printer_info.h"
#include "settings/item_access.h"
#include "settings/vocab_types.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zelp::test {

class StoredFreeSizes {
  public:
    // Points the context's driver ini at this machine's file through a copy
    // of its model record (the built-in texts when it has none), given back
    // on destruction.
    explicit StoredFreeSizes(SettingContext* ctx) : ctx_(ctx), saved_(ctx->model) {
        const auto* slots = static_cast<const ModelSlot*>(saved_);
        for (int i = 0; i < kModelSlotCount; ++i) {
            if (slots != nullptr) {
                model_[i] = slots[i];
            } else if (CfgModelText(nullptr, i)[0] != 0) {
                model_[i].text = CfgModelText(nullptr, i);
            }
        }
        model_[kModelSlotDriverIni].text = kDriverIni;
        ctx_->model = model_;
        std::filesystem::create_directories(machine_.Host(u"C:\\_zelp"));
    }
    ~StoredFreeSizes() { ctx_->model = saved_; }
    StoredFreeSizes(const StoredFreeSizes&) = delete;
    StoredFreeSizes& operator=(const StoredFreeSizes&) = delete;

    // Stores custom size n (width and length in 1/1200 inch) the way the
    // custom-size editor does: items 915 to 919, then the entry.
    void Plant(INT n, LONG_PTR width, LONG_PTR length, LONG_PTR tray = 1,
               LONG_PTR orientation = 1) {
        StgSetItemText(ctx_, StgFindItem(ctx_, SettingItem::wdmFreeSizeName), u"Custom");
        StgSetItem(ctx_, SettingItem::wdmFreeSizeWidth, width);
        StgSetItem(ctx_, SettingItem::wdmFreeSizeLength, length);
        StgSetItem(ctx_, SettingItem::wdmFreeSizeTray, tray);
        StgSetItem(ctx_, SettingItem::wdmFreeSizeOrient, orientation);
        ASSERT_TRUE(CfgSaveFreeSize(ctx_, n)) << n;
    }

    static constexpr const char16_t* kDriverIni = u"C:\\_zelp\\ZLSETTNG.ini";

  private:
    TempMachine machine_;
    SettingContext* ctx_;
    void* saved_;
    ModelSlot model_[kModelSlotCount] = {};
};

} // namespace zelp::test
