// Switches the rules hide while they are on: turned off and told (see
// ui_choice_drop.h).

#include "ui/ui_choice_drop.h"

#include "config/cfg_devmode_merge.h"
#include "config/cfg_public_devmode.h"
#include "context/context_open.h"
#include "description/item_display_text.h"
#include "description/item_validate.h"
#include "description/node_queries.h"
#include "description/option_lists.h"
#include "platform/resources/module_resource.h"
#include "platform/user/window_template.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/page_ids.h"
#include "settings/public_devmode.h"
#include "settings/settings_block.h"
#include "settings/ui_records.h"
#include "uicommon/ui_message_box.h"
#include "uicommon/ui_strings.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr INT kDroppedCaptionChars = 128;

// The caption of a check box as its page shows it, without its access key.
std::u16string CaptionOf(SettingContext* ctx, const PageRecord& page,
                         const ControlRecord& control) {
    std::u16string text;
    if (control.hwnd != nullptr) {
        WCHAR shown[kDroppedCaptionChars]{};
        GetWindowTextW(control.hwnd, shown, kDroppedCaptionChars);
        text = shown;
    } else {
        HMODULE module = UiGetLanguageResources(ctx);
        HRSRC found = module != nullptr
                          ? FindResourceW(module, MAKEINTRESOURCEW(page.pageId), RT_DIALOG)
                          : nullptr;
        HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
        const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
        zelp::platform::DialogSpec spec;
        if (bytes != nullptr &&
            zelp::platform::ReadDialogTemplate(static_cast<const BYTE*>(bytes),
                                               SizeofResource(module, found), spec, nullptr)) {
            for (const zelp::platform::DialogItemSpec& item : spec.items) {
                if (item.id == control.controlId) {
                    text = item.title.text;
                }
            }
        }
    }
    std::u16string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
        }
        shown.push_back(text[i]);
    }
    return shown;
}

struct ShownSwitch {
    ItemRecord* item;
    const PageRecord* page;
    const ControlRecord* control; // the first of its controls
    bool hidden;                  // every control of it with rules is hidden
};

// The switches of the pages that are on (away from their default), each
// once, with whether the rules hide all their controls now.
std::vector<ShownSwitch> SwitchesOn(SettingContext* ctx) {
    std::vector<ShownSwitch> found;
    for (WORD p = 0; p < ctx->pages.count; ++p) {
        const PageRecord& page = ctx->pages.first[p];
        for (SHORT c = 0; page.controls != nullptr && c < page.controlCount; ++c) {
            const ControlRecord& control = page.controls[c];
            if (control.kind != KindId(ControlKind::CheckBox) || control.item == nullptr ||
                control.ruleNode == nullptr ||
                DscGetNodeBaseType(control.ruleNode) != kDscTypeBoolean) {
                continue;
            }
            // On: ticked where the description leaves it off.
            const SettingItem item = StgRecordItem(control.item);
            const LONG_PTR value = StgGetItemOption(ctx, item);
            if (value == 0 || value == DscGetItemDefault(ctx, ItemId(item))) {
                continue;
            }
            const bool hidden = StgComputeControlRecordHide(ctx, &control) != 0;
            ShownSwitch* known = nullptr;
            for (ShownSwitch& s : found) {
                if (s.item == control.item) {
                    known = &s;
                }
            }
            if (known == nullptr) {
                found.push_back({control.item, &page, &control, hidden});
            } else {
                known->hidden = known->hidden && hidden;
            }
        }
    }
    return found;
}

constexpr SettingItem kTrayItem = SettingItem::dmDefaultSource;
constexpr SettingItem kJobTypeItem = SettingItem::zdmPrnMethod;
constexpr SettingItem kNupOrderItem = SettingItem::zdmNUPType;

// Whether N-up's order of the pages on a sheet reads right to left: the
// two-page order 2, and the orders of four, nine and sixteen pages that go
// left first (37, 38, 69, 70, 101, 102).
bool ReadsRightToLeft(LONG_PTR order) {
    constexpr LONG_PTR kTwoPagesRightToLeft = 2;
    constexpr LONG_PTR kLeftFirst = 4;
    switch (StgNupKindOfType(order)) {
    case 1:
        return order == kTwoPagesRightToLeft;
    case 2:
    case 3:
    case 4:
        return (order & kLeftFirst) != 0;
    default:
        return false;
    }
}

