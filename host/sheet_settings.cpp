// What the property sheets let a user set (see sheet_settings.h).
#include "host/sheet_settings.h"

#include "config/cfg_printer_info.h"
#include "context/context_open.h"
#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "modules/option_list.h"
#include "platform/resources/module_resource.h"
#include "platform/user/window_template.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/page_ids.h"
#include "settings/predicates_model.h"
#include "settings/setting_context.h"
#include "settings/vocab_lookup.h"
#include "uicommon/ui_strings.h"

#include <map>
#include <set>
#include <strings.h>

namespace zelp::host {
namespace {

// Control kinds by what they are to a listing.
// The pages of the document sheet and the dialogs opened from its pages.
constexpr WORD kDocumentPages = kPageDocument | kPageSubDialog | kPageSubSheet;
// The storage area of the device mode.
constexpr DWORD kDeviceArea = 2;

// The settings a page of the sheets offers but a user does not set: the
// preset a page loads (a list of stored settings, not a setting), the look
// of the sheet itself and the administrator's locks of the Limitations
// dialog.
bool IsInternalItem(const ItemRecord* record) {
    const std::string name = SettingItemName(record);
    return record->id == ItemId(SettingItem::zdmPresetNo) ||
           record->id == ItemId(SettingItem::zdmUIModeChange) || name.rfind("zdmLock", 0) == 0;
}

// The controls a user sets a value with (not texts, pictures, frames,
// buttons or the arrows of an edit).
bool IsValueControl(WORD kind) {
    return kind != KindId(ControlKind::ValueText) && kind != KindId(ControlKind::ValuePicture) &&
           kind != KindId(ControlKind::GroupFrame) && kind != KindId(ControlKind::OwnerButton) &&
           kind != KindId(ControlKind::Spin);
}

const platform::DialogItemSpec* ItemOf(const platform::DialogSpec& spec, DWORD id,
                                       std::size_t* index) {
    for (std::size_t i = 0; i < spec.items.size(); ++i)
        if (spec.items[i].id == id) {
            *index = i;
            return &spec.items[i];
        }
    return nullptr;
}

// The page's template as the language module holds it.
bool ReadPageTemplate(SettingContext* ctx, WORD pageId, platform::DialogSpec& spec) {
    HMODULE module = UiGetLanguageResources(ctx);
    HRSRC found =
        module != nullptr ? FindResourceW(module, MAKEINTRESOURCEW(pageId), RT_DIALOG) : nullptr;
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    std::string why;
    return bytes != nullptr &&
           platform::ReadDialogTemplate(static_cast<const BYTE*>(bytes),
                                        SizeofResource(module, found), spec, &why);
}

ItemRecord* BoundItem(SettingContext* ctx, const ControlRecord& control) {
    return StgFindItemBySymbol(ctx, SymbolOf(control));
}

// A check box that turns a function on (zdmFuncSelectWaterMark and the like).
bool IsFunctionSwitch(SettingContext* ctx, const ControlRecord& box) {
    const ItemRecord* record = BoundItem(ctx, box);
    return record != nullptr && SettingItemName(record).find("FuncSelect") != std::string::npos;
}

// Whether the description greys a control's setting while a box is off
// and not while it is on (the user quality list waits for its box).
bool WaitsForBox(SettingContext* ctx, const ControlRecord& box, const ControlRecord& control) {
    ItemRecord* switched = BoundItem(ctx, box);
    const ItemRecord* record = BoundItem(ctx, control);
    const ItemNode* node =
        record != nullptr ? DscFindEffectiveItemNode(ctx, static_cast<DWORD>(record->id)) : nullptr;
    if (switched == nullptr || node == nullptr)
        return false;
    const LONG_PTR kept = StgReadRaw(ctx, switched);
    StgWriteRaw(ctx, switched, 0);
    const bool greyedOff = DscIsOptionHidden(node, 0, ctx) != 0;
    StgWriteRaw(ctx, switched, 1);
    const bool greyedOn = DscIsOptionHidden(node, 0, ctx) != 0;
    StgWriteRaw(ctx, switched, kept);
    return greyedOff && !greyedOn;
}

// Buttons and pictures: what may stand between a list and the box it waits for.
bool IsButtonOrPicture(WORD kind) {
    return kind == KindId(ControlKind::OwnerButton) ||
           kind == KindId(ControlKind::DualLabelButton) ||
           kind == KindId(ControlKind::ValuePicture);
}

// The text a page labels a control with: a check box its own, a radio
// button the frame around its group (the dialog's caption where the group
// has none), a list the function switch right before it or the box it
// waits for (with only buttons and pictures between), anything else the text or frame
// before it in the page's order.
std::string LabelOf(SettingContext* ctx, const PageRecord& page, const platform::DialogSpec& spec,
                    const ControlRecord& control) {
    std::size_t at = 0;
    const platform::DialogItemSpec* item = ItemOf(spec, control.controlId, &at);
    if (item == nullptr)
        return {};
    if (control.kind == KindId(ControlKind::CheckBox))
        return LabelText(item->title.text);
    const std::span<const PageRecord> pages(ctx->pages.first, ctx->pages.count);
    bool buttonsBetween = true;
    for (const std::size_t next = at; at-- > 0;) {
        const ControlRecord* before =
            StgFindControl(pages, &page, UiControlFromNumber(spec.items[at].id));
        const WORD kind = before != nullptr ? before->kind : 0;
        const std::string text = LabelText(spec.items[at].title.text);
        const bool list = control.kind != KindId(ControlKind::RadioButton) &&
                          control.kind != KindId(ControlKind::CheckBox);
        // A function's switch right before a list is the list's label
        // ("Stamp" and the stamp list), and so is the box a list waits for
        // ("User quality" and the list of user qualities).
        if (list && kind == KindId(ControlKind::CheckBox) && !text.empty() &&
            ((at + 1 == next && IsFunctionSwitch(ctx, *before)) ||
             (buttonsBetween && WaitsForBox(ctx, *before, control))))
            return text;
        buttonsBetween = buttonsBetween && IsButtonOrPicture(kind);
        if ((kind == KindId(ControlKind::GroupFrame) ||
             (kind == KindId(ControlKind::ValueText) &&
              control.kind != KindId(ControlKind::RadioButton))) &&
            !text.empty())
            return text;
    }
    return control.kind == KindId(ControlKind::RadioButton) ? LabelText(spec.title) : std::string{};
}

// Every value control of the pages of a kind with the item it sets.
template <typename Visit> void ForEachBound(SettingContext* ctx, WORD pageKinds, Visit visit) {
    for (WORD p = 0; p < ctx->pages.count; ++p) {
        PageRecord& page = ctx->pages.first[p];
        if ((page.flags & pageKinds) == 0 || page.flags > 0xFF)
            continue; // the file dialogs set nothing
        platform::DialogSpec spec;
        const bool read = ReadPageTemplate(ctx, page.pageId, spec);
        for (SHORT c = 0; page.controls != nullptr && c < page.controlCount; ++c) {
            const ControlRecord& control = page.controls[c];
            ItemRecord* record = IsValueControl(control.kind) ? BoundItem(ctx, control) : nullptr;
            if (record != nullptr)
                visit(page, control, record, read ? LabelOf(ctx, page, spec, control) : "",
                      read ? LabelText(spec.title) : "");
        }
    }
}

DWORD AreaOf(const ItemRecord* record) {
    return StgDescriptorArea(StgItemDescriptor(record));
}

} // namespace

std::string LabelText(const std::u16string& text) {
    std::u16string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown.push_back(text[i] == u'\n' ? u' ' : text[i]);
    }
    while (!shown.empty() && (shown.back() == u':' || shown.back() == u'\uFF1A' ||
                              shown.back() == u' ' || shown.back() == u'.'))
        shown.pop_back();
    return U(shown);
}

