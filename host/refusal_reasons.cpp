// Why the printer's rules do not keep a value (see refusal_reasons.h).
#include "host/refusal_reasons.h"

#include "host/set_replacements.h"
#include "host/sheet_settings.h"

#include "config/cfg_settings_build.h"
#include "description/condition_dispatch.h"
#include "description/desc_image.h"
#include "description/item_validate.h"
#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/item_record.h"
#include "settings/settings_block.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

namespace zelp::host {
namespace {

// The settings the built-in conditions (which tray holds the paper, how it
// is fed, what the finisher takes) are computed from.
constexpr SettingItem kConditionInputs[] = {SettingItem::dmPaperSize, SettingItem::dmDefaultSource,
                                            SettingItem::dmOrientation, SettingItem::zdmMediaType};
// A setting is "in the way" when at least this share of its other values
// frees the refused one; otherwise the values that free it are named.
constexpr std::size_t kNamedValues = 3;
constexpr std::size_t kNamedSettings = 3;
constexpr std::size_t kMostPairTrials = 400;

// The record of a setting a rule names by its number; null for a number no
// setting has.
ItemRecord* FindItemOfNumber(SettingContext* ctx, DWORD number) {
    const std::optional<SettingItem> item = SettingItemFromNumber(number);
    return item ? StgFindItem(ctx, *item) : nullptr;
}
// A setting of the device mode whose value the printer keeps in its driver
// ini is read from there again when a job starts, whatever the document's
// device mode holds (the printer actions); the print type is the one such
// setting a document's device mode carries.
constexpr DWORD64 kDriverIniPersistence = 2;

bool PrinterKeepsIt(const ItemRecord* record) {
    return StgDescriptorArea(StgItemDescriptor(record)) == kDevmodeArea &&
           record->persistence == kDriverIniPersistence &&
           record->id != ItemId(SettingItem::zdmPrnMethod);
}

void ItemsOfCode(const RuleWord* code, std::set<DWORD>* items) {
    if (code == nullptr)
        return;
    for (const RuleWord* w = code; !(w->kind == kRuleWordOperator && w->operand == kRuleOpEnd); ++w)
        if (w->kind == kRuleWordItem)
            items->insert(w->operand);
}

void ItemsOfTransacts(DscTransactView t, std::set<DWORD>* items) {
    for (; t; t = t.next())
        ItemsOfCode(t.judge(), items);
}

// Whether a Transact list changes the item.
bool Changes(DscTransactView t, DWORD item) {
    for (; t; t = t.next())
        for (DscActionView a = t.actions(); a; a = a.next())
            if (a.targetKind() == 0 && a.target() == item)
                return true;
    return false;
}

// The items the description's rules of the setting read: its own rules, and
// the Judges of every Transact that changes it.
std::set<DWORD> ItemsRead(SettingContext* ctx, const ItemRecord* record) {
    std::set<DWORD> items;
    const auto id = static_cast<DWORD>(record->id);
    if (const ItemNode* node = DscFindEffectiveItemNode(ctx, id)) {
        const DscExclusiveView own{reinterpret_cast<const BYTE*>(DscGetNodeExclusive(node))};
        if (own) {
            for (const RuleWord* code : {own.constraint(), own.hidden(), own.third()})
                ItemsOfCode(code, &items);
            for (DscOptionRuleView r = own.optionRules(); r; r = r.next())
                for (const RuleWord* code : {r.constraint(), r.hidden(), r.third()})
                    ItemsOfCode(code, &items);
        }
    }
    if (const DescImage* image = DscContextImage(ctx)) {
        for (DscExclusiveView r = DscImageFirstExclusive(image); r; r = r.next())
            for (const DscTransactView list : {r.transacts(), r.transacts2()})
                if (Changes(list, id))
                    ItemsOfTransacts(list, &items);
    }
    items.erase(id);
    return items;
}

// One change tried: a setting at another value, or an installed option.
struct Change {
    ItemRecord* setting = nullptr; // the setting changed, null for an installed option
    std::string word;              // its value as typed, or the option's label
    std::vector<std::pair<ItemRecord*, LONG_PTR>> writes;
};

// A setting's other values as a user types them.
std::vector<Change> OtherValues(SettingContext* ctx, ItemRecord* record) {
    std::vector<Change> changes;
    const LONG_PTR now = StgReadRaw(ctx, record);
    const ItemNode* node = DscFindEffectiveItemNode(ctx, static_cast<DWORD>(record->id));
    if (node == nullptr)
        return changes;
    if (DscGetNodeBaseType(node) == kDscTypeBoolean) {
        changes.push_back({record, now != 0 ? "off" : "on", {{record, now != 0 ? 0 : 1}}});
        return changes;
    }
    for (const NamedOption& o : OptionsOf(ctx, record))
        if (o.raw != now)
            changes.push_back({record,
                               !o.keyword.empty()  ? o.keyword
                               : !o.symbol.empty() ? o.symbol
                                                   : std::to_string(static_cast<long long>(o.raw)),
                               {{record, o.raw}}});
    return changes;
}

// The changes the rules point at: each installed option whose items they
// read, each other setting they read, and the condition inputs when they
// read a built-in condition.
std::vector<Change> ChangesOf(SettingContext* ctx, const ItemRecord* refused,
                              const std::set<DWORD>& items) {
    std::vector<Change> changes;
    std::set<DWORD> settings;
    bool condition = false;
    std::set<DWORD> optionItems;
    for (const InstalledOption& o : InstalledOptions(ctx)) {
        if (o.row == nullptr || IsRowInstalled(ctx, o.row))
            continue;
        if (!items.contains(ItemId(o.row->itemA)) &&
            !(o.row->itemB && items.contains(ItemId(*o.row->itemB))))
            continue;
        Change c{nullptr, "the " + o.label, {}};
        for (const auto& [item, value] :
             {std::pair{std::optional<SettingItem>(o.row->itemA), o.row->valueA},
              std::pair{o.row->itemB, o.row->valueB}})
            if (ItemRecord* r = item ? StgFindItem(ctx, *item) : nullptr)
                c.writes.push_back({r, StgOptionToRaw(ctx, r, value)});
        changes.push_back(c);
    }
    for (const InstalledOption& o : InstalledOptions(ctx))
        if (o.row != nullptr) {
            optionItems.insert(ItemId(o.row->itemA));
            if (o.row->itemB)
                optionItems.insert(ItemId(*o.row->itemB));
        }
    for (const DWORD item : items) {
        if (DscIsConditionItem(item))
            condition = true;
        else if (!optionItems.contains(item))
            settings.insert(item);
    }
    if (condition)
        for (const SettingItem input : kConditionInputs)
            settings.insert(ItemId(input));
    settings.erase(static_cast<DWORD>(refused->id));
    for (const DWORD item : settings)
        if (ItemRecord* r = FindItemOfNumber(ctx, item);
            r != nullptr && NotInDevmodeText(ctx, r, "").empty())
            for (Change& c : OtherValues(ctx, r))
                changes.push_back(std::move(c));
    return changes;
}

bool KeptWith(SettingContext* ctx, ItemRecord* record, LONG_PTR value,
              std::initializer_list<const Change*> changes) {
    SettingsBlock* own = ctx->settings;
    const auto trial = std::make_unique<SettingsBlock>(*own);
    ctx->settings = trial.get();
    // The changes made as a --set of them makes them.
    std::vector<ItemRecord*> written;
    for (const Change* change : changes)
        for (const auto& [item, raw] : change->writes) {
            StgWriteRaw(ctx, item, raw);
            written.push_back(item);
        }
    FollowAskedValues(ctx, written);
    StgValidateAllItems(trial.get(), ctx, kPassKeep);
    StgRefreshDerivedSettings(trial.get(), ctx, 1);
    const bool kept = RulesKeep(ctx, record, value);
    ctx->settings = own;
    return kept;
}

// A change as the reason names it: "the Punch Unit", "dmPaperSize=A4".
std::string Named(const Change& c) {
    return c.setting == nullptr ? c.word : SettingItemName(c.setting) + "=" + c.word;
}

// When no single change frees the value: the pairs of changes that do, the
// installed options first ("the Punch Unit and the Multi-Fold Fin.",
// "dmPaperSize=A4 with dmDefaultSource=TRAY1"); at most kMostPairTrials
// pairs are tried.
std::vector<std::string> FreeingPairs(SettingContext* ctx, ItemRecord* record, LONG_PTR value,
                                      const std::vector<Change>& changes) {
    std::vector<std::string> found;
    std::size_t tried = 0;
    for (const bool unitsOnly : {true, false})
        for (std::size_t i = 0; i < changes.size(); ++i)
            for (std::size_t j = i + 1; j < changes.size(); ++j) {
                const Change& a = changes[i];
                const Change& b = changes[j];
                const bool units = a.setting == nullptr && b.setting == nullptr;
                if (units != unitsOnly || (a.setting != nullptr && a.setting == b.setting))
                    continue;
                if (found.size() >= kNamedSettings || ++tried > kMostPairTrials)
                    return found;
                if (KeptWith(ctx, record, value, {&a, &b}))
                    found.push_back(Named(a) + (units ? " and " : " with ") + Named(b));
            }
    return found;
}

// The setting's current value as a user types it.
std::string TypedValue(SettingContext* ctx, ItemRecord* record) {
    const LONG_PTR now = StgReadRaw(ctx, record);
    for (const NamedOption& o : OptionsOf(ctx, record))
        if (o.raw == now && !o.keyword.empty())
            return o.keyword;
    return ItemValueText(ctx, record);
}

std::string Joined(const std::vector<std::string>& words, const char* last) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? last : ", ") + words[i];
    return text;
}

} // namespace

