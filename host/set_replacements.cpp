// What became of the values asked for with --set (see set_replacements.h).
#include "host/set_replacements.h"

#include "host/refusal_reasons.h"
#include "host/sheet_settings.h"

#include "config/cfg_devmode_merge.h"
#include "config/cfg_free_sizes.h"
#include "config/cfg_job_secrets.h"
#include "config/cfg_locks_admin.h"
#include "config/cfg_public_devmode.h"
#include "config/cfg_quality_list.h"
#include "context/context_open.h"
#include "description/item_validate.h"
#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "platform/kernel/text.h"
#include "platform/resources/module_resource.h"
#include "platform/spooler/spooler_driver.h"
#include "settings/custom_size_limits.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/item_record.h"
#include "settings/public_devmode.h"
#include "settings/settings_block.h"
#include "uicommon/ui_strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zelp::host {

namespace {

constexpr LONG_PTR kSimplex = 1; // dmDuplex's one-sided value
constexpr SettingItem kDuplexSettings[] = {SettingItem::zdmFuncSelectDuplex,
                                           SettingItem::zdmDuplexType};

void RunTransacts(SettingContext* ctx, DWORD item) {
    DscRunNodeTransacts(DscFindEffectiveItemNode(ctx, item), ctx);
}

} // namespace

void FollowAskedValues(SettingContext* ctx, const std::vector<ItemRecord*>& written) {
    bool duplex = false;
    bool quality = false;
    for (const ItemRecord* record : written) {
        if (record->id == ItemId(SettingItem::dmPrintQuality)) {
            StgSyncResolutionFromQuality(ctx->settings, ctx);
        } else if (record->id == ItemId(SettingItem::dmDuplex)) {
            StgApplyPublicDuplex(ctx);
            duplex = true;
        } else if (record->id == ItemId(SettingItem::zdmUseUserMacro) ||
                   record->id == ItemId(SettingItem::zdmUserPrintMacro)) {
            quality = true;
        }
    }
    // A user quality picked brings the settings it keeps, its resolution
    // with the rules that resolution runs, as a sheet's pick of it does.
    const LONG_PTR slot = quality ? StgGetUserMacroSlot(ctx) : -1;
    if (slot >= 0) {
        CfgLoadQuality(ctx, static_cast<INT>(slot));
        RunTransacts(ctx, ItemId(SettingItem::zdmDstResolutionW));
    }
    for (const ItemRecord* record : written) {
        RunTransacts(ctx, static_cast<DWORD>(record->id));
    }
    if (duplex) {
        for (const SettingItem item : kDuplexSettings) {
            RunTransacts(ctx, ItemId(item));
        }
    }
}

void WriteAskedValuesTogether(SettingContext* ctx, const std::vector<AskedValue>& asked) {
    for (const AskedValue& a : asked) {
        ItemRecord* record = FindSettingItem(ctx, a.name);
        if (record == nullptr) {
            continue;
        }
        const DWORD type = StgDescriptorType(StgItemDescriptor(record));
        LONG_PTR value = 0;
        std::string why;
        if ((StgIsBitType(type) || StgIsIntegerType(type)) &&
            NotInDevmodeText(ctx, record, a.name).empty() &&
            ParseItemValue(ctx, record, a.name, a.text, &value, &why)) {
            StgWriteRaw(ctx, record, value);
        }
    }
}

// The value as a --set takes it: its word, else its number.
std::string TypedValueText(SettingContext* ctx, ItemRecord* record) {
    const LONG_PTR now = StgReadRaw(ctx, record);
    const ItemNode* node = DscFindEffectiveItemNode(ctx, static_cast<DWORD>(record->id));
    if (node != nullptr && DscGetNodeBaseType(node) == kDscTypeBoolean && (now == 0 || now == 1))
        return now != 0 ? "on" : "off";
    for (const NamedOption& o : OptionsOf(ctx, record))
        if (o.raw == now && !o.keyword.empty())
            return o.keyword;
    return ItemValueText(ctx, record);
}

void DropExcludedValues(SettingContext* ctx, const std::vector<ItemRecord*>& written) {
    for (ItemRecord* record : written)
        if (IsExcludedNow(ctx, record, StgReadRaw(ctx, record)))
            StgResetItemToDefault(ctx, record);
}

std::vector<AskedValue> AskedValues(const std::vector<std::string>& pairs) {
    std::vector<AskedValue> asked;
    for (const std::string& pair : pairs) {
        const std::size_t eq = pair.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        asked.push_back({pair.substr(0, eq), pair.substr(eq + 1)});
    }
    return asked;
}

