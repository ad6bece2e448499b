// Status items that carry one value of one setting (or of one setting and
// a fixed group of companions), with the few that add a gate, a store write
// or a table of public values.
#include "api/api_status.h"
#include "api/api_status_handlers.h"
#include "api/api_status_layouts.h"

#include "api/api_support.h"
#include "config/cfg_paths.h"
#include "config/cfg_stored_items.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"

namespace {

// A member: its setting, the caps item that gates setter and getter (0:
// none) and the interface-function bit that does (0: none).
struct SingleItem {
    DWORD item;
    SettingItem setting;
    DWORD caps;
    DWORD functionBit;
};
constexpr SingleItem kSingleItems[] = {
    {45, SettingItem::zdmExtOutput2A4Fit, 0, 0},
    {48, SettingItem::zdmExtOutputEMFSpool, 0, 0},
    {49, SettingItem::zdmImagePrint, 0, 0},
    {52, SettingItem::zdmFunc2SelectJobComplete, 80, 0},
    {53, SettingItem::zdmFunc2SelectJobErr, 81, 0},
    {57, SettingItem::zdmPreviewPrint, 87, 0},
    {61, SettingItem::zdmLoadShare, 0, 0},
    {66, SettingItem::zdmMPInputMediaType, 0, 0}, // with the other media types
    {72, SettingItem::zdmExtOutput2PaperFace, 0, 0},
    {73, SettingItem::zdmFunc2SelectPageSeparation, 0, 512},
    {74, SettingItem::zdmExtOutput2NearStandard, 0, 0},
    {75, SettingItem::zdmPrnFuncReduceFont, 0, 0},
    {257, SettingItem::zdmAdjustObject, 0, 0},
    {263, SettingItem::zdmQualityFuncEcoColor, 0, 0},
    {265, SettingItem::zdmColorMatching, 276, 0},
    {266, SettingItem::zdmICMType, 277, 0},
    {268, SettingItem::zdmExtOutputprinterSide, 280, 0},
};

// The cover, back cover, inserter, chapter and reverse cover media types;
// the first is checked, all are written.
constexpr SettingItem kCoverMediaSettings[] = {
    SettingItem::zdmCoverMediaType, SettingItem::zdmBackCoverMediaType,
    SettingItem::zdmMPInputMediaType, SettingItem::zdmChapterMediaType,
    SettingItem::zdmReverseCoverMediaType};

const SingleItem* FindSingle(DWORD item) {
    for (const SingleItem& s : kSingleItems) {
        if (s.item == item) {
            return &s;
        }
    }
    return nullptr;
}

// The member's gate: FALSE when its caps item is not offered or its
// interface function is off.
BOOL GateOpen(SettingContext* ctx, const SingleItem& s) {
    if (s.caps != 0) {
        const INT count = ApiAskSessionCaps(ctx, s.caps, nullptr);
        if (count == -1 || count == 0) {
            return FALSE;
        }
    }
    return s.functionBit == 0 || ApiIsApiFunctionEnabled(ctx, s.functionBit);
}

DWORD Value(const void* record) {
    return static_cast<const StatusValueRecord*>(record)->value;
}

INT SetLoadShare(SettingContext* ctx, DWORD value) {
    LoadShareValueRow rows[kApiLoadShareRows];
    const DWORD count = ApiGetLoadShareTable(ctx, rows);
    for (DWORD i = 0; i < count; ++i) {
        if (rows[i].usable != 0 && static_cast<DWORD>(rows[i].publicValue) == value) {
            StgSetItem(ctx, SettingItem::zdmLoadShare, rows[i].storedValue);
            ApiLoadShareConflicts(ctx); // the quality and paper geometry follow
            return 1;
        }
    }
    return -1;
}

} // namespace

INT ApiSetSingleSetting(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    const SingleItem* s = FindSingle(item);
    if (record == nullptr || s == nullptr || !GateOpen(ctx, *s)) {
        return -1;
    }
    const DWORD value = Value(record);
    switch (item) {
    case StatusItemId(StatusItem::LoadShare):
        return SetLoadShare(ctx, value);
    case StatusItemId(StatusItem::CoverMedia):
        if (!ApiStatusValueAllowed(ctx, kCoverMediaSettings[0], value)) {
            return -1;
        }
        for (SettingItem setting : kCoverMediaSettings) {
            StgSetItem(ctx, setting, value);
        }
        return 1;
    case StatusItemId(StatusItem::PageSeparation):
        if (value > 1) {
            return -1;
        }
        StgSetItem(ctx, s->setting, value);
        return 1;
    case StatusItemId(StatusItem::IcmType):
        if (StgGetItem(ctx, SettingItem::zdmColorMatching) == 0) {
            return -1; // the type applies only to colour matching
        }
        break;
    default:
        break;
    }
    if (!ApiStatusValueAllowed(ctx, s->setting, value)) {
        return -1;
    }
    StgSetItem(ctx, s->setting, value);
    if (item == StatusItemId(StatusItem::Preview)) {
        CfgWriteItem(ctx->printer, ctx, StgFindItem(ctx, s->setting), CfgGetDriverIniPath(ctx));
    }
    return 1;
}

INT ApiVerifySingleSetting(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    const SingleItem* s = FindSingle(item);
    if (record == nullptr || s == nullptr) {
        return -1;
    }
    const DWORD value = Value(record);
    const auto now = static_cast<DWORD>(StgGetItem(ctx, s->setting));
    if (item != StatusItemId(StatusItem::LoadShare)) {
        return now == value ? 1 : -1;
    }
    // Several stored values share a public value: any of the usable ones.
    LoadShareValueRow rows[kApiLoadShareRows];
    const DWORD count = ApiGetLoadShareTable(ctx, rows);
    bool matched = false;
    for (DWORD i = 0; i < count; ++i) {
        if (rows[i].usable != 0 && static_cast<DWORD>(rows[i].publicValue) == value) {
            if (static_cast<DWORD>(rows[i].storedValue) == now) {
                return 1;
            }
            matched = true;
        }
    }
    return matched ? -1 : 1;
}

INT ApiGetSingleSetting(SettingContext* ctx, DWORD item, void* record, DWORD) {
    const SingleItem* s = FindSingle(item);
    if (s == nullptr || !GateOpen(ctx, *s)) {
        return -1;
    }
    if (item == StatusItemId(StatusItem::Preview)) {
        CfgReadItemFromIni(ctx, StgFindItem(ctx, s->setting), CfgGetDriverIniPath(ctx), nullptr,
                           nullptr);
    }
    if (record == nullptr) {
        return sizeof(StatusValueRecord);
    }
    auto* r = static_cast<StatusValueRecord*>(record);
    const auto now = static_cast<DWORD>(StgGetItem(ctx, s->setting));
    if (item != StatusItemId(StatusItem::LoadShare)) {
        r->value = now;
        return sizeof(StatusValueRecord);
    }
    LoadShareValueRow rows[kApiLoadShareRows];
    const DWORD count = ApiGetLoadShareTable(ctx, rows);
    for (DWORD i = 0; i < count; ++i) {
        if (rows[i].usable != 0 && static_cast<DWORD>(rows[i].storedValue) == now) {
            r->value = static_cast<DWORD>(rows[i].publicValue);
        }
    }
    return sizeof(StatusValueRecord);
}
