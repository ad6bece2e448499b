// What became of the values asked for with --set (see set_replacements.h).
#include "host/set_replacements.h"

#include "host/sheet_settings.h"

#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "settings/context_open.h"
#include "settings/devmode_merge.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/item_record.h"
#include "settings/public_devmode.h"

#include <cstdio>

namespace zelp::host {

namespace {

// The merge of a document's device mode when the job starts.
constexpr DWORD kStartDocMerge = 0x20008;
constexpr DWORD kPrintQualityItem = ItemId(SettingItem::dmPrintQuality);
constexpr DWORD kDuplexItem = ItemId(SettingItem::dmDuplex);
constexpr DWORD kDuplexSettings[] = {ItemId(SettingItem::zdmFuncSelectDuplex),
                                     ItemId(SettingItem::zdmDuplexType)};

void RunTransacts(SettingContext* ctx, DWORD item) {
    DscRunNodeTransacts(DscFindEffectiveItemNode(ctx, item), ctx);
}

} // namespace

void FollowAskedValues(SettingContext* ctx, const std::vector<ItemRecord*>& written) {
    bool duplex = false;
    for (const ItemRecord* record : written) {
        if (record->id == kPrintQualityItem) {
            StgSyncResolutionFromQuality(ctx->settings, ctx);
        } else if (record->id == kDuplexItem) {
            StgApplyPublicDuplex(ctx);
            duplex = true;
        }
    }
    for (const ItemRecord* record : written) {
        RunTransacts(ctx, static_cast<DWORD>(record->id));
    }
    if (duplex) {
        for (const DWORD item : kDuplexSettings) {
            RunTransacts(ctx, item);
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
        const LONG_PTR now = StgGetItem(ctx, static_cast<DWORD>(record->id));
        if (now == value || held == value) {
            continue;
        }
        const std::string words = ItemValueWords(ctx, record);
        std::fprintf(stderr,
                     "zelphost: %s: %s=%s was replaced by %s%s%s: the printer's rules do "
                     "not keep it\n",
                     verb.c_str(), ShownBytes(a.name).c_str(), ShownBytes(a.text).c_str(),
                     ItemValueText(ctx, record).c_str(), words.empty() ? "" : " = ", words.c_str());
        ++replaced;
    }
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
        StgMergeDevmode(ctx, devmode.data(), devmode.size(), kStartDocMerge)) {
        replaced = ReportReplacedValues(verb, ctx, AskedValues(pairs));
    }
    StgFreeContext(ctx, kCloseFreeNow);
    return replaced;
}

} // namespace zelp::host