int ReportReplacedValues(const std::string& verb, SettingContext* ctx,
                         const std::vector<AskedValue>& asked) {
    int replaced = 0;
    for (const AskedValue& a : asked) {
        ItemRecord* record = FindSettingItem(ctx, a.name);
        LONG_PTR value = 0;
        std::string why;
        if (record == nullptr || !ParseItemValue(ctx, record, a.name, a.text, &value, &why)) {
            continue; // refused before anything was set
        }
        // The value as its storage holds it (a byte keeps its low bits).
        const LONG_PTR held = StgReadRaw(ctx, record);
        const LONG_PTR now = StgGetItem(ctx, StgRecordItem(record));
        if (now == value || held == value) {
            continue;
        }
        const std::string words = ItemValueWords(ctx, record);
        // dmDuplex is the public face of the two-sided switch.
        ItemRecord* duplexOn = record->id == ItemId(SettingItem::dmDuplex)
                                   ? StgFindItem(ctx, kDuplexSettings[0])
                                   : nullptr;
        std::string reason = duplexOn != nullptr && value != kSimplex
                                 ? WhyNotKept(ctx, duplexOn, 1)
                                 : WhyNotKept(ctx, record, value);
        if (reason.empty())
            reason = "the printer's rules do not keep it";
        // In the form it was typed in: a number as a number (with its
        // words), a word as the word --set takes (on, off, AUTO).
        const bool number =
            !a.text.empty() && a.text.find_first_not_of("0123456789") == std::string::npos;
        const std::string shown =
            number ? ItemValueText(ctx, record) + (words.empty() ? "" : " = " + words)
                   : TypedValueText(ctx, record);
        std::fprintf(stderr, "zelphost: %s: %s=%s was replaced by %s: %s\n", verb.c_str(),
                     ShownBytes(a.name).c_str(), ShownBytes(a.text).c_str(), shown.c_str(),
                     reason.c_str());
        ++replaced;
    }
    return replaced;
}

namespace {

// The settings as a merge has taken the caller's device mode, before a
// lock puts the printer's locked values in: its private part as it came,
// before the public fields' rules (which read the lock bits) ran, and its
// public fields once taken.  And the settings just before and after the
// merge checked every value: a value the check takes away is one the
// printer no longer offers (a finisher's output tray once the finisher was
// removed).
struct HandedIn {
    std::unique_ptr<SettingsBlock> privatePart;
    std::unique_ptr<SettingsBlock> publicPart;
    std::unique_ptr<SettingsBlock> unchecked;
    std::unique_ptr<SettingsBlock> checked;
    // The block that holds the record's value as handed in.
    SettingsBlock* For(SettingContext* ctx, ItemRecord* record) const {
        const BYTE* at = StgItemStorage(ctx, record);
        const bool isPublic = at != nullptr && at >= ctx->settings->bytes &&
                              at < ctx->settings->bytes + StgPublicDevmodeSize;
        return isPublic ? publicPart.get() : privatePart.get();
    }
};

void KeepHandedIn(void* user, SettingContext* ctx, StgMergeStep step) {
    auto* handed = static_cast<HandedIn*>(user);
    if (step == kMergeStepPrivate && !handed->privatePart)
        handed->privatePart = std::make_unique<SettingsBlock>(*ctx->settings);
    if (step == kMergeStepPublic && !handed->publicPart)
        handed->publicPart = std::make_unique<SettingsBlock>(*ctx->settings);
    if (step < kMergeStepValidate && !handed->checked) {
        if (!handed->unchecked)
            handed->unchecked = std::make_unique<SettingsBlock>(*ctx->settings);
        else
            *handed->unchecked = *ctx->settings;
    }
    if (step == kMergeStepValidate && !handed->checked)
        handed->checked = std::make_unique<SettingsBlock>(*ctx->settings);
}

// Whether the merge's check of every value changed the record's.
bool TakenByCheck(SettingContext* ctx, ItemRecord* record, const HandedIn& handed) {
    if (!handed.unchecked || !handed.checked)
        return false;
    SettingsBlock* merged = ctx->settings;
    ctx->settings = handed.unchecked.get();
    const LONG_PTR before = StgReadRaw(ctx, record);
    ctx->settings = handed.checked.get();
    const LONG_PTR after = StgReadRaw(ctx, record);
    ctx->settings = merged;
    return before != after;
}

} // namespace

