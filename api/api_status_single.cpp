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
#include "settings/item_access_by_id.h"
#include "settings/item_ids.h"

namespace {

// A member: its setting, the caps item that gates setter and getter (0:
// none) and the interface-function bit that does (0: none).
struct SingleItem {
    DWORD item;
    DWORD setting;
    DWORD caps;
    DWORD functionBit;
};
constexpr SingleItem kSingleItems[] = {
    {45, 383, 0, 0},    // zdmExtOutput2A4Fit
    {48, 193, 0, 0},    // zdmExtOutputEMFSpool
    {49, 174, 0, 0},    // zdmImagePrint
    {52, 530, 80, 0},   // zdmFunc2SelectJobComplete
    {53, 531, 81, 0},   // zdmFunc2SelectJobErr
    {57, 601, 87, 0},   // zdmPreviewPrint
    {61, 227, 0, 0},    // zdmLoadShare
    {66, 406, 0, 0},    // zdmMPInputMediaType (with the other media types)
    {72, 393, 0, 0},    // zdmExtOutput2PaperFace
    {73, 539, 0, 512},  // zdmFunc2SelectPageSeparation
    {74, 394, 0, 0},    // zdmExtOutput2NearStandard
    {75, 10358, 0, 0},  // zdmPrnFuncReduceFont
    {257, 129, 0, 0},   // zdmAdjustObject
    {263, 154, 0, 0},   // zdmQualityFuncEcoColor
    {265, 130, 276, 0}, // zdmColorMatching
    {266, 131, 277, 0}, // zdmICMType
    {268, 196, 280, 0}, // zdmExtOutputprinterSide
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
        if (!ApiStatusValueAllowed(ctx, ItemId(kCoverMediaSettings[0]), value)) {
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
        StgSetItemOfId(ctx, s->setting, value);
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
    StgSetItemOfId(ctx, s->setting, value);
    if (item == StatusItemId(StatusItem::Preview)) {
        CfgWriteItem(ctx->printer, ctx, StgFindItemOfId(ctx, s->setting), CfgGetDriverIniPath(ctx));
    }
    return 1;
}

INT ApiVerifySingleSetting(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    const SingleItem* s = FindSingle(item);
    if (record == nullptr || s == nullptr) {
        return -1;
    }
    const DWORD value = Value(record);
    const auto now = static_cast<DWORD>(StgGetItemOfId(ctx, s->setting));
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
        CfgReadItemFromIni(ctx, StgFindItemOfId(ctx, s->setting), CfgGetDriverIniPath(ctx), nullptr,
                           nullptr);
    }
    if (record == nullptr) {
        return sizeof(StatusValueRecord);
    }
    auto* r = static_cast<StatusValueRecord*>(record);
    const auto now = static_cast<DWORD>(StgGetItemOfId(ctx, s->setting));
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
