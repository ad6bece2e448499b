// The layout and finishing status items kept behind an on/off switch
// setting: scaling, covers, mark paper, N-up, duplex, the watermark choice,
// margin shift, sorting, stapling and punching.  Each record carries the
// function's values at offsets 4 to 24 and the switch at offset 28.
#include "api/api_status_items.h"

#include "api/api_caps.h"
#include "api/api_devmode.h"
#include "api/api_library_routines.h"
#include "api/api_session.h"
#include "api/api_status.h"
#include "api/api_support.h"
#include "config/cfg_public_devmode.h"
#include "description/item_validate.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/library_memory.h"
#include "settings/predicates_lock.h"
#include "settings/public_devmode.h"
#include "settings/units.h"

#include <cstring>

namespace {

// --- Settings ----------------------------------------------------------------------------
constexpr SettingItem kMarginSwitch = SettingItem::zdmFuncSelectMargin;
constexpr SettingItem kScaleCentering = SettingItem::zdmScaleCentering;
constexpr SettingItem kScaleV = SettingItem::zdmScaleV;
constexpr SettingItem kNupLine = SettingItem::zdmNUPLine;
constexpr SettingItem kShiftDir = SettingItem::zdmShiftDir;
constexpr SettingItem kShiftY = SettingItem::zdmShiftMarginY;
constexpr SettingItem kMarginEven = SettingItem::zdmMarginEven;
constexpr SettingItem kMarkType = SettingItem::zdmMarkPaperType;
constexpr SettingItem kMarkTray = SettingItem::zdmMPInputTray;
constexpr SettingItem kCoverType = SettingItem::zdmCoverType;
constexpr SettingItem kCoverTray = SettingItem::zdmCoverInputTray;

// The one watermark id that is stored exactly as the caller passes it; the other ids are stored
// one lower than their public number.
constexpr DWORD kCustomWatermark = 256;
// Layouts from this value up are posters: they take no dividing-line field, and the setter, the
// check and the N-up kind lookup all compare against it.
constexpr DWORD kFirstPosterLayout = 32769;
// The lowest ApiGetVersion result at which N-up kinds 10 and 11 are accepted.
constexpr INT kImpositionVersion = 15;
constexpr DWORD kUsableOption = kApiUsableNotConstrained | kApiUsableNotHidden;
constexpr DWORD kMarginResolution = 1200;
// The size the getter reports for items whose record does not change length with the revision.
constexpr INT kRecordSize = sizeof(StatusSwitchRecord);

constexpr DWORD kCapsWatermarkIds = 32;
constexpr DWORD kCapsDuplexTypes = 104;

// Revision rows {size, lowest version}: row 0, then revisions 1 and 2.
constexpr StatusRevisionRow kScaleRows[] = {{0, 0}, {32, 1}, {32, 14}};
constexpr StatusRevisionRow kNupRows[] = {{0, 0}, {32, 1}, {32, 10}};
constexpr StatusRevisionRow kSortRows[] = {{0, 0}, {32, 1}, {32, 10}};

// --- The record ----------------------------------------------------------------------------
struct Record {
    DWORD revision; // the revision whose fields are read and written
    DWORD f[6];     // fields at offsets 4 to 24
    DWORD enabled;
};

// The bytes are copied out, so the caller's record needs no particular alignment. Items without a
// revision table pass a null table and a count of 0 to ApiRecordRevision.
Record Read(SettingContext*, DWORD item, const void* record) {
    StatusSwitchRecord raw;
    std::memcpy(&raw, record, sizeof raw);
    Record r{};
    std::memcpy(r.f, raw.fields, sizeof r.f);
    r.enabled = raw.enabled;
    DWORD count = 0;
    const StatusRevisionRow* rows = ApiGetSwitchRevisionRows(item, &count);
    r.revision = ApiRecordRevision(rows, count, raw.revision);
    return r;
}

// Field n sits at offset 4 + 4 * n, so n = 3 lands at offset 16. n must stay within 0 to 5,
// because 6 would overwrite the switch word at offset 28.
void WriteField(void* record, DWORD n, DWORD value) {
    std::memcpy(static_cast<BYTE*>(record) + offsetof(StatusSwitchRecord, fields) + 4 * n, &value,
                sizeof value);
}

void WriteEnabled(void* record, DWORD value) {
    std::memcpy(static_cast<BYTE*>(record) + offsetof(StatusSwitchRecord, enabled), &value,
                sizeof value);
}

bool Equal(SettingContext* ctx, SettingItem setting, DWORD value) {
    return ApiReadStatusSetting(ctx, setting) == value;
}

// A length of 0.1 mm as 1/1200 inch, and back.
DWORD ToDots(DWORD tenthMm) {
    // For example 254 tenths of a millimetre are one inch, which is 1200 dots.
    return StgDisplayToDots(kUnitTenthMm, tenthMm, kMarginResolution);
}
DWORD FromDots(DWORD dots) {
    return StgDotsToDisplay(kUnitTenthMm, dots, kMarginResolution);
}

// Does nothing when the context has no settings block.
void SyncPublicDuplex(SettingContext* ctx) {
    if (SettingsBlock* block = StgGetSettingsBlock(ctx)) {
        StgSyncPublicDuplex(block, ctx);
    }
}

// The option of a setting whose constant carries the public value, when it
// exists and is neither constrained nor hidden.
bool PublicOptionUsable(SettingContext* ctx, DWORD setting, DWORD publicValue) {
    const LONG option = ApiOptionForPublicValue(ctx, setting, static_cast<INT>(publicValue));
    // Both values stand for "no option". The second has to be caught here because its low word is
    // 0, and the cast to WORD below would turn it into option 0.
    if (option == 0 || option == static_cast<LONG>(0xFFFF0000)) {
        return false;
    }
    return ApiIsItemOptionUsable(ctx, setting, static_cast<WORD>(option), kUsableOption) != FALSE;
}

// --- Members ---------------------------------------------------------------------------------
INT SetScale(SettingContext* ctx, const Record& r, SettingItem sw) {
    const DWORD type = r.f[0];
    const bool zoom = type == 1 || type == 3;
    const bool centering = zoom && r.revision >= 2;
    // Every value is checked before the first write, so a refused record leaves the settings as
    // they were.
    if (!ApiStatusValueAllowed(ctx, SettingItem::zdmScaleType, type) ||
        (zoom && !ApiStatusValueAllowed(ctx, SettingItem::zdmScaleH, r.f[1])) ||
        (type == 3 && !ApiStatusValueAllowed(ctx, kScaleV, r.f[2])) ||
        (centering && !ApiStatusValueAllowed(ctx, kScaleCentering, r.f[3]))) {
        return -1;
    }
    ApiWriteStatusSetting(ctx, SettingItem::zdmScaleType, type);
    if (zoom) {
        ApiWriteStatusSetting(ctx, SettingItem::zdmScaleH, r.f[1]);
    }
    if (type == 3) {
        ApiWriteStatusSetting(ctx, kScaleV, r.f[2]);
    }
    if (centering) {
        ApiWriteStatusSetting(ctx, kScaleCentering, r.f[3]);
    }
    ApiWriteStatusSetting(ctx, sw, r.enabled);
    // Runs last, when both the type and the switch are already stored.
    if (type == 2) {
        ApiUpdatePaperDependents(ctx);
    }
    return 1;
}

// Cover type and tray depend on each other, so the type is judged with the new tray in place. The
// tray is written on trial, the verdict is taken, the snapshot is put back, and only then are the
// accepted values written for good.
INT SetCover(SettingContext* ctx, const Record& r, SettingItem sw) {
    const DWORD type = r.f[0];
    const DWORD tray = r.f[1];
    if (!ApiStatusValueAllowed(ctx, kCoverType, type) ||
        !ApiStatusValueAllowed(ctx, kCoverTray, tray)) {
        return -1;
    }
    void* saved = ApiSnapshotDevmode(ctx);
    if (saved == nullptr) {
        ApiSetSessionError(ctx, kStatusErrInternal);
        return -1;
    }
    // A trial write: the two checks below must see the requested tray and not the one in force
    // before.
    ApiWriteStatusSetting(ctx, kCoverTray, tray);
    // Only type 3 is put through the item check, and only the answer 5 refuses it.
    bool refused = type == 3 && ApiCheckItemValue(StgFindItem(ctx, kCoverType), kCoverType,
                                                  ApiSignedStatusValue(type), ctx) == 5;
    if (!refused && ApiReadStatusSetting(ctx, SettingItem::zdmFuncSelectDuplex) != 0) {
        const DWORD duplex = ApiReadStatusSetting(ctx, SettingItem::zdmDuplexType);
        // While duplex is on with a type from 17 to 19, the cover type must also be an option that
        // is neither constrained nor hidden. With duplex off or another type this test is skipped.
        if (duplex >= 17 && duplex <= 19 && !PublicOptionUsable(ctx, ItemId(kCoverType), type)) {
            refused = true;
        }
    }
    // Undone on both paths: a refusal must leave no trace of the trial tray, and an acceptance
    // writes the tray again below.
    ApiRestoreDevmode(ctx, saved, TRUE);
    if (refused) {
        return -1;
    }
    ApiWriteStatusSetting(ctx, kCoverType, type);
    ApiWriteStatusSetting(ctx, kCoverTray, tray);
    ApiWriteStatusSetting(ctx, sw, r.enabled);
    return 1;
}

// Besides being an allowed value, the mark paper type must be an option that is neither
// constrained nor hidden at this moment.
INT SetMarkPaper(SettingContext* ctx, const Record& r, SettingItem sw) {
    if (!ApiStatusValueAllowed(ctx, kMarkType, r.f[0]) ||
        !ApiStatusValueAllowed(ctx, kMarkTray, r.f[1]) ||
        !PublicOptionUsable(ctx, ItemId(kMarkType), r.f[0])) {
        return -1;
    }
    ApiWriteStatusSetting(ctx, kMarkType, r.f[0]);
    ApiWriteStatusSetting(ctx, kMarkTray, r.f[1]);
    ApiWriteStatusSetting(ctx, sw, r.enabled);
    return 1;
}

INT SetNup(SettingContext* ctx, const Record& r, SettingItem sw) {
    const DWORD layout = r.f[0];
    if (!ApiStatusValueAllowed(ctx, SettingItem::zdmNUPType, layout)) {
        return -1;
    }
    // Kept so that the kind can be put back if a later check fails.
    const LONG_PTR keptKind = StgGetItem(ctx, SettingItem::zdmNUPPOSTKind);
    const INT kind = ApiNupKindOfLayout(layout);
    // Kind 0 means the running version does not take the layout, so it is refused. A negative kind
    // means the layout has none: it passes unchecked and the stored kind stays as it is.
    if (kind == 0 || (kind > 0 && !ApiStatusValueAllowed(ctx, SettingItem::zdmNUPPOSTKind,
                                                         static_cast<DWORD>(kind)))) {
        return -1;
    }
    // The kind goes in before the trial below, so that the layout is tested together with its own
    // kind.
    if (kind > 0) {
        ApiWriteStatusSetting(ctx, SettingItem::zdmNUPPOSTKind, static_cast<DWORD>(kind));
    }
    // Revision 1 records carry no line field, and for posters it is ignored, so it is neither
    // checked nor written in those cases.
    const bool line = r.revision >= 2 && layout < kFirstPosterLayout;
    if (!ApiTrySwitchOn(ctx, 14, sw, SettingItem::zdmNUPType, layout) ||
        (line && !ApiStatusValueAllowed(ctx, kNupLine, r.f[1]))) {
        // ApiTrySwitchOn takes its snapshot after the new kind was written, so its restore brings
        // the new kind back too. The old one has to be set here by hand.
        StgSetItem(ctx, SettingItem::zdmNUPPOSTKind, keptKind);
        return -1;
    }
    ApiWriteStatusSetting(ctx, SettingItem::zdmNUPType, layout);
    if (line) {
        ApiWriteStatusSetting(ctx, kNupLine, r.f[1]);
    }
    ApiWriteStatusSetting(ctx, sw, r.enabled);
    return 1;
}

// The margins are converted to dots first, because the settings are checked and stored in dots.
// They count only for the types ApiIsDuplexMarginType names; for other types fields 1 and 2 are
// ignored.
INT SetDuplex(SettingContext* ctx, const Record& r, SettingItem sw) {
    const DWORD type = r.f[0];
    const bool margins = ApiIsDuplexMarginType(static_cast<INT>(type)) != FALSE;
    const DWORD odd = ToDots(r.f[1]);
    const DWORD even = ToDots(r.f[2]);
    if (!ApiStatusValueAllowed(ctx, SettingItem::zdmDuplexType, type) ||
        !ApiTrySwitchOn(ctx, 15, sw, SettingItem::zdmDuplexType, type) ||
        (margins && (!ApiStatusValueAllowed(ctx, SettingItem::zdmMarginOdd, odd) ||
                     !ApiStatusValueAllowed(ctx, kMarginEven, even)))) {
        return -1;
    }
    ApiWriteStatusSetting(ctx, SettingItem::zdmDuplexType, type);
    ApiWriteStatusSetting(ctx, sw, r.enabled);
    // Must follow both writes, since the public duplex value is brought in line with the type and
    // switch as they now stand.
    SyncPublicDuplex(ctx);
    if (margins) {
        // The odd and even margins share this switch with the margin shift item, and the getter
        // reports them as 0 while it is off. Storing margins therefore turns it on.
        ApiWriteStatusSetting(ctx, kMarginSwitch, 1);
        ApiWriteStatusSetting(ctx, SettingItem::zdmMarginOdd, odd);
        ApiWriteStatusSetting(ctx, kMarginEven, even);
    }
    return 1;
}

INT SetWatermark(SettingContext* ctx, const Record& r, SettingItem sw) {
    const DWORD watermark = r.f[0];
    // The custom watermark needs one present in the session; other ids must be in the list the
    // caps query returns.
    if (watermark == kCustomWatermark) {
        if (!ApiHasSessionWatermark(ctx)) {
            return -1;
        }
    } else if (ApiCapsListHolds(ctx, kCapsWatermarkIds, watermark, TRUE) != 1) {
        return -1;
    }
    // Public ids count from one more than the stored ones: public 5 is stored as 4, and the getter
    // adds the 1 again. 256 goes through unchanged in both directions.
    ApiWriteStatusSetting(ctx, SettingItem::zdmWmID,
                          watermark == kCustomWatermark ? kCustomWatermark : watermark - 1);
    ApiWriteStatusSetting(ctx, sw, r.enabled);
    return 1;
}

// Takes no switch argument and does not look at the record's switch word: a successful call always
// leaves the margin switch on. Field 0 is the direction, fields 1 and 2 are lengths in 0.1 mm.
INT SetMarginShift(SettingContext* ctx, const Record& r) {
    const DWORD x = ToDots(r.f[1]);
    const DWORD y = ToDots(r.f[2]);
    if (!ApiStatusValueAllowed(ctx, kShiftDir, r.f[0]) ||
        !ApiStatusValueAllowed(ctx, SettingItem::zdmShiftMarginX, x) ||
        !ApiStatusValueAllowed(ctx, kShiftY, y)) {
        return -1;
    }
    ApiWriteStatusSetting(ctx, kShiftDir, r.f[0]);
    ApiWriteStatusSetting(ctx, SettingItem::zdmShiftMarginX, x);
    ApiWriteStatusSetting(ctx, kShiftY, y);
    ApiWriteStatusSetting(ctx, kMarginSwitch, 1);
    return 1;
}

// The separation fields count only in a revision 2 record and while the session offers the
// separation cycle; otherwise they are ignored, not refused. The cycle in field 2 is checked and
// stored only when field 1 is 1.
INT SetSort(SettingContext* ctx, const Record& r, SettingItem sw) {
    const bool separation =
        r.revision >= 2 && ApiIsSessionCapsOffered(ctx, kApiCapsSeparationCycle);
    if (!ApiStatusValueAllowed(ctx, SettingItem::zdmSortType, r.f[0]) ||
        (separation &&
         (!ApiStatusValueAllowed(ctx, SettingItem::zdmExtOutput2SeparationSheet, r.f[1]) ||
          (r.f[1] == 1 &&
           !ApiStatusValueAllowed(ctx, SettingItem::zdmSeparationSheetCycle, r.f[2]))))) {
        return -1;
    }
    ApiWriteStatusSetting(ctx, SettingItem::zdmSortType, r.f[0]);
    if (separation) {
        ApiWriteStatusSetting(ctx, SettingItem::zdmExtOutput2SeparationSheet, r.f[1]);
        if (r.f[1] == 1) {
            ApiWriteStatusSetting(ctx, SettingItem::zdmSeparationSheetCycle, r.f[2]);
        }
    }
    ApiWriteStatusSetting(ctx, sw, r.enabled);
    return 1;
}

// Serves items 20 (staple) and 21 (punch). The type must be allowed as the settings stand and also
// survive the trial with the switch on.
INT SetFinishing(SettingContext* ctx, DWORD item, const Record& r, SettingItem sw) {
    const SettingItem setting = item == 20 ? SettingItem::zdmStapleType : SettingItem::zdmPunchType;
    if (!ApiStatusValueAllowed(ctx, setting, r.f[0]) ||
        !ApiTrySwitchOn(ctx, item, sw, setting, r.f[0])) {
        return -1;
    }
    ApiWriteStatusSetting(ctx, setting, r.f[0]);
    ApiWriteStatusSetting(ctx, sw, r.enabled);
    return 1;
}

} // namespace

