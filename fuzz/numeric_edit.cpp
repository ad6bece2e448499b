// Fuzz target: any typed text in a numeric edit.  The bytes are text of the
// system code page (1252 or 932), turned into the edit's UTF-16 text as the
// edit would hold it; the decimal reader reads it at every scale, and the
// edit's change handling, its limit update and its refresh run on it for a
// length or a plain number in either unit and decimal style.  A keystroke
// the change handling refuses must leave the item as it was, and a length
// item must never hold a negative value.
//
// Input: one control byte (bit 0 code page 932, bit 1 inch, bit 2 comma
// language, bit 3 a length, bits 4-5 the item: int16, uint16, uint32,
// int8), then the text.
#include "description/option_lists.h"
#include "fuzz/support/fuzz_item_context.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/user/window.h"
#include "settings/item_access_by_id.h"
#include "settings/units.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_kind_handlers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr const char kRules[] = "*FileVersion: 1.0\n*OpenUI *ZPD_IDC_EDIT_EDIT_MARGIN: Numeric\n"
                                "*NumericValue: 153 \"8 0 0 12000 100\"\n*CloseUI\n";
constexpr SettingItem kItems[] = {SettingItem::zdmMarginOdd, SettingItem::dmDriverVersion,
                                  SettingItem::dmPelsWidth,         // int16, uint16, uint32,
                                  SettingItem::ZPD_zdmUserCodeFIX}; // uint8
constexpr INT kScales[] = {0, 1, 10, 100, 1000, 10000, 7, -10};

zelp::fuzz::ItemContext* gItems = nullptr;
HWND gEdit = nullptr;
const ItemNode* gNode = nullptr;

bool BackspacePosted() {
    MSG msg{};
    bool posted = false;
    while (PeekMessageW(&msg, gEdit, 0, 0, PM_REMOVE))
        posted = posted || (msg.message == WM_CHAR && msg.wParam == 8);
    return posted;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gItems = new zelp::fuzz::ItemContext(nullptr);
    zelp::fuzz::LoadDescription(&gItems->ctx, kRules, sizeof kRules - 1);
    gNode = StgGetItemNode(&gItems->ctx, Symbol::ZPD_IDC_EDIT_EDIT_MARGIN);
    gEdit = CreateWindowExW(0, u"Edit", u"", WS_POPUP, 0, 0, 80, 20, nullptr, nullptr, nullptr,
                            nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || gEdit == nullptr)
        return 0;
    const std::uint8_t control = data[0];
    const UINT codePage = (control & 1) != 0 ? 932 : 1252;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const int length = static_cast<int>(size - 1);
    const int needed = length > 0 ? MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0) : 0;
    std::unique_ptr<WCHAR[]> text(new WCHAR[static_cast<std::size_t>(needed) + 1]);
    if (needed > 0)
        MultiByteToWideChar(codePage, 0, bytes, length, text.get(), needed);
    text[static_cast<std::size_t>(needed > 0 ? needed : 0)] = 0;

    for (INT scale : kScales)
        for (BOOL comma : {FALSE, TRUE}) {
            BOOL overflow = FALSE;
            const LONG value = UiParseDecimalTextChecked(text.get(), scale, comma, &overflow);
            if (overflow && value != 0)
                std::abort(); // an overflow reads as 0
        }

    SettingContext* ctx = &gItems->ctx;
    StgSetItemOption(ctx, kDspUnitItem, (control & 2) != 0 ? 1 : 0);
    StgSetItem(ctx, SettingItem::zdmLanguageID, (control & 4) != 0 ? 4 : 1);
    ControlRecord edit{};
    edit.kind = 63;
    edit.ruleNode = gNode;
    edit.item = StgFindItem(ctx, kItems[(control >> 4) & 3]);
    edit.flags = (control & 8) != 0 ? 0x80000000u : 0;
    edit.hwnd = gEdit;
    if (edit.item == nullptr)
        return 0;
    StgWriteOption(ctx, edit.item, 100);
    const LONG_PTR before = StgReadOption(ctx, edit.item);
    SetWindowTextW(gEdit, text.get());
    UiNumericEditCommand(ctx, nullptr, &edit, MAKEWPARAM(0, EN_CHANGE),
                         reinterpret_cast<LPARAM>(gEdit));
    const bool refused = BackspacePosted();
    const LONG_PTR after = StgReadOption(ctx, edit.item);
    if (refused && after != before)
        std::abort(); // a refused keystroke changed the item
    if ((edit.flags & 0x80000000u) != 0 && after < 0)
        std::abort(); // a negative length was written
    UiNumericEditCommand(ctx, nullptr, &edit, MAKEWPARAM(0, EN_UPDATE),
                         reinterpret_cast<LPARAM>(gEdit));
    UiFillNumericEdit(ctx, nullptr, &edit);
    UiRefreshNumericEdit(ctx, nullptr, &edit);
    BackspacePosted();
    return 0;
}
