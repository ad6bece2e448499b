// The printer-name slot of a context's work area doubles as the section of
// the settings-file and ini calls: a caller that needs another section
// holds that name in the slot for the call and gets the printer name back
// when the holder goes.
#pragma once

#include "config/cfg_printer_info.h"
#include "settings/setting_context.h"

#include <string>

class CfgSectionSlot {
  public:
    // Keeps the printer name; with a name, the slot holds it (cut to fit).
    explicit CfgSectionSlot(SettingContext* ctx, const WCHAR* name = nullptr)
        : slot_(ctx->work->printerName), kept_(CfgGetPrinterName(ctx)) {
        if (name != nullptr) {
            Hold(name);
        }
    }
    ~CfgSectionSlot() { Hold(kept_.c_str()); }
    CfgSectionSlot(const CfgSectionSlot&) = delete;
    CfgSectionSlot& operator=(const CfgSectionSlot&) = delete;

    void Hold(const WCHAR* name) {
        const std::u16string text = name != nullptr ? name : u"";
        const std::size_t n = text.size() < kPrinterNameChars ? text.size() : kPrinterNameChars - 1;
        text.copy(slot_, n);
        slot_[n] = 0;
    }
    // The name the slot held when the holder was made.
    const WCHAR* Kept() const { return kept_.c_str(); }

  private:
    WCHAR* slot_;
    std::u16string kept_;
};