// N-up's order while N-up is on and it reads right to left.
bool RightToLeftOrder(SettingContext* ctx) {
    return StgGetItem(ctx, SettingItem::zdmFuncSelectNup) != 0 &&
           ReadsRightToLeft(StgGetItem(ctx, kNupOrderItem));
}
// The lists an opening names when the merge replaced their choice: the
// paper's source, the output tray, and the job type (a held or stored job
// needs the hard disk).
constexpr SettingItem kTrayItems[] = {kTrayItem, SettingItem::zdmOutputTrayID, kJobTypeItem};
constexpr INT kTrayTextChars = 128;

// A list's choice the settings hold, as its list shows it.
std::u16string ListText(SettingContext* ctx, SettingItem tray) {
    for (WORD p = 0; p < ctx->pages.count; ++p) {
        const PageRecord& page = ctx->pages.first[p];
        for (SHORT c = 0; page.controls != nullptr && c < page.controlCount; ++c) {
            const ControlRecord& control = page.controls[c];
            if (control.item != nullptr && static_cast<DWORD>(control.item->id) == ItemId(tray) &&
                SymbolOf(control)) {
                WCHAR text[kTrayTextChars]{};
                StgFormatItemValue(ctx, SymbolOf(control), text, kTrayTextChars);
                return text;
            }
        }
    }
    return {};
}

// The notice of choices turned off, naming them.
void ShowDropped(SettingContext* ctx, HWND owner, const std::u16string& names) {
    MessageBoxRequest request{};
    request.message = TextId::ChoicesDropped;
    request.iconFlags = MB_ICONINFORMATION;
    request.buttonFlags = MB_OK;
    request.insertKind = kInsertText;
    request.inserts = names.c_str();
    UiComposeMessageBox(ctx, &request, owner);
}

} // namespace

namespace {

// A list's choice, and its text when the person picked it.
UiPicked Picked(SettingContext* ctx, SettingItem item) {
    UiPicked taken;
    taken.value = StgGetItemOption(ctx, item);
    taken.picked = taken.value != DscGetItemDefault(ctx, ItemId(item));
    if (taken.picked) {
        taken.text = ListText(ctx, item);
    }
    return taken;
}

} // namespace

UiChoices UiTakeChoices(SettingContext* ctx) {
    UiChoices taken;
    if (ctx == nullptr || ctx->work == nullptr || ctx->pages.first == nullptr) {
        return taken;
    }
    for (const ShownSwitch& s : SwitchesOn(ctx)) {
        taken.on.push_back(s.item);
        if (s.hidden) {
            taken.hidden.push_back(s.item);
        }
    }
    taken.tray = Picked(ctx, kTrayItem);
    taken.jobType = Picked(ctx, kJobTypeItem);
    if (RightToLeftOrder(ctx)) {
        taken.rightToLeft.picked = true;
        taken.rightToLeft.value = StgGetItem(ctx, kNupOrderItem);
        taken.rightToLeft.text = ListText(ctx, kNupOrderItem);
    }
    return taken;
}

namespace {

// Whether a notice's text names a caption, letter case aside.
bool Names(const WCHAR* text, const std::u16string& caption) {
    if (text == nullptr || caption.empty()) {
        return false;
    }
    const auto lower = [](char16_t ch) {
        return ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch - u'A' + u'a') : ch;
    };
    std::u16string said;
    for (const WCHAR* at = text; *at != 0; ++at) {
        said.push_back(lower(static_cast<char16_t>(*at)));
    }
    std::u16string name;
    for (const char16_t ch : caption) {
        name.push_back(lower(ch));
    }
    return said.find(name) != std::u16string::npos;
}

} // namespace