std::vector<SheetSetting> DocumentSheetSettings(SettingContext* ctx) {
    std::vector<SheetSetting> settings;
    std::map<DWORD, std::size_t> seen; // item -> its entry
    ForEachBound(
        ctx, kDocumentPages,
        [&](PageRecord& page, const ControlRecord& control, ItemRecord* record,
            const std::string& label, const std::string& title) {
            if ((page.flags & kPageDevice) != 0 || AreaOf(record) != kDevmodeArea ||
                IsInternalItem(record) || DscFindEffectiveItemNode(ctx, record->id) == nullptr)
                return;
            const auto [at, fresh] = seen.emplace(static_cast<DWORD>(record->id), settings.size());
            if (fresh)
                settings.push_back({record, page.pageId, control.controlId, label, title, {}});
            else if (settings.back().record == record && settings.back().label.empty())
                settings.back().label = label;
            settings[at->second].controls.emplace_back(&page, &control);
        });
    return settings;
}

bool IsRowInstalled(SettingContext* ctx, const OptionCheckRow* row) {
    return FmIsOptionInstalled(ctx, row) != FALSE;
}

std::vector<InstalledOption> InstalledOptions(SettingContext* ctx) {
    std::vector<InstalledOption> options;
    if (ItemRecord* list = StgFindItem(ctx, SettingItem::ZPD_IDC_OPTION_CHOICE_OPTION)) {
        for (const NamedOption& o : OptionsOf(ctx, list)) {
            const OptionCheckRow* row =
                FmFindOptionRow(static_cast<DWORD>(o.optionValue), StgGetModelCode(ctx));
            if (row != nullptr && !o.keyword.empty())
                options.push_back({o.keyword, o.text, row, nullptr});
        }
    }
    std::set<DWORD> seen;
    ForEachBound(ctx, kPageDevice,
                 [&](const PageRecord&, const ControlRecord&, ItemRecord* record,
                     const std::string& label, const std::string&) {
                     if (AreaOf(record) == kDeviceArea && !OptionsOf(ctx, record).empty() &&
                         seen.insert(static_cast<DWORD>(record->id)).second)
                         options.push_back({SettingItemName(record), label, nullptr, record});
                 });
    return options;
}