// --- Shared routines ---------------------------------------------------------------------------

const StatusRevisionRow* ApiGetSwitchRevisionRows(DWORD item, DWORD* count) {
    // Items other than these three keep a null table and a count of 0, which the setter takes to
    // mean that the revision needs no check.
    const StatusRevisionRow* rows = nullptr;
    DWORD n = 0;
    switch (item) {
    case 11:
        rows = kScaleRows;
        n = static_cast<DWORD>(std::size(kScaleRows));
        break;
    case 14:
        rows = kNupRows;
        n = static_cast<DWORD>(std::size(kNupRows));
        break;
    case 19:
        rows = kSortRows;
        n = static_cast<DWORD>(std::size(kSortRows));
        break;
    default:
        break;
    }
    if (count != nullptr) {
        *count = n;
    }
    return rows;
}

// Three kinds of answer: -1 when the layout has no kind, 0 when the version is too low for it, and
// a positive kind otherwise. SetNup refuses only the 0 and treats -1 as "leave the kind alone".
INT ApiNupKindOfLayout(DWORD layout) {
    // The status record knows the posters 32769 to 32772 and no layout 164.
    if (layout == kFirstPosterLayout + 3) {
        return 9;
    }
    const INT kind = layout != 164 ? StgNupKindOfType(layout) : 0;
    if (kind == 0) {
        return -1;
    }
    if ((kind == 10 || kind == 11) && ApiGetVersion() < kImpositionVersion) {
        return 0;
    }
    return kind;
}