INT UiDropHiddenChoices(SettingContext* ctx, HWND owner, UiChoices before,
                        const ItemRecord* changed, bool tellTurnedOff, const WCHAR* shown) {
    // The notice's own loop must not drop again what it tells.
    static thread_local bool telling = false;
    if (ctx == nullptr || ctx->work == nullptr || ctx->pages.first == nullptr || telling) {
        return 0;
    }
    const auto listed = [](const std::vector<ItemRecord*>& items, const ItemRecord* item) {
        return std::find(items.begin(), items.end(), item) != items.end();
    };
    std::u16string names;
    INT dropped = 0;
    const auto tell = [&](const PageRecord& page, const ControlRecord& control) {
        const std::u16string caption = CaptionOf(ctx, page, control);
        if (!caption.empty()) {
            names += (names.empty() ? u"" : u", ") + caption;
        }
        ++dropped;
    };
    const std::vector<ShownSwitch> now = SwitchesOn(ctx);
    for (const ShownSwitch& s : now) {
        if (s.hidden && !listed(before.hidden, s.item)) {
            StgResetItemToDefault(ctx, s.item);
            tell(*s.page, *s.control);
        }
    }
    // What the change's own rules turned off.
    for (WORD p = 0; tellTurnedOff && p < ctx->pages.count; ++p) {
        const PageRecord& page = ctx->pages.first[p];
        for (SHORT c = 0; page.controls != nullptr && c < page.controlCount; ++c) {
            const ControlRecord& control = page.controls[c];
            ItemRecord* item = control.item;
            if (item == nullptr || item == changed || !listed(before.on, item) ||
                std::any_of(now.begin(), now.end(),
                            [&](const ShownSwitch& s) { return s.item == item; })) {
                continue;
            }
            if (!Names(shown, CaptionOf(ctx, page, control))) {
                tell(page, control);
            }
            // told once, at its first control
            before.on.erase(std::find(before.on.begin(), before.on.end(), item));
        }
    }
    // The tray or job type picked, moved by the change's rules.
    for (const auto& [item, picked] :
         {std::pair{kTrayItem, &before.tray}, std::pair{kJobTypeItem, &before.jobType}}) {
        if (tellTurnedOff && picked->picked && !picked->text.empty() &&
            (changed == nullptr || StgRecordItem(changed) != item) &&
            StgGetItemOption(ctx, item) != picked->value && !Names(shown, picked->text)) {
            names += (names.empty() ? u"" : u", ") + picked->text;
            ++dropped;
        }
    }
    // The order of pages that read right to left, replaced by the change's
    // rules with one that does not (the printer offers no right-to-left
    // order of the pages per sheet picked).
    const UiPicked& order = before.rightToLeft;
    if (tellTurnedOff && order.picked && !order.text.empty() &&
        (changed == nullptr || static_cast<DWORD>(changed->id) != ItemId(kNupOrderItem)) &&
        StgGetItem(ctx, SettingItem::zdmFuncSelectNup) != 0 && !RightToLeftOrder(ctx) &&
        !Names(shown, order.text)) {
        names += (names.empty() ? u"" : u", ") + order.text;
        ++dropped;
    }
    if (dropped == 0) {
        return 0;
    }
    telling = true;
    ShowDropped(ctx, owner, names);
    telling = false;
    return dropped;
}

namespace {

// The settings each document sheet's device mode came with, by its
// context, until its first page compares them with what the merge kept.
std::mutex gHandedInLock;
std::map<const SettingContext*, std::unique_ptr<SettingsBlock>>& HandedIn() {
    static std::map<const SettingContext*, std::unique_ptr<SettingsBlock>> handed;
    return handed;
}

// The settings as the caller's private part came, before the merge's rules.
void KeepPrivatePart(void* user, SettingContext* ctx, StgMergeStep step) {
    if (step == kMergeStepPrivate) {
        *static_cast<SettingsBlock*>(user) = *ctx->settings;
    }
}

} // namespace

BOOL UiMergeHandedIn(SettingContext* ctx, const void* input, std::size_t held, DWORD flags) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return StgMergeDevmode(ctx, input, held, flags);
    }
    // A stored device mode is the context's own settings before the merge.
    auto handed = std::make_unique<SettingsBlock>(*ctx->settings);
    const StgMergeObserver observer{KeepPrivatePart, handed.get()};
    if (!StgMergeDevmodeObserved(ctx, input, held, flags, &observer)) {
        return FALSE;
    }
    // The tray as the caller's public field gives it (the merge turns a
    // tray the printer lost to another before the private part is read).
    LONG_PTR tray = 0;
    ItemRecord* trayRecord = StgFindItem(ctx, SettingItem::dmDefaultSource);
    if (trayRecord != nullptr &&
        StgCallerPublicValue(static_cast<const BYTE*>(input), input != nullptr ? held : 0,
                             ItemId(SettingItem::dmDefaultSource), &tray)) {
        SettingsBlock* merged = ctx->settings;
        ctx->settings = handed.get();
        StgWriteRaw(ctx, trayRecord, tray);
        ctx->settings = merged;
    }
    const std::lock_guard<std::mutex> hold(gHandedInLock);
    HandedIn()[ctx] = std::move(handed);
    return TRUE;
}

