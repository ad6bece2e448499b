// The anti-copy pattern status item: the hidden text, mask and copy guard
// that show up on or stop a photocopy of the printed page, in one record.
#include "api/api_status_fields.h"
#include "api/api_status_handlers.h"
#include "api/api_status_item_records.h"

#include "api/api_support.h"
#include "description/desc_records.h"
#include "description/node_queries.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"

#include <cstring>

namespace {

// Translates between one copy protection record and the many separate settings behind it. A set
// runs CheckPattern over a pattern before writing its settings, the verify compares the stored
// settings with a record, and the get rebuilds a record from them. The mode and the repeated
// position are not stored as such: the mode is derived from the item's switch, the copy guard
// switch and whether the hidden text is empty, the position from the repeat switch. The three
// handlers must therefore agree on these encodings.
constexpr DWORD kCopyProtectCaps = 84; // CapsCopyProtect
// The size the get reports, with or without a record to fill.
constexpr INT kRecordBytes = 172;

constexpr SettingItem kCopyProtectColor = SettingItem::zdmCopyProtectColor;
constexpr SettingItem kDensity = SettingItem::zdmCopyProtectDensity;
constexpr SettingItem kSwitchPattern = SettingItem::zdmCopyProtectFuncSelectSwitchPattern;
constexpr SettingItem kCopyGuard = SettingItem::zdmCopyProtectFuncSelectCopyGuard;
constexpr SettingItem kMaskOn = SettingItem::zdmCopyProtectFuncSelectMaskPattern;
constexpr SettingItem kOutline = SettingItem::zdmCopyProtectFuncSelectOutline;
constexpr SettingItem kWhiteBack = SettingItem::zdmCopyProtectFuncSelectWhiteBackground;
constexpr SettingItem kRepeat = SettingItem::zdmCopyProtectFuncSelectRepeat;
constexpr SettingItem kReverse = SettingItem::zdmCopyProtectFuncSelectReverse;
constexpr SettingItem kMask = SettingItem::zdmCopyProtectTileMask;
constexpr SettingItem kPosition = SettingItem::zdmCopyProtectPosi;
constexpr SettingItem kFont = SettingItem::zdmCopyProtectFontName;
constexpr SettingItem kStyle = SettingItem::zdmCopyProtectFontStyle;
constexpr SettingItem kPoint = SettingItem::zdmCopyProtectFontPoint;
constexpr SettingItem kAngle = SettingItem::zdmCopyProtectAngle;
constexpr SettingItem kPitch = SettingItem::zdmCopyProtectLinePitch;

// Mode 1 is the guard without text, mode 2 a text pattern without the guard, and mode 3 the guard
// with text. Colour, density, mask and switch pattern are used in mode 2 only.
constexpr DWORD kModeOff = 0, kModeGuard = 1, kModePattern = 2, kModeGuardText = 3;
// A position value for the record. When no position option has this number it is stored as the
// repeat switch, not in the position setting.
constexpr DWORD kRepeated = 64;
constexpr DWORD kCentre = 0;
// The record has one decoration value where the settings have two switches, outline and white
// background. With 0 both are off.
constexpr DWORD kNoDecoration = 0, kOutlined = 3, kWhiteBackground = 255;

bool On(SettingContext* ctx, SettingItem setting) {
    return StgGetItem(ctx, setting) != 0;
}
// Between the minimum and maximum of the setting's Numeric node.
bool InRange(SettingContext* ctx, DWORD setting, DWORD value) {
    // A missing node, a node of another type or one without a numeric record counts as out of
    // range, so the value is refused. The flag bits are masked off because they share the word
    // with the type.
    const ItemNode* node = DscFindEffectiveItemNode(ctx, setting);
    INT minimum = 0;
    INT maximum = 0;
    if (node == nullptr || (DscGetNodeTypeWord(node) & ~kDscTypeFlagBits) != kDscTypeNumeric ||
        !DscGetNodeNumericRecord(node, nullptr, &minimum, &maximum)) {
        return false;
    }
    // Widened so that the unsigned value and the signed bounds compare by number. For example,
    // 0xFFFFFFFF counts as 4294967295, above any INT maximum, and not as -1.
    const auto v = static_cast<long long>(value);
    return v >= minimum && v <= maximum;
}

// An empty text is what tells the guard alone (mode 1) from the guard with text (mode 3), so this
// test takes part in finding the mode.
bool StoredTextEmpty(SettingContext* ctx) {
    char text[kCopyProtectTextChars];
    ApiGetSettingAnsi(ctx, SettingItem::zdmCopyProtectChar, text, sizeof text);
    return text[0] == 0;
}

// The checks of a pattern (modes 2 and 3) before anything is written; the
// caller's text and font name are taken out of the record within their
// widths.
INT CheckPattern(SettingContext* ctx, const CopyProtectStatusRecord* r, char* text, char* font) {
    // Mode 3 skips these checks because the set does not write these fields for it. A mask pattern
    // of 0 means no mask and needs no matching option.
    if (r->mode == kModePattern &&
        (!ApiStatusValueAllowed(ctx, kCopyProtectColor, r->color) ||
         !ApiStatusValueAllowed(ctx, kDensity, r->density) ||
         (r->maskPattern != 0 && !ApiStatusValueAllowed(ctx, kMask, r->maskPattern)) ||
         r->switchPattern > 1)) {
        return -1;
    }
    // Both fields are copied within their widths into the caller's buffers, which must have the
    // same sizes. A font name is required.
    if (!ApiReadStatusText(r->patternText, kCopyProtectTextChars, text) ||
        !ApiReadStatusText(r->fontName, kCopyProtectFontChars, font) || font[0] == 0) {
        return -1;
    }
    // Tested after the copy, so the lookup works on the extracted name. This refusal also leaves a
    // session error telling the caller why.
    if (!ApiIsFontInstalled(ctx, font)) {
        ApiSetSessionError(ctx, kStatusErrFontMissing);
        return -1;
    }
    if (!InRange(ctx, ItemId(kPoint), r->fontPoint) ||
        !ApiStatusValueAllowed(ctx, kStyle, r->fontStyle)) {
        return -1;
    }
    // A position that no option names can only be the repeated one. If 64 is not listed it means
    // repeat, while an unlisted 70 is refused. Where an option does carry 64, it is an ordinary
    // position.
    const bool repeat = !ApiStatusValueAllowed(ctx, kPosition, r->position);
    if (repeat && r->position != kRepeated) {
        return -1;
    }
    // Line pitch and reverse have a meaning only for a repeated pattern, so otherwise their
    // content is not checked.
    if (repeat && (!InRange(ctx, ItemId(kPitch), r->linePitch) || r->reverse > 1)) {
        return -1;
    }
    // The angle counts for a repeated or centred pattern. At other positions the set stores 0, so
    // the record's value is not checked.
    if ((repeat || r->position == kCentre) && !InRange(ctx, ItemId(kAngle), r->angle)) {
        return -1;
    }
    if (r->decoration != kNoDecoration && r->decoration != kOutlined &&
        r->decoration != kWhiteBackground) {
        return -1;
    }
    return 1;
}

} // namespace