// Answers whether the function stays on with this value by really switching it on, letting the
// dependent settings react, looking at the result and restoring the snapshot. Nothing of the trial
// remains, so a caller that gets TRUE still has to write the value and the switch itself.
BOOL ApiTrySwitchOn(SettingContext* ctx, DWORD item, SettingItem switchSetting, SettingItem setting,
                    DWORD value) {
    // With the switch already on there is nothing to try: the value is not looked at here, which
    // is why callers check it separately.
    if (StgGetItem(ctx, switchSetting) != 0) {
        return TRUE;
    }
    void* saved = ApiSnapshotDevmode(ctx);
    if (saved == nullptr) {
        ApiSetSessionError(ctx, kStatusErrInternal);
        return FALSE;
    }
    StgSetItem(ctx, switchSetting, 1);
    ApiWriteStatusSetting(ctx, setting, value);
    // For duplex the public value has to match the trial type before the transacts run; the second
    // call below picks up whatever they changed.
    if (item == 15) {
        SyncPublicDuplex(ctx);
    }
    ApiRunSettingTransacts(ctx, ItemId(switchSetting));
    SyncPublicDuplex(ctx);
    ApiMergeDevmode(ctx, nullptr, 0);
    // The transacts may have turned the switch off again or ruled the value out, and either one
    // makes the answer FALSE. It has to be read before the restore, which wipes the state it
    // describes.
    const BOOL answer =
        StgGetItem(ctx, switchSetting) != 0 && ApiStatusValueAllowed(ctx, setting, value) ? TRUE
                                                                                          : FALSE;
    ApiRestoreDevmode(ctx, saved, TRUE);
    return answer;
}

