// The custom watermark status item: a program's own watermark, kept as the
// stamp numbered 256 of the driver ini and never left in the session's
// settings.
#include "api/api_status_handlers.h"
#include "api/api_status_layouts.h"

#include "api/api_session.h"
#include "api/api_support.h"
#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_lists.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/settings_history.h"
#include "settings/text_convert.h"
#include "settings/vocab_lookup.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// Keeps a program's watermark record in the driver ini by way of the session's settings, used as a
// work area. The setter tests the whole record first, then pushes the settings history, writes the
// record into the settings, saves them as the stamp and its extra keys, and pops the history. The
// getter pushes, loads the same two parts, copies the settings into the record and pops. A small
// value made from the kind code and the text decides in both directions which fields count. Once
// the history is pushed, a way out has to pop it, or the session would keep the watermark's
// values.
constexpr StatusRevisionRow kWatermarkRevisions[] = {{0, 0}, {372, 1}, {412, 3}, {420, 10}};

// Kinds.
constexpr DWORD kText = 1;
// The image and overlay codes are also handed to ApiIsUsableFile as its file kind, so 2 must go on
// meaning a bitmap and 3 a ".zpo" file there.
constexpr DWORD kImage = 2;
constexpr DWORD kOverlay = 3;
constexpr DWORD kPattern = 128;

constexpr DWORD kTwoPlaneCaps = 77;
constexpr DWORD kPrintOrderCaps = 78;
// Counted in bytes of the ANSI text, not in characters: 32 single-byte characters pass, but so do
// only 16 double-byte ones.
constexpr DWORD kPatternNameLimit = 32;

// What a watermark of a kind carries.
struct Kind {
    DWORD code;
    bool textPattern; // a pattern with a text: also the text and tile fields
    bool text() const { return code == kText || textPattern; } // T or PT
    // An overlay and a pattern without a text have no position, so theirs is neither tested nor
    // written, and the getter answers 0.
    bool placed() const { return code == kText || code == kImage || textPattern; }
    bool opaque() const {
        return code == kText || code == kImage || code == kOverlay || textPattern;
    }
    // Two-plane printing and the print order (record revision 3 on) apply.
    bool planes(DWORD revision) const { return revision >= 3 && (code == kText || code == kImage); }
};

// The lists hold signed values, so a record value of 0xFFFFFFFF is looked up as -1.
bool InList(DWORD item, DWORD value) {
    return StgIsExtraAllowedValue(item, static_cast<std::int32_t>(value)) != 0;
}

// Two-plane printing of the kind (caps item 77 lists 1 for text, 2 for
// images); -1, with last error 100, when the list cannot be had for lack of
// memory.
INT TwoPlaneApplies(SettingContext* ctx, DWORD kind) {
    // Other kinds answer 0 without asking for the list, so the memory failure can only come up for
    // text and images.
    if (kind != kText && kind != kImage) {
        return 0;
    }
    return ApiCapsListHolds(ctx, kTwoPlaneCaps, kind == kText ? 1 : 2, FALSE);
}

// The red, green and blue settings of a colour.
struct ColorItems {
    SettingItem red;
    SettingItem green;
    SettingItem blue;
};
constexpr ColorItems kTextColor{SettingItem::wdmWmColorR, SettingItem::wdmWmColorG,
                                SettingItem::wdmWmColorB};
constexpr ColorItems kTileColor{SettingItem::wdmWmTileColorR, SettingItem::wdmWmTileColorG,
                                SettingItem::wdmWmTileColorB};

// Turns a colour code into its three components through the stamp colour table. A code without a
// row leaves the components as they were. The table lookup uses the low byte only, so the code has
// to be tested before it gets here.
void WriteColor(SettingContext* ctx, DWORD code, const ColorItems& items) {
    if (const StampColorRecord* rgb = ApiFindStampColor(code)) {
        StgSetItem(ctx, items.red, rgb->red);
        StgSetItem(ctx, items.green, rgb->green);
        StgSetItem(ctx, items.blue, rgb->blue);
    }
}