std::string DeviceSheetPlace(SettingContext* ctx, const ItemRecord* record) {
    std::string place;
    ForEachBound(ctx, kPageDevice,
                 [&](const PageRecord&, const ControlRecord&, ItemRecord* bound,
                     const std::string& label, const std::string& title) {
                     if (bound == record && place.empty() && !title.empty())
                         place = "the device sheet's " + title + " page sets it" +
                                 (label.empty() ? "" : " (\"" + label + "\"") +
                                 (label.empty() ? " (" : "; ") + "'zelphost sheet device \"" +
                                 U(StgGetPrinterName(ctx)) + "\"' opens the sheet)";
                 });
    return place;
}

std::string DeviceSetCommand(SettingContext* ctx, const InstalledOption& option,
                             const std::string& value) {
    const WCHAR* printer = StgGetPrinterName(ctx);
    return "'zelphost device set \"" + U(printer != nullptr ? printer : u"") + "\" " + option.name +
           "=" +
           (!value.empty()          ? value
            : option.row != nullptr ? "on"
                                    : "VALUE") +
           "'";
}

std::string NotInDevmodeText(SettingContext* ctx, const ItemRecord* record,
                             const std::string& name) {
    if (AreaOf(record) == kDevmodeArea)
        return {};
    std::string instead;
    for (const InstalledOption& o : InstalledOptions(ctx)) {
        const bool named =
            o.record == record || (o.row != nullptr && (o.row->itemA == StgRecordItem(record) ||
                                                        o.row->itemB == StgRecordItem(record)));
        if (named)
            instead = "; set it with " + DeviceSetCommand(ctx, o);
    }
    if (const std::string place = DeviceSheetPlace(ctx, record); instead.empty() && !place.empty())
        return name + " is no setting of the device mode: " + place;
    return name + " is no setting of the device mode" +
           (AreaOf(record) == kDeviceArea
                ? " but of the printer's installed device" +
                      (instead.empty() ? std::string(" ('zelphost options' lists "
                                                     "the installed options)")
                                       : instead)
                : std::string(" but a working item of the interface"));
}

const InstalledOption* FindInstalledOption(const std::vector<InstalledOption>& options,
                                           const std::string& word) {
    for (const InstalledOption& o : options)
        if (strcasecmp(o.name.c_str(), word.c_str()) == 0)
            return &o;
    return nullptr;
}

} // namespace zelp::host
