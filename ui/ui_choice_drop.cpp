// Switches the rules hide while they are on: turned off and told (see
// ui_choice_drop.h).

#include "ui/ui_choice_drop.h"

#include "description/node_queries.h"
#include "platform/user/window_template.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/item_validate.h"
#include "settings/option_lists.h"
#include "settings/page_ids.h"
#include "settings/ui_records.h"
#include "uicommon/ui_message_box.h"
#include "uicommon/ui_strings.h"

#include <algorithm>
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
            const auto id = static_cast<DWORD>(control.item->id);
            const LONG_PTR value = StgGetItemOptionOfId(ctx, id);
            if (value == 0 || value == DscGetItemDefault(ctx, id)) {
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
    return taken;
}

INT UiDropHiddenChoices(SettingContext* ctx, HWND owner, UiChoices before,
                        const ItemRecord* changed, bool tellTurnedOff) {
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
            tell(page, control);
            // told once, at its first control
            before.on.erase(std::find(before.on.begin(), before.on.end(), item));
        }
    }
    if (dropped == 0) {
        return 0;
    }
    telling = true;
    MessageBoxRequest request{};
    request.messageId = kUiMessageChoicesDropped;
    request.iconFlags = MB_ICONINFORMATION;
    request.buttonFlags = MB_OK;
    request.insertKind = kInsertText;
    request.inserts = names.c_str();
    UiComposeMessageBox(ctx, &request, owner);
    telling = false;
    return dropped;
}