// The pattern's tile and secret-pattern settings and the two-plane switch
// are not among the stamp settings a stamp entry keeps: the custom
// watermark keeps them as keys of its own entry.
constexpr SettingItem kExtraStampItems[] = {
    SettingItem::wdmWmLinePitch,     SettingItem::wdmWmTextPattern,
    SettingItem::wdmWmTilePattern,   SettingItem::wdmWmTileColor,
    SettingItem::wdmWmTileColorR,    SettingItem::wdmWmTileColorG,
    SettingItem::wdmWmTileColorB,    SettingItem::wdmWmTileDensity,
    SettingItem::wdmWmTileMask,      SettingItem::wdmWmTileRotate,
    SettingItem::wdmWmSecretPattern, SettingItem::wdmWMPrinterStamp2PlanePrint};

// Must run while the settings still hold the watermark, so before the history is popped. The
// section is formatted with the same arguments as in LoadExtraStampItems; if one of the two
// changes, the keys are no longer found.
void SaveExtraStampItems(SettingContext* ctx) {
    WCHAR section[kCfgListNameChars] = {};
    CfgFormatStampSection(section, kCfgStampUncounted, 0, ctx);
    for (const SettingItem item : kExtraStampItems) {
        const WCHAR* key = StgGetItemName(ctx, item);
        // An item without a name has no key to write; the loader skips the same items.
        if (key != nullptr) {
            const std::u16string value = StgDecimalText(StgGetItem(ctx, item));
            CfgWriteIniString(section, key, value.c_str(), CfgGetDriverIniPath(ctx));
        }
    }
}

void LoadExtraStampItems(SettingContext* ctx) {
    WCHAR section[kCfgListNameChars] = {};
    CfgFormatStampSection(section, kCfgStampUncounted, 0, ctx);
    for (const SettingItem item : kExtraStampItems) {
        const WCHAR* key = StgGetItemName(ctx, item);
        if (key != nullptr) {
            // A key that is not in the entry reads as 0, so the item is reset instead of keeping
            // the value the session had.
            StgSetItem(ctx, item,
                       static_cast<INT>(CfgReadIniInt(section, key, 0, CfgGetDriverIniPath(ctx))));
        }
    }
}

// The custom watermark is built or read in the session's settings, from
// empty texts; FmPopSettingsHistory(ctx, 1) puts the settings back.
void BeginStampWork(SettingContext* ctx) {
    // The push has to come before the texts are emptied, or the pop would bring back empty texts.
    // They are emptied because WriteRecord sets the text only for text and pattern kinds and the
    // image only for image, overlay and pattern kinds: without this, an overlay would be stored
    // while the session's own text still stood in the settings.
    FmPushSettingsHistory(ctx);
    ApiSetSettingAnsi(ctx, SettingItem::wdmWmChar, "");
    ApiSetSettingAnsi(ctx, SettingItem::wdmWmImage, "");
}