bool RulesKeep(SettingContext* ctx, ItemRecord* record, LONG_PTR value) {
    if (!LockedAgainst(ctx, record, value).empty())
        return false;
    SettingsBlock* own = ctx->settings;
    const auto trial = std::make_unique<SettingsBlock>(*own);
    ctx->settings = trial.get();
    StgWriteRaw(ctx, record, value);
    bool kept = StgReadRaw(ctx, record) == value && IsOptionAllowedNow(ctx, record, value);
    if (kept) {
        DscRunNodeTransacts(DscFindEffectiveItemNode(ctx, static_cast<DWORD>(record->id)), ctx);
        StgValidateAllItems(trial.get(), ctx, kPassKeep);
        // A job's start runs every setting's rules once more: a value they
        // put back (an N-up order of another pages count than the one
        // chosen) does not print.
        DscRunAllItemTransacts(ctx);
        kept = StgReadRaw(ctx, record) == value;
    }
    ctx->settings = own;
    return kept && (!PrinterKeepsIt(record) || StgReadRaw(ctx, record) == value);
}

std::string WhyNotKept(SettingContext* ctx, ItemRecord* record, LONG_PTR value) {
    if (std::string locked = LockedAgainst(ctx, record, value); !locked.empty())
        return locked;
    if (PrinterKeepsIt(record) && StgReadRaw(ctx, record) != value) {
        std::string where;
        for (const SheetSetting& shown : DocumentSheetSettings(ctx))
            if (shown.record == record && !shown.pageTitle.empty())
                where = " (the sheet's " + shown.pageTitle + " dialog sets it)";
        return "the printer keeps one value of it for every document" + where;
    }
    const std::set<DWORD> items = ItemsRead(ctx, record);
    if (items.empty())
        return "";
    const std::vector<Change> changes = ChangesOf(ctx, record, items);
    std::vector<std::string> units;
    // Per setting: the values that free it, and how many were tried.
    std::vector<std::pair<ItemRecord*, std::vector<std::string>>> freeing;
    std::vector<ItemRecord*> order;
    std::vector<std::size_t> tried;
    for (const Change& c : changes) {
        const bool kept = KeptWith(ctx, record, value, {&c});
        if (c.setting == nullptr) {
            if (kept)
                units.push_back(c.word);
            continue;
        }
        auto at = std::ranges::find(order, c.setting);
        if (at == order.end()) {
            order.push_back(c.setting);
            freeing.push_back({c.setting, {}});
            tried.push_back(0);
            at = order.end() - 1;
        }
        const auto i = static_cast<std::size_t>(at - order.begin());
        ++tried[i];
        if (kept)
            freeing[i].second.push_back(c.word);
    }
    std::vector<std::string> reasons;
    if (!units.empty())
        reasons.push_back("needs " + Joined(units, " or "));
    for (std::size_t i = 0; i < freeing.size(); ++i) {
        const auto& [setting, words] = freeing[i];
        if (words.empty())
            continue;
        const std::string name = SettingItemName(setting);
        if (words.size() > kNamedValues && words.size() * 2 > tried[i]) {
            reasons.push_back(name + "=" + TypedValue(ctx, setting) + " is in the way");
        } else {
            reasons.push_back("needs " + name + "=" + Joined(words, " or "));
        }
    }
    if (reasons.size() > kNamedSettings)
        reasons.resize(kNamedSettings);
    if (!reasons.empty())
        return Joined(reasons, "; or ");
    if (const std::vector<std::string> pairs = FreeingPairs(ctx, record, value, changes);
        !pairs.empty())
        return "needs " + Joined(pairs, "; or ");
    std::vector<std::string> names;
    for (const DWORD item : items)
        if (const ItemRecord* r = FindItemOfNumber(ctx, item);
            r != nullptr && !DscIsConditionItem(item) && !SettingItemName(r).empty())
            names.push_back(SettingItemName(r));
    if (names.size() > kNamedSettings)
        names.resize(kNamedSettings);
    return names.empty() ? "" : "it depends on " + Joined(names, " or ");
}

} // namespace zelp::host