int ReportReplacedStoredValues(const std::string& verb, HANDLE printer,
                               const std::vector<BYTE>& devmode, bool locksOnly,
                               const std::vector<std::string>& pairs) {
    SettingContext* ctx = StgOpenContext(printer, printer, nullptr, kKindLegacy);
    if (ctx == nullptr)
        return 0;
    const std::vector<BYTE> handed =
        !devmode.empty()
            ? devmode
            : std::vector<BYTE>(ctx->settings->bytes, ctx->settings->bytes + StgDevmodeSize);
    std::vector<ItemRecord*> asked;
    for (const AskedValue& a : AskedValues(pairs)) {
        asked.push_back(FindSettingItem(ctx, a.name));
    }
    int replaced = 0;
    HandedIn snapshot;
    const StgMergeObserver observer{KeepHandedIn, &snapshot};
    if (StgMergeDevmodeObserved(ctx, handed.data(), handed.size(), kMergeGraphics, &observer)) {
        const auto stored = std::make_unique<SettingsBlock>(*ctx->settings);
        const auto given = std::make_unique<SettingsBlock>();
        if (StgMergeDevmode(ctx, handed.data(), handed.size(), kJobStartMerge)) {
            for (const SheetSetting& shown : DocumentSheetSettings(ctx)) {
                ItemRecord* record = shown.record;
                const DWORD type = StgDescriptorType(StgItemDescriptor(record));
                if (!StgIsBitType(type) && !StgIsIntegerType(type))
                    continue; // a text
                if (std::ranges::find(asked, record) != asked.end())
                    continue; // told as an asked value
                // A value a lock holds is told against what was handed in.
                const bool locked = !LockHolding(ctx, record).empty();
                if (locksOnly && !locked)
                    continue;
                SettingsBlock* merged = ctx->settings;
                SettingsBlock* asHanded = locked ? snapshot.For(ctx, record) : nullptr;
                // A public field as the device mode gives it: the merge
                // already turns a tray the printer lost to another.  A
                // value the merge's check took away, as it came to it.
                *given = *stored;
                ctx->settings = given.get();
                LONG_PTR asGiven = 0;
                if (asHanded != nullptr)
                    ctx->settings = asHanded;
                else if (StgCallerPublicValue(handed.data(), handed.size(),
                                              static_cast<DWORD>(record->id), &asGiven))
                    StgWriteRaw(ctx, record, asGiven);
                else if (TakenByCheck(ctx, record, snapshot))
                    ctx->settings = snapshot.unchecked.get();
                const LONG_PTR was = StgReadRaw(ctx, record);
                const std::string wasText = TypedValueText(ctx, record);
                ctx->settings = merged;
                if (StgReadRaw(ctx, record) == was)
                    continue;
                std::string reason = WhyNotKept(ctx, record, was);
                if (reason.empty())
                    reason = "the printer's rules do not keep it";
                std::fprintf(stderr, "zelphost: %s: %s=%s is replaced by %s in a job: %s\n",
                             verb.c_str(), SettingItemName(record).c_str(), wasText.c_str(),
                             TypedValueText(ctx, record).c_str(), reason.c_str());
                ++replaced;
            }
        }
    }
    StgFreeContext(ctx, kCloseFreeNow);
    return replaced;
}

int ReportReplacedPrintValues(const std::string& verb, HANDLE printer,
                              const std::vector<std::string>& pairs,
                              const std::vector<BYTE>& devmode) {
    if (pairs.empty() || devmode.empty()) {
        return 0;
    }
    SettingContext* ctx = StgOpenContext(printer, printer, nullptr, kKindLegacy);
    if (ctx == nullptr) {
        return 0;
    }
    int replaced = 0;
    if (StgMergeDevmode(ctx, devmode.data(), devmode.size(), kMergeGraphics) &&
        StgMergeDevmode(ctx, devmode.data(), devmode.size(), kJobStartMerge)) {
        replaced = ReportReplacedValues(verb, ctx, AskedValues(pairs));
    }
    StgFreeContext(ctx, kCloseFreeNow);
    return replaced;
}

} // namespace zelp::host