// The tests of the setter (the record's texts end within their fields).
// -1 refuses (a code already set where it has one).
INT CheckRecord(SettingContext* ctx, CustomWatermarkStatusRecord* r, DWORD revision,
                const Kind& kind, INT twoPlane, bool order) {
    const DWORD k = kind.code;
    if (kind.placed() && !InList(ItemId(SettingItem::wdmWmPosi), r->position)) {
        return -1;
    }
    if (kind.opaque() && r->opaque > 1) {
        return -1;
    }
    if (r->pages > 1) {
        return -1;
    }
    if (kind.text()) {
        if (!InList(ItemId(SettingItem::wdmWmFontStyle), r->fontStyle) ||
            !InList(ItemId(SettingItem::wdmWmEffect), r->effect)) {
            return -1;
        }
        // twoPlane stays 0 below revision 3, so an older record goes to the list test in the next
        // branch. With two planes the colour sent is not tested but replaced: a caller that passed
        // 5 finds 0 in its record afterwards.
        if (k == kText && revision >= 3 && twoPlane == 1) {
            r->color = 0; // a two-plane text prints in black
        } else if (k == kText && !InList(ItemId(SettingItem::wdmWmColor), r->color)) {
            return -1;
        }
        // A pattern's text is not looked up in the colour list above; these three codes are the
        // ones it may have.
        if (kind.textPattern && r->color != 0 && r->color != 4 && r->color != 5) {
            return -1;
        }
        if (r->density > 100) {
            return -1;
        }
    }
    // One field serves two measures, the font's point size for text and the scale for an image. A
    // size of 20 is therefore accepted for a text and refused for an image, which starts at 30.
    if ((kind.text() && (r->size < 6 || r->size > 999)) ||
        (k == kImage && (r->size < 30 || r->size > 999))) {
        return -1;
    }
    if (kind.text()) {
        // Only the plain text kind needs the test for an empty text: a pattern with an empty text
        // is not a text kind and does not come here.
        if (r->angle > 359 || (k == kText && r->text[0] == 0)) {
            return -1;
        }
        if (r->fontName[0] == 0 || !ApiIsFontInstalled(ctx, r->fontName)) {
            ApiSetSessionError(ctx, kStatusErrFontMissing);
            return -1;
        }
    }
    if (k == kImage || k == kOverlay) {
        // One WCHAR for each byte of the field is enough, as a double-byte character takes two
        // bytes and becomes one WCHAR.
        WCHAR path[sizeof(r->image)] = {};
        StgAnsiToWide(path, r->image, static_cast<INT>(sizeof(r->image)));
        // An empty name is refused before the file is looked for, and both cases report the same
        // session error.
        if (r->image[0] == 0 || !ApiIsUsableFile(ctx, static_cast<INT>(k), path)) {
            ApiSetSessionError(ctx, kStatusErrBadFile);
            return -1;
        }
    }
    if (k == kPattern && std::strlen(r->image) > kPatternNameLimit) {
        return -1;
    }
    // A turned text is accepted at positions 0 and 64 only. Angle 45 with position 0 passes and
    // with position 1 is refused, while angle 0 goes with every listed position.
    if (kind.text() && r->angle != 0 && r->position != 0 && r->position != 64) {
        return -1;
    }
    if (kind.textPattern) {
        if (r->linePitch >= 1000 ||
            !InList(ItemId(SettingItem::wdmWmTextPattern), r->textPattern) ||
            !InList(ItemId(SettingItem::wdmWmTilePattern), r->tilePattern) ||
            !InList(ItemId(SettingItem::wdmWmTileColor), r->tileColor) ||
            !InList(ItemId(SettingItem::wdmWmTileMask), r->tileMask) || r->tileDensity > 100) {
            return -1;
        }
    }
    // Applies to both forms of the pattern, with and without a text.
    if (k == kPattern && !InList(ItemId(SettingItem::wdmWmSecretPattern), r->secretPattern)) {
        return -1;
    }
    // A field is tested only where it will be used. When two-plane printing does not apply, a
    // twoPlane of 7 is let through here, and WriteRecord does not write it.
    if (kind.planes(revision) &&
        ((twoPlane == 1 && r->twoPlane > 1) || (order && r->printOrder > 1))) {
        return -1;
    }
    return 1;
}