// The record is read at once, so the caller must pass one. Mode 0 needs only the switch, mode 1
// the guard and an empty text, and modes 2 and 3 go through CheckPattern.
INT ApiStatusCopyProtectSet(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const CopyProtectStatusRecord*>(record);
    const std::optional<SettingItem> on =
        SettingItemFromNumber(ApiFindItemSwitchSetting(item, nullptr));
    // An item without a switch cannot be turned off this way. Mode 0 then falls through to the
    // mode test below and is refused.
    if (r->mode == kModeOff && on) {
        ApiWriteStatusSetting(ctx, *on, 0);
        return 1;
    }
    if (on) {
        ApiWriteStatusSetting(ctx, *on, 1);
    }
    if (r->mode == kModeGuard) {
        ApiWriteStatusSetting(ctx, kCopyGuard, 1);
        // The text is emptied because a text left over from before would make the get report mode
        // 3 instead of mode 1.
        ApiSetSettingAnsi(ctx, SettingItem::zdmCopyProtectChar, "");
        return 1;
    }
    if (r->mode != kModePattern && r->mode != kModeGuardText) {
        return -1;
    }
    char text[kCopyProtectTextChars] = {};
    char font[kCopyProtectFontChars] = {};
    // From here on text and font hold checked copies, and the writes below use them instead of the
    // record's fields.
    if (CheckPattern(ctx, r, text, font) != 1) {
        return -1;
    }
    // A repeated pattern is the one position no option names.
    const bool repeat =
        r->position == kRepeated && !ApiStatusValueAllowed(ctx, kPosition, r->position);
    // Mode 2 has to clear the guard explicitly, since a guard left on together with a text reads
    // back as mode 3.
    ApiWriteStatusSetting(ctx, kCopyGuard, r->mode == kModeGuardText ? 1 : 0);
    ApiSetSettingAnsi(ctx, SettingItem::zdmCopyProtectChar, text);
    if (r->mode == kModePattern) {
        ApiWriteStatusSetting(ctx, kCopyProtectColor, r->color);
        ApiWriteStatusSetting(ctx, kDensity, r->density);
        // With no mask only the switch is cleared. The mask pattern chosen earlier stays stored.
        ApiWriteStatusSetting(ctx, kMaskOn, r->maskPattern != 0 ? 1 : 0);
        if (r->maskPattern != 0) {
            ApiWriteStatusSetting(ctx, kMask, r->maskPattern);
        }
        ApiWriteStatusSetting(ctx, kSwitchPattern, r->switchPattern);
        // White background is applied in mode 2 only. In mode 3 a decoration of 255 changes
        // neither of the two switches.
        if (r->decoration == kWhiteBackground) {
            ApiWriteStatusSetting(ctx, kWhiteBack, 1);
            ApiWriteStatusSetting(ctx, kOutline, 0);
        }
    }
    // Reverse and pitch are written for a repeated pattern only, and the position setting then
    // keeps its earlier value. For a named position the repeat switch must be cleared, as the get
    // lets it override the position.
    if (repeat) {
        ApiWriteStatusSetting(ctx, kRepeat, 1);
        ApiWriteStatusSetting(ctx, kReverse, r->reverse);
        ApiWriteStatusSetting(ctx, kPitch, r->linePitch);
    } else {
        ApiWriteStatusSetting(ctx, kPosition, r->position);
        ApiWriteStatusSetting(ctx, kRepeat, 0);
    }
    // Positions other than the centre get an angle of 0 unless the pattern repeats, so an old
    // angle does not linger.
    ApiWriteStatusSetting(ctx, kAngle, repeat || r->position == kCentre ? r->angle : 0);
    // Turning one decoration on turns the other off, so the two switches are not left on together
    // by these branches.
    if (r->decoration == kOutlined) {
        ApiWriteStatusSetting(ctx, kOutline, 1);
        ApiWriteStatusSetting(ctx, kWhiteBack, 0);
    } else if (r->decoration == kNoDecoration) {
        ApiWriteStatusSetting(ctx, kOutline, 0);
        ApiWriteStatusSetting(ctx, kWhiteBack, 0);
    }
    ApiSetSettingAnsi(ctx, kFont, font);
    ApiWriteStatusSetting(ctx, kPoint, r->fontPoint);
    ApiWriteStatusSetting(ctx, kStyle, r->fontStyle);
    return 1;
}