// --- Handlers -------------------------------------------------------------------------------

INT ApiSetSwitchStatus(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    if (record == nullptr) {
        return -1;
    }
    DWORD count = 0;
    const StatusRevisionRow* rows = ApiGetSwitchRevisionRows(item, &count);
    const DWORD revision = static_cast<const StatusRecordHead*>(record)->revision;
    // Only items 11, 14 and 19 have a revision table, so the others accept whatever revision the
    // record names.
    if (rows != nullptr && !ApiSetterRevisionKnown(rows, count, revision)) {
        return -1;
    }
    const Record r = Read(ctx, item, record);
    const std::optional<SettingItem> sw =
        SettingItemFromNumber(ApiFindItemSwitchSetting(item, nullptr));
    if (!sw) {
        return -1;
    }
    // The lock tests come before the switch-off path, so while the N-up kind is locked a record
    // with layout 0 is refused even if it only asks to switch off.
    if (item == 14 && StgIsNupKindLocked(ctx) && r.f[0] == 0) {
        return -1;
    }
    // Likewise, under a duplex lock the type must be in the caps list whether the record switches
    // duplex on or off.
    if (item == 15 && StgIsDuplexLocked(ctx) &&
        ApiCapsListHolds(ctx, kCapsDuplexTypes, r.f[0], TRUE) != 1) {
        return -1;
    }
    // Switching off clears the switch alone; the other fields are neither checked nor stored, so
    // the function's earlier values remain. Item 18 is left out because its setter disregards the
    // switch word.
    if (item != 18 && r.enabled == 0) {
        StgSetItem(ctx, *sw, 0);
        if (item == 15) {
            SyncPublicDuplex(ctx);
        }
        return 1;
    }
    switch (item) {
    case 11:
        return SetScale(ctx, r, *sw);
    case 12:
        return SetCover(ctx, r, *sw);
    case 13:
        return SetMarkPaper(ctx, r, *sw);
    case 14:
        return SetNup(ctx, r, *sw);
    case 15:
        return SetDuplex(ctx, r, *sw);
    case 17:
        return SetWatermark(ctx, r, *sw);
    case 18:
        return SetMarginShift(ctx, r);
    case 19:
        return SetSort(ctx, r, *sw);
    case 20:
    case 21:
        return SetFinishing(ctx, item, r, *sw);
    default:
        return -1;
    }
}