// Relies on CheckRecord having answered 1, as values are written without a further range test. The
// kind tests here have to stay in step with those of the checker and the getter.
void WriteRecord(SettingContext* ctx, const CustomWatermarkStatusRecord* r, DWORD revision,
                 const Kind& kind, INT twoPlane, bool order) {
    const DWORD k = kind.code;
    StgSetItem(ctx, SettingItem::zdmWmKind, k);
    if (kind.text()) {
        StgSetItem(ctx, SettingItem::wdmWmUnit, 0);
    }
    if (kind.placed()) {
        ApiWriteStatusSetting(ctx, SettingItem::wdmWmPosi, r->position);
    }
    ApiWriteStatusSetting(ctx, SettingItem::wdmWmOpaque, r->opaque);
    ApiWriteStatusSetting(ctx, SettingItem::wdmWmPage, r->pages);
    // The page range is fixed here and not taken from the record, so that the session's own range
    // does not stand in the settings when the stamp is saved.
    StgSetItem(ctx, SettingItem::wdmWmStartPage, 1);
    StgSetItem(ctx, SettingItem::wdmWmEndPage, 1);
    if (kind.text()) {
        ApiWriteStatusSetting(ctx, SettingItem::wdmWmFontStyle, r->fontStyle);
        ApiWriteStatusSetting(ctx, SettingItem::wdmWmEffect, r->effect);
        ApiWriteStatusSetting(ctx, SettingItem::wdmWmColor, r->color);
        WriteColor(ctx, r->color, kTextColor);
        ApiWriteStatusSetting(ctx, SettingItem::wdmWmDensity, r->density);
        ApiWriteStatusSetting(ctx, SettingItem::wdmWmFontPoint, r->size);
        ApiWriteStatusSetting(ctx, SettingItem::wdmWmAngle, r->angle);
        ApiSetSettingAnsi(ctx, SettingItem::wdmWmChar, r->text);
        ApiSetSettingAnsi(ctx, SettingItem::wdmWmFontName, r->fontName);
    } else if (k == kImage) {
        // The same record field that gives a text its point size; the getter makes the same choice
        // when it reads back.
        ApiWriteStatusSetting(ctx, SettingItem::wdmWmFontScale, r->size);
    }
    if (k == kImage || k == kOverlay || k == kPattern) {
        ApiSetSettingAnsi(ctx, SettingItem::wdmWmImage, r->image);
    }
    if (kind.textPattern) {
        ApiWriteStatusSetting(ctx, SettingItem::wdmWmLinePitch, r->linePitch);
        ApiWriteStatusSetting(ctx, SettingItem::wdmWmTextPattern, r->textPattern);
        ApiWriteStatusSetting(ctx, SettingItem::wdmWmTilePattern, r->tilePattern);
        ApiWriteStatusSetting(ctx, SettingItem::wdmWmTileColor, r->tileColor);
        WriteColor(ctx, r->tileColor, kTileColor);
        ApiWriteStatusSetting(ctx, SettingItem::wdmWmTileDensity, r->tileDensity);
        ApiWriteStatusSetting(ctx, SettingItem::wdmWmTileMask, r->tileMask);
        // Only bit 0 of the flags counts and is stored as 2. Flags of 3 are stored as 2 and come
        // back from the getter as 1.
        StgSetItem(ctx, SettingItem::wdmWmTileRotate, (r->tileFlags & 1) != 0 ? 2 : 0);
    }
    if (k == kPattern) {
        // Written for a pattern without a text too: the empty text in the stored entry is what
        // tells the getter that the text and tile fields do not apply.
        ApiSetSettingAnsi(ctx, SettingItem::wdmWmChar, r->text);
        ApiWriteStatusSetting(ctx, SettingItem::wdmWmSecretPattern, r->secretPattern);
    }
    if (kind.planes(revision)) {
        if (twoPlane == 1) {
            ApiWriteStatusSetting(ctx, SettingItem::wdmWMPrinterStamp2PlanePrint, r->twoPlane);
        }
        if (order) {
            ApiWriteStatusSetting(ctx, SettingItem::wdmWMFuncSelectOrder, r->printOrder);
        }
    }
}

} // namespace