void UiTellHandedInDrops(SettingContext* ctx, HWND owner) {
    std::unique_ptr<SettingsBlock> handed;
    {
        const std::lock_guard<std::mutex> hold(gHandedInLock);
        const auto found = HandedIn().find(ctx);
        if (found == HandedIn().end()) {
            return;
        }
        handed = std::move(found->second);
        HandedIn().erase(found);
    }
    if (ctx->work == nullptr || ctx->pages.first == nullptr) {
        return;
    }
    // The switches and the trays as they came, then as the sheet holds them.
    struct Tray {
        ItemRecord* record;
        LONG_PTR came;
        std::u16string cameText;
    };
    SettingsBlock* merged = ctx->settings;
    ctx->settings = handed.get();
    const std::vector<ShownSwitch> came = SwitchesOn(ctx);
    std::vector<Tray> trays;
    for (const SettingItem item : kTrayItems) {
        if (ItemRecord* record = StgFindItem(ctx, item)) {
            trays.push_back({record, StgReadRaw(ctx, record), ListText(ctx, item)});
        }
    }
    ctx->settings = merged;
    const std::vector<ShownSwitch> now = SwitchesOn(ctx);
    std::u16string names;
    for (const ShownSwitch& s : came) {
        if (std::none_of(now.begin(), now.end(),
                         [&](const ShownSwitch& n) { return n.item == s.item; })) {
            const std::u16string caption = CaptionOf(ctx, *s.page, *s.control);
            if (!caption.empty()) {
                names += (names.empty() ? u"" : u", ") + caption;
            }
        }
    }
    for (const Tray& tray : trays) {
        if (StgReadRaw(ctx, tray.record) != tray.came && !tray.cameText.empty()) {
            names += (names.empty() ? u"" : u", ") + tray.cameText;
        }
    }
    if (!names.empty()) {
        ShowDropped(ctx, owner, names);
    }
}

void UiForgetHandedInDrops(const SettingContext* ctx) {
    const std::lock_guard<std::mutex> hold(gHandedInLock);
    HandedIn().erase(ctx);
}

INT UiTellPresetLeavesOut(SettingContext* ctx, HWND owner) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->pages.first == nullptr) {
        return 0;
    }
    constexpr DWORD kDevmodeArea = 1;
    // What a new document of the printer starts with: a choice the sheet
    // holds as well is no choice the person made.
    SettingContext* fresh = StgOpenContext(ctx->printer, ctx->printer, nullptr, kKindGeneral);
    const auto startsWith = [&](SettingItem setting) {
        return fresh != nullptr && fresh->settings != nullptr
                   ? StgGetItemOption(fresh, setting)
                   : static_cast<LONG_PTR>(DscGetItemDefault(ctx, ItemId(setting)));
    };
    std::vector<const ItemRecord*> named;
    std::u16string names;
    for (WORD p = 0; p < ctx->pages.count; ++p) {
        const PageRecord& page = ctx->pages.first[p];
        if ((page.flags & kPageDevice) != 0) {
            continue;
        }
        for (SHORT c = 0; page.controls != nullptr && c < page.controlCount; ++c) {
            const ControlRecord& control = page.controls[c];
            const ItemRecord* item = control.item;
            if (item == nullptr || control.ruleNode == nullptr ||
                (item->flags & kItemGroupPreset) != 0 ||
                std::ranges::find(named, item) != named.end()) {
                continue;
            }
            const DWORD type = StgDescriptorType(StgItemDescriptor(item));
            const SettingItem setting = StgRecordItem(item);
            if (StgDescriptorArea(StgItemDescriptor(item)) != kDevmodeArea ||
                (!StgIsBitType(type) && !StgIsIntegerType(type)) ||
                setting == SettingItem::zdmPresetNo ||
                StgGetItemOption(ctx, setting) == startsWith(setting) ||
                StgComputeControlRecordHide(ctx, &control) != 0) {
                continue;
            }
            std::u16string text;
            if (control.kind == KindId(ControlKind::CheckBox)) {
                text = CaptionOf(ctx, page, control);
            } else if (SymbolOf(control)) {
                WCHAR value[kDroppedCaptionChars]{};
                StgFormatItemValue(ctx, SymbolOf(control), value, kDroppedCaptionChars);
                text = value;
                // A user quality place by the name its quality was kept under.
                WCHAR name[kDroppedCaptionChars]{};
                if (setting == SettingItem::zdmUserPrintMacro) {
                    StgGetItemText(ctx, StgFindItem(ctx, SettingItem::wdmUserSetName), name);
                }
                if (name[0] != 0) {
                    text += std::u16string(u" (") + name + u")";
                }
            }
            if (text.empty()) {
                continue;
            }
            named.push_back(item);
            names += (names.empty() ? u"" : u"\r\n") + text;
        }
    }
    if (fresh != nullptr) {
        StgCloseContext(fresh);
    }
    if (named.empty()) {
        return 0;
    }
    MessageBoxRequest request{};
    request.message = TextId::PresetLeavesOut;
    request.iconFlags = MB_ICONINFORMATION;
    request.buttonFlags = MB_OK;
    request.insertKind = kInsertText;
    request.inserts = names.c_str();
    UiComposeMessageBox(ctx, &request, owner);
    return static_cast<INT>(named.size());
}