// Compares the settings with a record and returns 1 if they hold it, -1 if not. A field is
// compared only under the conditions in which its setter would have stored it, since otherwise an
// ignored field would fail the check.
INT ApiVerifySwitchStatus(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    const std::optional<SettingItem> sw =
        SettingItemFromNumber(ApiFindItemSwitchSetting(item, nullptr));
    if (!sw || record == nullptr) {
        return -1;
    }
    const Record r = Read(ctx, item, record);
    if (r.enabled == 0) {
        return 1;
    }
    if (StgGetItem(ctx, *sw) == 0) {
        return -1;
    }
    bool kept = true;
    switch (item) {
    case 11: {
        const DWORD type = r.f[0];
        const bool zoom = type == 1 || type == 3;
        // The same conditions as in SetScale: horizontal for types 1 and 3, vertical for 3 only,
        // centering from revision 2 on.
        kept = Equal(ctx, SettingItem::zdmScaleType, type) &&
               (!zoom || Equal(ctx, SettingItem::zdmScaleH, r.f[1])) &&
               (type != 3 || Equal(ctx, kScaleV, r.f[2])) &&
               (!zoom || r.revision < 2 || Equal(ctx, kScaleCentering, r.f[3]));
        break;
    }
    case 12:
        kept = Equal(ctx, kCoverType, r.f[0]) && Equal(ctx, kCoverTray, r.f[1]);
        break;
    case 13:
        kept = Equal(ctx, kMarkType, r.f[0]) && Equal(ctx, kMarkTray, r.f[1]);
        break;
    case 14:
        // The line is compared only where SetNup stores it, so revision 1 records and posters pass
        // here.
        kept = r.revision < 2 || r.f[0] >= kFirstPosterLayout || Equal(ctx, kNupLine, r.f[1]);
        break;
    case 19:
        kept = r.revision < 2 || !ApiIsSessionCapsOffered(ctx, kApiCapsSeparationCycle) ||
               Equal(ctx, SettingItem::zdmExtOutput2SeparationSheet, r.f[1]);
        break;
    // Duplex, watermark, margin shift, stapling and punching end here: for them the switch being
    // on is enough.
    default:
        break;
    }
    return kept ? 1 : -1;
}