// Answers 1 when the watermark is stored and -1 otherwise. Each refusal comes before
// BeginStampWork, so those returns leave the settings history balanced.
INT ApiSetCustomWatermark(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    if (record == nullptr) {
        return -1;
    }
    auto* r = static_cast<CustomWatermarkStatusRecord*>(record);
    const DWORD revision = ApiRecordRevision(
        kWatermarkRevisions, static_cast<DWORD>(std::size(kWatermarkRevisions)), r->revision);
    if (!ApiSetterRevisionKnown(kWatermarkRevisions,
                                static_cast<DWORD>(std::size(kWatermarkRevisions)), r->revision)) {
        return -1;
    }
    INT twoPlane = 0;
    if (revision >= 3) {
        // Asked before the kind is tested against its list, which does no harm: a kind other than
        // text or image gives 0 at once.
        twoPlane = TwoPlaneApplies(ctx, r->kind);
        if (twoPlane < 0) {
            return -1; // no memory for the list (last error 100)
        }
    }
    if (!InList(ItemId(SettingItem::zdmWmKind), r->kind)) {
        return -1;
    }
    // Has to precede CheckRecord, which measures the image name with strlen and converts texts up
    // to their terminator; an unended text would be read past its field.
    if (!ApiStatusTextEnds(r->text, sizeof(r->text)) ||
        !ApiStatusTextEnds(r->fontName, sizeof(r->fontName)) ||
        !ApiStatusTextEnds(r->image, sizeof(r->image))) {
        return -1; // a text that does not end within its field
    }
    // A pattern counts as a text pattern as soon as its text is not empty; the getter applies the
    // same rule to the stored text.
    const Kind kind{r->kind, r->kind == kPattern && r->text[0] != 0};
    // A pattern needs all three: interface version 3, record revision 2 and the function bit of
    // the model ini.
    if (r->kind == kPattern &&
        (ApiGetVersion() < 3 || revision < 2 || !ApiIsApiFunction1Enabled(ctx))) {
        return -1;
    }
    const bool order = kind.planes(revision) && ApiIsSessionCapsOffered(ctx, kPrintOrderCaps);
    if (CheckRecord(ctx, r, revision, kind, twoPlane, order) != 1) {
        return -1;
    }

    // Built in the session's settings, stored, and the settings put back.
    BeginStampWork(ctx);
    WriteRecord(ctx, r, revision, kind, twoPlane, order);
    const BOOL saved = CfgSaveStamp(ctx, kCfgStampUncounted);
    // The extra keys belong to the stamp's entry, so they are written only once the entry itself
    // has been saved.
    if (saved) {
        SaveExtraStampItems(ctx);
    }
    // Runs whether or not the save succeeded, so a failed save does not leave the watermark in the
    // session either.
    FmPopSettingsHistory(ctx, 1);
    return saved ? 1 : -1;
}