INT ApiStatusCopyProtectVerify(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const CopyProtectStatusRecord*>(record);
    const std::optional<SettingItem> on =
        SettingItemFromNumber(ApiFindItemSwitchSetting(item, nullptr));
    if (!on) {
        return -1;
    }
    if (r->mode == kModeOff) {
        return 1;
    }
    if (!On(ctx, *on)) {
        return -1;
    }
    if (r->mode == kModeGuard) {
        // Mode 1 requires the text to be empty as well, matching what the set leaves behind.
        return On(ctx, kCopyGuard) && StoredTextEmpty(ctx) ? 1 : -1;
    }
    if ((r->mode == kModeGuardText && !On(ctx, kCopyGuard)) || StoredTextEmpty(ctx)) {
        return -1;
    }
    if (r->mode == kModePattern) {
        // With a mask the stored pattern must match. Without one only the switch is tested,
        // because the set leaves the old mask pattern in place.
        const bool maskKept = r->maskPattern != 0
                                  ? ApiReadStatusSetting(ctx, kMask) == r->maskPattern
                                  : !On(ctx, kMaskOn);
        if (ApiReadStatusSetting(ctx, kCopyProtectColor) != r->color ||
            ApiReadStatusSetting(ctx, kDensity) != r->density || !maskKept ||
            ApiReadStatusSetting(ctx, kSwitchPattern) != r->switchPattern ||
            (r->decoration == kWhiteBackground && !On(ctx, kWhiteBack))) {
            return -1;
        }
    }
    // A repeated pattern is recognised by its switch. The stored position is not looked at, since
    // the set does not write it in this case.
    if (r->position == kRepeated) {
        if (!On(ctx, kRepeat) || On(ctx, kReverse) != (r->reverse != 0) ||
            ApiReadStatusSetting(ctx, kPitch) != r->linePitch) {
            return -1;
        }
    } else if (ApiReadStatusSetting(ctx, kPosition) != r->position) {
        return -1;
    }
    // Compares the angle only where the set takes it from the record.
    if ((r->position == kRepeated || r->position == kCentre) &&
        ApiReadStatusSetting(ctx, kAngle) != r->angle) {
        return -1;
    }
    // Each decoration requires the other switch to be off too, so a leftover white background
    // fails the check for an outline.
    if (r->decoration == kOutlined && (!On(ctx, kOutline) || On(ctx, kWhiteBack))) {
        return -1;
    }
    if (r->decoration == kNoDecoration && (On(ctx, kOutline) || On(ctx, kWhiteBack))) {
        return -1;
    }
    char text[kCopyProtectTextChars];
    char font[kCopyProtectFontChars];
    // The record's texts are extracted with the same widths as in CheckPattern and then compared
    // with the stored ones. A text that cannot be extracted fails the check.
    if (!ApiReadStatusText(r->patternText, kCopyProtectTextChars, text) ||
        !ApiReadStatusText(r->fontName, kCopyProtectFontChars, font) ||
        !ApiAnsiSettingEquals(ctx, SettingItem::zdmCopyProtectChar, text) ||
        !ApiAnsiSettingEquals(ctx, kFont, font) ||
        ApiReadStatusSetting(ctx, kPoint) != r->fontPoint ||
        ApiReadStatusSetting(ctx, kStyle) != r->fontStyle) {
        return -1;
    }
    return 1;
}