namespace zelp::host {
namespace {

// A text of the language module, its %s filled in order.
std::string LanguageText(SettingContext* ctx, TextId id, const std::vector<std::string>& fill) {
    WCHAR text[1024] = {};
    const INT n = LoadStringW(UiGetLanguageResources(ctx), TextNumber(id), text, 1024);
    std::string shown = n > 0 ? U(std::u16string(text, static_cast<std::size_t>(n))) : "";
    std::size_t at = 0;
    for (const std::string& f : fill) {
        at = shown.find("%s", at);
        if (at == std::string::npos)
            break;
        shown.replace(at, 2, f);
        at += f.size();
    }
    return shown;
}

// A size in 0.1 mm as the slot list shows its sizes: in inches when it
// shows them so, else in millimetres.
std::string SizeText(long widthTenthMm, long lengthTenthMm, bool inches) {
    char text[64];
    if (inches)
        std::snprintf(text, sizeof text, "%.2f x %.2f in", widthTenthMm / 254.0,
                      lengthTenthMm / 254.0);
    else
        std::snprintf(text, sizeof text, "%.1f x %.1f mm", widthTenthMm / 10.0,
                      lengthTenthMm / 10.0);
    return text;
}

// The device mode's named custom size, when the slot it names was renamed
// or resized since it was set up: the words that say so, else "".
std::string RedefinedNamedSize(SettingContext* ctx, const std::vector<BYTE>& devmode) {
    if (devmode.size() < sizeof(DEVMODEW))
        return {};
    DEVMODEW dm{};
    std::memcpy(&dm, devmode.data(), sizeof dm);
    const DWORD slot = StgGetFreeSizeSlot(dm.dmPaperSize);
    if ((dm.dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH)) != (DM_PAPERWIDTH | DM_PAPERLENGTH) ||
        slot >= kFreeSizeSlotCount || !StgIsListedCustomPaper(dm.dmPaperSize, ctx))
        return {};
    CfgReloadFreeSizes(ctx);
    const FreeSizeSlot& now = ctx->work->freeSizeSlots[slot];
    // 1/1200 inch to 0.1 mm, rounded.
    const long width = (static_cast<long>(now.width) * 254 + 600) / 1200;
    const long length = (static_cast<long>(now.length) * 254 + 600) / 1200;
    const auto near = [](long a, long b) { return a - b <= 1 && b - a <= 1; };
    const bool sameSize = (near(width, dm.dmPaperWidth) && near(length, dm.dmPaperLength)) ||
                          (near(width, dm.dmPaperLength) && near(length, dm.dmPaperWidth));
    std::u16string was;
    for (const WCHAR c : dm.dmFormName) {
        if (c == 0)
            break;
        was.push_back(c);
    }
    std::u16string name;
    const std::size_t userChars = strnlen(now.userName, sizeof now.userName);
    for (std::size_t i = 0; i < userChars; ++i)
        name.push_back(static_cast<unsigned char>(now.userName[i]));
    WCHAR wide[64] = {};
    const int chars =
        MultiByteToWideChar(CP_ACP, 0, now.userName, static_cast<int>(userChars), wide, 63);
    if (chars > 0)
        name.assign(wide, static_cast<std::size_t>(chars));
    const bool sameName = was.empty() || was == name;
    if (sameSize && sameName)
        return {};
    const bool inches = std::strstr(now.labelName, " in)") != nullptr;
    const std::string wasText = SizeText(dm.dmPaperWidth, dm.dmPaperLength, inches);
    return LanguageText(ctx, TextId::NamedSizeRedefined,
                        {was.empty() ? wasText : "\"" + U(was) + "\" (" + wasText + ")", U(name),
                         SizeText(width, length, inches)});
}

} // namespace

void StartAsUsersNewDocument(SettingContext* ctx, HANDLE printer) {
    std::vector<BYTE> own;
    if (platform::SpoolUserDefaultDevmode(printer, own))
        StgMergeDevmode(ctx, own.data(), own.size(), kDocumentPropsMerge);
    else if (CfgStartFromLockedDefaults(ctx))
        StgMergeDevmode(ctx, nullptr, 0, kDocumentPropsMerge & ~kMergeInput);
}

int ReportKeptChoicesNotBack(const std::string& verb, HANDLE printer,
                             const std::vector<BYTE>& devmode) {
    SettingContext* ctx = StgOpenContext(printer, printer, nullptr, kKindLegacy);
    if (ctx == nullptr)
        return 0;
    int told = 0;
    const auto tell = [&](const std::string& text) {
        if (text.empty())
            return;
        std::fprintf(stderr, "zelphost: %s: %s\n", verb.c_str(), text.c_str());
        ++told;
    };
    tell(RedefinedNamedSize(ctx, devmode));
    const std::vector<BYTE> handed =
        !devmode.empty()
            ? devmode
            : std::vector<BYTE>(ctx->settings->bytes, ctx->settings->bytes + StgDevmodeSize);
    if (StgMergeDevmode(ctx, handed.data(), handed.size(), kMergeGraphics) &&
        StgMergeDevmode(ctx, handed.data(), handed.size(), kJobStartMerge)) {
        CfgTakeHeldJobPassword(ctx);
        if (CfgHeldJobLacksPassword(ctx))
            tell(LanguageText(ctx, TextId::HeldPasswordStaysWithUser, {}));
    }
    StgFreeContext(ctx, kCloseFreeNow);
    return told;
}

} // namespace zelp::host