INT ApiGetCustomWatermark(SettingContext* ctx, DWORD, void* record, DWORD callerRevision) {
    const DWORD revision = ApiRecordRevision(
        kWatermarkRevisions, static_cast<DWORD>(std::size(kWatermarkRevisions)), callerRevision);
    const INT size =
        ApiGetterRevisionSize(ctx, kWatermarkRevisions,
                              static_cast<DWORD>(std::size(kWatermarkRevisions)), callerRevision);
    // A call with a null record is a question for the size and gets it even when no watermark is
    // set, since that test comes later. A negative size is an error and is passed on.
    if (size < 0 || record == nullptr) {
        return size;
    }
    // Tested before the history is pushed, so this return needs no pop.
    if (!ApiHasSessionWatermark(ctx)) {
        ApiSetSessionError(ctx, kStatusErrNoWatermark);
        return -1;
    }
    auto* r = static_cast<CustomWatermarkStatusRecord*>(record);
    BeginStampWork(ctx);
    CfgLoadStamp(ctx, kCfgStampUncounted);
    LoadExtraStampItems(ctx);

    const DWORD k = ApiReadStatusSetting(ctx, SettingItem::zdmWmKind);
    // Matches the setter, which takes a pattern only from revision 2 on. The kind is known only
    // after the stamp is loaded, so the settings have to be put back before returning.
    if (k == kPattern && revision < 2) {
        ApiSetSessionError(ctx, kStatusErrRevision);
        FmPopSettingsHistory(ctx, 1);
        return -1;
    }
    char text[sizeof(r->text)] = {};
    ApiGetSettingAnsi(ctx, SettingItem::wdmWmChar, text, sizeof(text));
    const Kind kind{k, k == kPattern && text[0] != 0};

    r->kind = k;
    // A field that does not belong to the kind is set to 0 instead of being skipped, so the caller
    // gets neither old bytes of its buffer nor an unrelated setting. An overlay, for example,
    // answers position 0 and size 0.
    r->position = kind.placed() ? ApiReadStatusSetting(ctx, SettingItem::wdmWmPosi) : 0;
    r->opaque = kind.opaque() ? ApiReadStatusSetting(ctx, SettingItem::wdmWmOpaque) : 0;
    r->pages = ApiReadStatusSetting(ctx, SettingItem::wdmWmPage);
    r->fontStyle = kind.text() ? ApiReadStatusSetting(ctx, SettingItem::wdmWmFontStyle) : 0;
    r->effect = kind.text() ? ApiReadStatusSetting(ctx, SettingItem::wdmWmEffect) : 0;
    r->color = kind.text() ? ApiReadStatusSetting(ctx, SettingItem::wdmWmColor) : 0;
    r->density = kind.text() ? ApiReadStatusSetting(ctx, SettingItem::wdmWmDensity) : 0;
    r->size = kind.text()
                  ? ApiReadStatusSetting(ctx, SettingItem::wdmWmFontPoint)
                  : (k == kImage ? ApiReadStatusSetting(ctx, SettingItem::wdmWmFontScale) : 0);
    r->angle = kind.text() ? ApiReadStatusSetting(ctx, SettingItem::wdmWmAngle) : 0;
    ApiWriteStatusText(r->text, sizeof(r->text), kind.text() ? text : "");
    char fontName[sizeof(r->fontName)] = {};
    if (kind.text()) {
        ApiGetSettingAnsi(ctx, SettingItem::wdmWmFontName, fontName, sizeof(fontName));
    }
    ApiWriteStatusText(r->fontName, sizeof(r->fontName), fontName);
    char image[sizeof(r->image)] = {};
    if (k == kImage || k == kOverlay || (revision >= 2 && k == kPattern)) {
        ApiGetSettingAnsi(ctx, SettingItem::wdmWmImage, image, sizeof(image));
    }
    ApiWriteStatusText(r->image, sizeof(r->image), image);

    INT answer = size;
    if (revision >= 2) {
        // Clears everything from linePitch up to twoPlane in one go, so the order of the record's
        // fields matters: a field moved out of this range would no longer be cleared. The revision
        // test keeps these fields untouched for an older caller.
        std::memset(&r->linePitch, 0,
                    offsetof(CustomWatermarkStatusRecord, twoPlane) -
                        offsetof(CustomWatermarkStatusRecord, linePitch));
        if (kind.textPattern) {
            r->linePitch = ApiReadStatusSetting(ctx, SettingItem::wdmWmLinePitch);
            r->textPattern = ApiReadStatusSetting(ctx, SettingItem::wdmWmTextPattern);
            r->tilePattern = ApiReadStatusSetting(ctx, SettingItem::wdmWmTilePattern);
            r->tileColor = ApiReadStatusSetting(ctx, SettingItem::wdmWmTileColor);
            r->tileDensity = ApiReadStatusSetting(ctx, SettingItem::wdmWmTileDensity);
            r->tileMask = ApiReadStatusSetting(ctx, SettingItem::wdmWmTileMask);
            r->tileFlags = ApiReadStatusSetting(ctx, SettingItem::wdmWmTileRotate) == 2 ? 1 : 0;
        }
        if (k == kPattern) {
            r->secretPattern = ApiReadStatusSetting(ctx, SettingItem::wdmWmSecretPattern);
        }
    }
    if (revision >= 3) {
        r->twoPlane = 0;
        r->printOrder = 0;
        if (kind.planes(revision)) {
            const INT twoPlane = TwoPlaneApplies(ctx, k);
            // Only the answer changes here, with no early return, so that the pop below is still
            // reached. The fields read so far stay filled in.
            if (twoPlane < 0) {
                answer = -1; // no memory for the list (last error 100)
            } else {
                if (twoPlane == 1) {
                    r->twoPlane =
                        ApiReadStatusSetting(ctx, SettingItem::wdmWMPrinterStamp2PlanePrint);
                }
                if (ApiIsSessionCapsOffered(ctx, kPrintOrderCaps)) {
                    r->printOrder = ApiReadStatusSetting(ctx, SettingItem::wdmWMFuncSelectOrder);
                }
            }
        }
    }
    FmPopSettingsHistory(ctx, 1);
    return answer;
}