INT ApiStatusCopyProtectGet(SettingContext* ctx, DWORD item, void* record, DWORD) {
    // Comes before the null test, so a size request is also refused when copy protection is not
    // offered.
    if (!ApiIsSessionCapsOffered(ctx, kCopyProtectCaps)) {
        return -1;
    }
    auto* r = static_cast<CopyProtectStatusRecord*>(record);
    if (r == nullptr) {
        return kRecordBytes;
    }
    const std::optional<SettingItem> on =
        SettingItemFromNumber(ApiFindItemSwitchSetting(item, nullptr));
    const bool guard = On(ctx, kCopyGuard);
    const bool text = !StoredTextEmpty(ctx);
    // The item's switch decides first. If it is on, guard and text give mode 3, guard alone 1 and
    // text alone 2, while neither reads as off.
    if (!on || !On(ctx, *on)) {
        r->mode = kModeOff;
    } else if (guard) {
        r->mode = text ? kModeGuardText : kModeGuard;
    } else {
        r->mode = text ? kModePattern : kModeOff;
    }
    r->color = ApiReadStatusSetting(ctx, kCopyProtectColor);
    r->density = ApiReadStatusSetting(ctx, kDensity);
    r->switchPattern = ApiReadStatusSetting(ctx, kSwitchPattern);
    // The stored mask pattern may be an old one, so it is reported only while its switch is on.
    r->maskPattern = On(ctx, kMaskOn) ? ApiReadStatusSetting(ctx, kMask) : 0;
    // The reverse of the set's encoding: the repeat switch is reported as 64 and hides the stored
    // position.
    r->position = On(ctx, kRepeat) ? kRepeated : ApiReadStatusSetting(ctx, kPosition);
    r->reverse = ApiReadStatusSetting(ctx, kReverse);
    r->linePitch = ApiReadStatusSetting(ctx, kPitch);
    r->angle = ApiReadStatusSetting(ctx, kAngle);
    // Outline is tested first and wins if both switches happen to be on.
    r->decoration =
        On(ctx, kOutline) ? kOutlined : (On(ctx, kWhiteBack) ? kWhiteBackground : kNoDecoration);
    ApiGetSettingAnsi(ctx, SettingItem::zdmCopyProtectChar, r->patternText, kCopyProtectTextChars);
    ApiGetSettingAnsi(ctx, kFont, r->fontName, kCopyProtectFontChars);
    r->fontPoint = ApiReadStatusSetting(ctx, kPoint);
    r->fontStyle = ApiReadStatusSetting(ctx, kStyle);
    return kRecordBytes;
}