// A null record asks for the size only. Otherwise the record is filled, its size is returned, and
// fields the item or revision does not have are left as the caller set them.
INT ApiGetSwitchStatus(SettingContext* ctx, DWORD item, void* record, DWORD revision) {
    INT size = kRecordSize;
    // Only N-up and sorting take their size from the revision, and they fail on one the table does
    // not accept. Scaling has a table too, but reports the fixed size.
    if (item == 14 || item == 19) {
        DWORD count = 0;
        const StatusRevisionRow* rows = ApiGetSwitchRevisionRows(item, &count);
        size = ApiGetterRevisionSize(ctx, rows, count, revision);
        if (size == -1) {
            return -1;
        }
    }
    const std::optional<SettingItem> sw =
        SettingItemFromNumber(ApiFindItemSwitchSetting(item, nullptr));
    // The missing switch is tested along with the null record, so a size query for an item without
    // a switch also gives -1.
    if (record == nullptr || !sw) {
        return !sw ? -1 : size;
    }
    DWORD count = 0;
    const DWORD fields = ApiRecordRevision(ApiGetSwitchRevisionRows(item, &count), count, revision);
    switch (item) {
    case 11: {
        // Has to come before the reads below, so that they report whatever this update changes.
        if (ApiReadStatusSetting(ctx, SettingItem::zdmScaleType) == 2) {
            ApiUpdatePaperDependents(ctx);
        }
        WriteField(record, 0, ApiReadStatusSetting(ctx, SettingItem::zdmScaleType));
        WriteField(record, 1, ApiReadStatusSetting(ctx, SettingItem::zdmScaleH));
        WriteField(record, 2, ApiReadStatusSetting(ctx, kScaleV));
        if (fields >= 2) {
            WriteField(record, 3, ApiReadStatusSetting(ctx, kScaleCentering));
        }
        break;
    }
    case 12:
        WriteField(record, 0, ApiReadStatusSetting(ctx, kCoverType));
        WriteField(record, 1, ApiReadStatusSetting(ctx, kCoverTray));
        break;
    case 13:
        WriteField(record, 0, ApiReadStatusSetting(ctx, kMarkType));
        WriteField(record, 1, ApiReadStatusSetting(ctx, kMarkTray));
        break;
    case 14:
        WriteField(record, 0, ApiReadStatusSetting(ctx, SettingItem::zdmNUPType));
        if (fields >= 2) {
            WriteField(record, 1, ApiReadStatusSetting(ctx, kNupLine));
        }
        break;
    case 15: {
        // With the margin switch off both margins are reported as 0, although the stored lengths
        // are kept.
        const bool on = ApiReadStatusSetting(ctx, kMarginSwitch) != 0;
        WriteField(record, 0, ApiReadStatusSetting(ctx, SettingItem::zdmDuplexType));
        WriteField(record, 1,
                   on ? FromDots(ApiReadStatusSetting(ctx, SettingItem::zdmMarginOdd)) : 0);
        WriteField(record, 2, on ? FromDots(ApiReadStatusSetting(ctx, kMarginEven)) : 0);
        break;
    }
    case 17: {
        const DWORD id = ApiReadStatusSetting(ctx, SettingItem::zdmWmID);
        // The reverse of the setter: stored 4 is reported as 5, and 256 stays 256.
        WriteField(record, 0, id == kCustomWatermark ? id : id + 1);
        break;
    }
    case 18: {
        const bool on = ApiReadStatusSetting(ctx, kMarginSwitch) != 0;
        WriteField(record, 0, ApiReadStatusSetting(ctx, kShiftDir));
        WriteField(record, 1,
                   on ? FromDots(ApiReadStatusSetting(ctx, SettingItem::zdmShiftMarginX)) : 0);
        WriteField(record, 2, on ? FromDots(ApiReadStatusSetting(ctx, kShiftY)) : 0);
        return size; // the switch word is not reported
    }
    case 19: {
        WriteField(record, 0, ApiReadStatusSetting(ctx, SettingItem::zdmSortType));
        if (fields >= 2) {
            // Without the separation cycle both fields are still written, as 0, so the caller does
            // not read leftovers from its own buffer.
            const bool offered = ApiIsSessionCapsOffered(ctx, kApiCapsSeparationCycle);
            WriteField(
                record, 1,
                offered ? ApiReadStatusSetting(ctx, SettingItem::zdmExtOutput2SeparationSheet) : 0);
            WriteField(record, 2,
                       offered ? ApiReadStatusSetting(ctx, SettingItem::zdmSeparationSheetCycle)
                               : 0);
        }
        break;
    }
    case 20:
        WriteField(record, 0, ApiReadStatusSetting(ctx, SettingItem::zdmStapleType));
        break;
    case 21:
        WriteField(record, 0, ApiReadStatusSetting(ctx, SettingItem::zdmPunchType));
        break;
    default:
        return -1;
    }
    WriteEnabled(record, ApiReadStatusSetting(ctx, *sw));
    return size;
}
