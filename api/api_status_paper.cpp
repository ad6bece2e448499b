// The paper status items: the input paper with its custom size (item 7),
// the output paper of a scaled job with its own custom size (item 8), and
// the rotation of the output paper with its layout choices (item 28).
// Custom lengths travel in the session's display unit (0.1 mm or 0.01
// inch); the settings keep them in 1/1200 inch and the public device mode
// in 0.1 mm.
#include "api/api_status_items.h"

#include "api/api_caps.h"
#include "api/api_library_routines.h"
#include "api/api_session.h"
#include "api/api_support.h"
#include "description/item_validate.h"
#include "description/node_queries.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/predicates_lock.h"
#include "settings/units.h"

#include <cstring>
#include <utility>

namespace {

// --- Settings ----------------------------------------------------------------------------
constexpr SettingItem kPaperLength = SettingItem::dmPaperLength;
constexpr SettingItem kPaperWidth = SettingItem::dmPaperWidth;
// Set by the item 7 setter when a custom side is too long for the public fields. While it is 1,
// InputSize takes a custom or stored size from the 1/1200 inch settings instead.
constexpr SettingItem kOversize = SettingItem::zdmFuncSelectFreeShortOver;
constexpr SettingItem kRotation = SettingItem::zdmExtOutputPaperRotation;
constexpr SettingItem kFreeWidth = SettingItem::zdmPaperFreeSizeWidth;
constexpr SettingItem kFreeLength = SettingItem::zdmPaperFreeSizeLength;
constexpr SettingItem kFreeOrient = SettingItem::zdmPaperFreeSizeOrient;
constexpr SettingItem kPrintFreeWidth = SettingItem::zdmPrintFreeSizeWidth;
constexpr SettingItem kPrintFreeLength = SettingItem::zdmPrintFreeSizeLength;
constexpr SettingItem kPrintFreeOrient = SettingItem::zdmPrintFreeSizeOrient;
constexpr SettingItem kRotationMode = SettingItem::zdmRotationMode;
constexpr SettingItem kNupLayout = SettingItem::zdmNupLayout;
constexpr SettingItem kBookLayout = SettingItem::zdmBookLayout;
constexpr SettingItem kSlotWidth = SettingItem::wdmFreeSizeWidth;
constexpr SettingItem kSlotLength = SettingItem::wdmFreeSizeLength;
constexpr SettingItem kSlotOrient = SettingItem::wdmFreeSizeOrient;
constexpr SettingItem kSrcSlotOrient = SettingItem::wdmSrcFreeSizeOrient;

// Both ends of the range belong to it, so 384 and 393 are stored sizes too.
constexpr DWORD kFirstStoredSize = 384;
constexpr DWORD kLastStoredSize = 393;
constexpr DWORD kCustomOutput = 448;
constexpr DWORD kSameAsInput = 1024;
// In 0.1 mm, so 3276 mm. The public width and length are written as SHORT, which ends at 32767,
// and the limit keeps them below that.
constexpr LONG kOversizeLimit = 32760;
constexpr DWORD kPaperAlertMessage = 10205;
// Sessions below this version get their custom-size limits through the packed 16-bit caps, later
// ones through the 32-bit pairs.
constexpr INT kWideLimitsVersion = 16;

// The packed caps answer with two SHORTs, width then length, and the pair caps with two INTs in
// the same order. ReadLimit picks the layout from these numbers.
constexpr DWORD kCapsLargestPacked = 13;
constexpr DWORD kCapsSmallestPacked = 14;
constexpr DWORD kCapsLargestPair = 124;
constexpr DWORD kCapsSmallestPair = 125;

// Row 0 is a blank entry, so the last index matches the highest revision the code tests: 2 for
// item 7, 3 for items 8 and 28. The 32 bytes are the size of Words::w, so adding a larger row
// means widening that array too.
constexpr StatusRevisionRow kPaperSizeRows[] = {{0, 0}, {32, 1}, {32, 12}};
constexpr StatusRevisionRow kOutputSizeRows[] = {{0, 0}, {32, 1}, {32, 10}, {32, 12}};
constexpr StatusRevisionRow kRotationRows[] = {{0, 0}, {32, 1}, {32, 12}, {32, 14}};

// The record's words (index 0 is the revision) and its revision row.
struct Words {
    DWORD w[8];
    DWORD revision; // the revision whose fields are read and written
};

// Copies the full 32 bytes whatever the revision, so the caller's buffer must be that long. The
// result is a copy: a change to it reaches the caller's record only through WriteWord.
Words Read(DWORD item, const void* record) {
    Words r{};
    std::memcpy(r.w, record, sizeof r.w);
    DWORD count = 0;
    const StatusRevisionRow* rows = ApiGetPaperRevisionRows(item, &count);
    r.revision = ApiRecordRevision(rows, count, r.w[0]);
    return r;
}

// The index counts DWORDs, so index 3 fills bytes 12 to 15. Copying bytes avoids any demand on the
// alignment of the caller's buffer.
void WriteWord(void* record, DWORD index, DWORD value) {
    std::memcpy(static_cast<BYTE*>(record) + 4 * index, &value, sizeof value);
}

// A display length in 1/1200 inch, and a stored length (or an option value
// of a length setting) back in the display unit.
DWORD ToDots(SettingContext* ctx, DWORD display) {
    return StgDisplayToItem(ctx, static_cast<LONG>(display));
}
DWORD ToDisplay(SettingContext* ctx, LONG_PTR dots) {
    return StgItemToDisplay(ctx, static_cast<LONG>(dots));
}

bool IsStoredSize(DWORD paper) {
    return paper >= kFirstStoredSize && paper <= kLastStoredSize;
}

// Width and length of the input paper for the getters: the public fields,
// or, for an oversize custom size, the stored custom or slot size.
void InputSize(SettingContext* ctx, DWORD paper, DWORD* width, DWORD* length) {
    *width = ApiTenthMmToDisplay(ctx, static_cast<SHORT>(StgGetItem(ctx, kPaperWidth)));
    *length = ApiTenthMmToDisplay(ctx, static_cast<SHORT>(StgGetItem(ctx, kPaperLength)));
    // Without the oversize flag the public fields hold the size for any paper, custom ones
    // included.
    if (StgGetItem(ctx, kOversize) == 0) {
        return;
    }
    // The setter stores 0 in the public fields of an oversize custom paper, so the real size has
    // to come from the stored lengths. A paper that is neither custom nor stored keeps the public
    // values read above.
    if (paper == kApiCustomPaper) {
        *width = ToDisplay(ctx, StgGetItemOption(ctx, kFreeWidth));
        *length = ToDisplay(ctx, StgGetItemOption(ctx, kFreeLength));
    } else if (IsStoredSize(paper)) {
        *width = ToDisplay(ctx, StgGetItemOption(ctx, kSlotWidth));
        *length = ToDisplay(ctx, StgGetItemOption(ctx, kSlotLength));
    }
}

// One pair of custom-size limits read through its caps handler.
bool ReadLimit(SettingContext* ctx, DWORD caps, INT* width, INT* length) {
    // Eight bytes hold either layout: two SHORTs use the first four, two INTs use them all.
    BYTE pair[8] = {};
    const INT answer = ApiCapsPaper(ctx, caps, pair);
    // Both answers count as no limit available. The outputs are then left unwritten, so callers
    // must test the result before using them.
    if (answer == -1 || answer == 0) {
        return false;
    }
    if (caps == kCapsLargestPacked || caps == kCapsSmallestPacked) {
        SHORT packed[2] = {};
        std::memcpy(packed, pair, sizeof packed);
        *width = packed[0];
        *length = packed[1];
    } else {
        std::memcpy(width, pair, sizeof *width);
        std::memcpy(length, pair + 4, sizeof *length);
    }
    return true;
}

} // namespace

// --- Shared --------------------------------------------------------------------------------

LONG ApiDisplayToTenthMm(SettingContext* ctx, DWORD display) {
    // The metric display unit is already 0.1 mm, so the number passes through unchanged.
    if (StgIsMetricDisplay(ctx)) {
        return static_cast<LONG>(display);
    }
    // One hundredth of an inch is 2.54 tenths of a millimetre, and the 50 rounds to nearest: 850
    // gives 215950 / 100 = 2159, and 825 gives 209600 / 100 = 2096. The product is 64-bit because
    // a large DWORD times 254 overflows 32 bits; a result too big for a LONG is held at its
    // maximum.
    const LONGLONG tenths = (static_cast<LONGLONG>(display) * 254 + 50) / 100;
    return tenths > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<LONG>(tenths);
}

DWORD ApiTenthMmToDisplay(SettingContext* ctx, LONG tenths) {
    // Zero and negative lengths skip the rounding below, which is meant for positive values.
    if (StgIsMetricDisplay(ctx) || tenths <= 0) {
        return static_cast<DWORD>(tenths);
    }
    // Adding 127, half of 254, rounds to nearest: 2159 gives 216027 / 254 = 850. Rounding to
    // tenths shifts an inch length by less than half a hundredth, so a value made by
    // ApiDisplayToTenthMm comes back as it was, unless it was clamped.
    return static_cast<DWORD>((static_cast<LONGLONG>(tenths) * 100 + 127) / 254);
}

// Gives a null table and a count of 0 for items other than 7, 8 and 28. The tables are constants,
// so the pointer stays valid and must not be freed; count may be null.
const StatusRevisionRow* ApiGetPaperRevisionRows(DWORD item, DWORD* count) {
    const StatusRevisionRow* rows = nullptr;
    DWORD n = 0;
    switch (item) {
    case 7:
        rows = kPaperSizeRows;
        n = static_cast<DWORD>(std::size(kPaperSizeRows));
        break;
    case 8:
        rows = kOutputSizeRows;
        n = static_cast<DWORD>(std::size(kOutputSizeRows));
        break;
    case 28:
        rows = kRotationRows;
        n = static_cast<DWORD>(std::size(kRotationRows));
        break;
    default:
        break;
    }
    if (count != nullptr) {
        *count = n;
    }
    return rows;
}

BOOL ApiIsCustomSizeInRange(SettingContext* ctx, INT width, INT length) {
    // Refused before the limits are read, so a lower limit of 0 could not let an empty side
    // through.
    if (width == 0 || length == 0) {
        return FALSE;
    }
    INT maxW = 0, maxL = 0, minW = 0, minL = 0;
    if (ApiGetVersion() < kWideLimitsVersion) {
        // The older limits are 16-bit: a length beyond them is never in range.
        if (width < 1 || width > 0x7FFF || length < 1 || length > 0x7FFF ||
            !ReadLimit(ctx, kCapsLargestPacked, &maxW, &maxL) ||
            !ReadLimit(ctx, kCapsSmallestPacked, &minW, &minL)) {
            // A limit that cannot be read refuses the size rather than leaving it unchecked.
            return FALSE;
        }
    } else if (!ReadLimit(ctx, kCapsLargestPair, &maxW, &maxL) ||
               !ReadLimit(ctx, kCapsSmallestPair, &minW, &minL)) {
        return FALSE;
    }
    // The limits are in the session's display unit, as the record's size.
    return minW <= width && width <= maxW && minL <= length && length <= maxL ? TRUE : FALSE;
}

// --- Paper size (7) --------------------------------------------------------------------------

INT ApiSetPaperSizeStatus(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    // The null test must come first, since the revision is read through the pointer. The refusals
    // in this setter all stand before its first write to the settings.
    if (record == nullptr ||
        !ApiSetterRevisionKnown(kPaperSizeRows, std::size(kPaperSizeRows),
                                static_cast<const StatusRecordHead*>(record)->revision)) {
        return -1;
    }
    Words r = Read(item, record);
    const DWORD paper = r.w[1];
    if (!ApiStatusValueAllowed(ctx, SettingItem::dmPaperSize, paper)) {
        return -1;
    }
    // The alert is raised only while some lock is held; an answer of 1 refuses the change before
    // anything is written.
    if (StgHasAnyLock(ctx) && ApiRaisesAlert(ctx, SettingItem::dmPaperSize, kPaperAlertMessage,
                                             ApiSignedStatusValue(paper), TRUE) == 1) {
        return -1;
    }
    // Only the custom paper uses words 2 to 4; for other papers they are ignored. The sides are
    // tested in the order given, before the swap below: 1100 by 850 has its 1100 tested against
    // the width limits.
    if (paper == kApiCustomPaper) {
        if (!ApiIsCustomSizeInRange(ctx, static_cast<INT>(r.w[2]), static_cast<INT>(r.w[3])) ||
            (r.revision >= 2 && !ApiStatusValueAllowed(ctx, kFreeOrient, r.w[4]))) {
            return -1;
        }
    }
    ApiWriteStatusSetting(ctx, SettingItem::dmPaperSize, paper);
    // May be null, so each change of dmFields below is guarded; the settings are written either
    // way.
    DEVMODEW* dm = ApiPublicDevmode(ctx);
    if (paper == kApiCustomPaper) {
        // A custom size is kept with the shorter side as its width: 1100 by 850 becomes 850 by
        // 1100. The swapped sides also go back into the caller's record, because
        // ApiVerifyPaperSizeStatus compares that record with what was stored and would otherwise
        // report a mismatch.
        if (r.w[2] > r.w[3]) {
            std::swap(r.w[2], r.w[3]);
            WriteWord(record, 2, r.w[2]);
            WriteWord(record, 3, r.w[3]);
        }
        // The same sides are needed in two units. In an inch session 850 is 8.5 inch: 10200 dots
        // for the stored size and 2159 tenths of a millimetre for the public fields.
        const DWORD width = ToDots(ctx, r.w[2]);
        const DWORD length = ToDots(ctx, r.w[3]);
        const LONG publicWidth = ApiDisplayToTenthMm(ctx, r.w[2]);
        const LONG publicLength = ApiDisplayToTenthMm(ctx, r.w[3]);
        // One long side is enough. In an inch session 12897 gives 32758 tenths and still fits,
        // while 12898 gives 32761 and counts as oversize.
        const bool oversize = publicWidth > kOversizeLimit || publicLength > kOversizeLimit;
        StgSetItem(ctx, kOversize, oversize ? 1 : 0);
        if (oversize) {
            StgSetItem(ctx, kPaperWidth, 0);
            StgSetItem(ctx, kPaperLength, 0);
            if (dm != nullptr) {
                // The public lengths are 0 here, so their flags are cleared and only the paper
                // size is marked as set; a reader of the device mode is not told to use the zeros.
                dm->dmFields = (dm->dmFields & ~(DM_PAPERLENGTH | DM_PAPERWIDTH)) | DM_PAPERSIZE;
            }
        } else {
            // Neither side exceeds 32760 in this branch, so the narrowing to SHORT keeps the
            // value.
            StgSetItem(ctx, kPaperWidth, static_cast<SHORT>(publicWidth & 0xFFFF));
            StgSetItem(ctx, kPaperLength, static_cast<SHORT>(publicLength & 0xFFFF));
            if (dm != nullptr) {
                // The reverse of the oversize case: the explicit lengths are marked as set and the
                // paper size is not.
                dm->dmFields = (dm->dmFields | DM_PAPERLENGTH | DM_PAPERWIDTH) & ~DM_PAPERSIZE;
            }
        }
        // Stored for normal and oversize papers alike; for an oversize one these are the only
        // settings that keep the real size.
        StgSetItem(ctx, kFreeWidth, static_cast<LONG_PTR>(width));
        StgSetItem(ctx, kFreeLength, static_cast<LONG_PTR>(length));
        ApiLoadShareConflicts(ctx);
        // A revision 1 record carries no orientation, so the setting keeps its earlier value.
        if (r.revision >= 2) {
            ApiWriteStatusSetting(ctx, kFreeOrient, r.w[4]);
        }
    } else if (dm != nullptr) {
        // A paper chosen by number must not leave length and width flags behind from an earlier
        // custom size.
        dm->dmFields = (dm->dmFields & ~(DM_PAPERLENGTH | DM_PAPERWIDTH)) | DM_PAPERSIZE;
    }
    // Runs last, when the paper, its lengths and its orientation are all in place.
    ApiUpdatePaperDependents(ctx);
    return 1;
}

INT ApiVerifyPaperSizeStatus(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    if (record == nullptr) {
        return -1;
    }
    const Words r = Read(item, record);
    if (ApiReadStatusSetting(ctx, SettingItem::dmPaperSize) != r.w[1]) {
        return -1;
    }
    // Papers chosen by number are compared by that number alone, as the setter ignores their
    // lengths.
    if (r.w[1] != kApiCustomPaper) {
        return 1;
    }
    // The size reads back as it was set, in the session's unit: the public
    // size (tenths of a millimetre) and the stored one (dots) are each
    // derived from the other and round a size given in inches their own
    // way, so neither need equal the record's size converted.
    DWORD width = 0, length = 0;
    // Reads the size the way the getter does, including the switch to the stored lengths for an
    // oversize paper.
    InputSize(ctx, kApiCustomPaper, &width, &length);
    if (width != r.w[2] || length != r.w[3]) {
        return -1;
    }
    return r.revision < 2 || ApiReadStatusSetting(ctx, kFreeOrient) == r.w[4] ? 1 : -1;
}

INT ApiGetPaperSizeStatus(SettingContext* ctx, DWORD, void* record, DWORD revision) {
    const INT size =
        ApiGetterRevisionSize(ctx, kPaperSizeRows, std::size(kPaperSizeRows), revision);
    // A null record asks only for the size in bytes, and -1 passes on a refused revision.
    if (size == -1 || record == nullptr) {
        return size;
    }
    const DWORD fields = ApiRecordRevision(kPaperSizeRows, std::size(kPaperSizeRows), revision);
    const DWORD paper = ApiReadStatusSetting(ctx, SettingItem::dmPaperSize);
    DWORD width = 0, length = 0;
    InputSize(ctx, paper, &width, &length);
    WriteWord(record, 1, paper);
    WriteWord(record, 2, width);
    WriteWord(record, 3, length);
    // Stays 0 for revision 1 and for papers that are neither custom nor stored; word 4 is written
    // in each case.
    DWORD orientation = 0;
    if (fields >= 2) {
        if (paper == kApiCustomPaper) {
            orientation = ApiReadStatusSetting(ctx, kFreeOrient);
        } else if (IsStoredSize(paper)) {
            orientation = ApiReadStatusSetting(ctx, kSrcSlotOrient);
        }
    }
    WriteWord(record, 4, orientation);
    return size;
}

// --- Output paper size (8) --------------------------------------------------------------------

INT ApiSetOutputSizeStatus(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    if (record == nullptr ||
        !ApiSetterRevisionKnown(kOutputSizeRows, std::size(kOutputSizeRows),
                                static_cast<const StatusRecordHead*>(record)->revision)) {
        return -1;
    }
    const Words r = Read(item, record);
    const DWORD size = r.w[1];
    if (!ApiStatusValueAllowed(ctx, SettingItem::zdmOutPaperSize, size)) {
        return -1;
    }
    // Converted for any size but used only for the custom output. The sides stay in the order
    // given; unlike item 7, nothing is swapped.
    const DWORD width = ToDots(ctx, r.w[2]);
    const DWORD length = ToDots(ctx, r.w[3]);
    // The same-as-input choice has no size of its own, so it needs only the check above.
    if (size != kSameAsInput) {
        if (ApiCheckItemValue(StgFindItem(ctx, SettingItem::zdmOutPaperSize),
                              SettingItem::zdmOutPaperSize, ApiSignedStatusValue(size), ctx) != 1) {
            return -1;
        }
        // A custom output needs at least revision 2, because revision 1 has no lengths. The sides
        // are checked in dots against their own settings, not against the caps limits item 7 uses,
        // and the orientation only from revision 3.
        if (size == kCustomOutput &&
            (r.revision < 2 ||
             ApiCheckItemValue(StgFindItem(ctx, kPrintFreeWidth), kPrintFreeWidth, width, ctx) !=
                 1 ||
             ApiCheckItemValue(StgFindItem(ctx, kPrintFreeLength), kPrintFreeLength, length, ctx) !=
                 1 ||
             (r.revision >= 3 && !ApiStatusValueAllowed(ctx, kPrintFreeOrient, r.w[4])))) {
            return -1;
        }
    }
    ApiWriteStatusSetting(ctx, SettingItem::zdmOutPaperSize, size);
    // Only the custom output writes lengths; another choice leaves the stored custom size
    // untouched.
    if (size == kCustomOutput && r.revision >= 2) {
        StgSetItem(ctx, kPrintFreeWidth, static_cast<LONG_PTR>(width));
        StgSetItem(ctx, kPrintFreeLength, static_cast<LONG_PTR>(length));
        ApiLoadShareConflicts(ctx);
        if (r.revision >= 3) {
            ApiWriteStatusSetting(ctx, kPrintFreeOrient, r.w[4]);
        }
    }
    ApiUpdatePaperDependents(ctx);
    return 1;
}

INT ApiVerifyOutputSizeStatus(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    if (record == nullptr) {
        return -1;
    }
    const Words r = Read(item, record);
    if (ApiReadStatusSetting(ctx, SettingItem::zdmOutPaperSize) != r.w[1]) {
        return -1;
    }
    // Revision 1 and the other output sizes carry nothing more that the setter stored.
    if (r.w[1] != kCustomOutput || r.revision < 2) {
        return 1;
    }
    // The dots are turned back into the display unit before comparing, so the check sees the same
    // numbers the getter would return.
    if (ToDisplay(ctx, StgGetItemOption(ctx, kPrintFreeWidth)) != r.w[2] ||
        ToDisplay(ctx, StgGetItemOption(ctx, kPrintFreeLength)) != r.w[3]) {
        return -1;
    }
    return r.revision < 3 || ApiReadStatusSetting(ctx, kPrintFreeOrient) == r.w[4] ? 1 : -1;
}

INT ApiGetOutputSizeStatus(SettingContext* ctx, DWORD, void* record, DWORD revision) {
    const INT size =
        ApiGetterRevisionSize(ctx, kOutputSizeRows, std::size(kOutputSizeRows), revision);
    if (size == -1 || record == nullptr) {
        return size;
    }
    const DWORD fields = ApiRecordRevision(kOutputSizeRows, std::size(kOutputSizeRows), revision);
    const DWORD output = ApiReadStatusSetting(ctx, SettingItem::zdmOutPaperSize);
    // Revision 1 has no room for the lengths of a custom output, so the call fails with a revision
    // error instead of returning half an answer. A size query with a null record has already
    // returned above.
    if (output == kCustomOutput && fields < 2) {
        ApiSetSessionError(ctx, kStatusErrRevision);
        return -1;
    }
    WriteWord(record, 1, output);
    // Cleared for every revision; only revision 3 puts an orientation here, at the end.
    WriteWord(record, 4, 0);
    if (fields < 2) {
        return size;
    }
    DWORD width = 0, length = 0, orientation = 0;
    // The size comes from wherever the chosen output keeps it. Same as input reuses the input
    // paper's size and reports orientation 0.
    if (output == kSameAsInput) {
        InputSize(ctx, ApiReadStatusSetting(ctx, SettingItem::dmPaperSize), &width, &length);
    } else if (output == kCustomOutput) {
        width = ToDisplay(ctx, StgGetItemOption(ctx, kPrintFreeWidth));
        length = ToDisplay(ctx, StgGetItemOption(ctx, kPrintFreeLength));
        orientation = ApiReadStatusSetting(ctx, kPrintFreeOrient);
    } else if (StgIsListedCustomPaper(ApiSignedStatusValue(output), ctx)) {
        // Listed custom papers take their size from the slot settings, which InputSize also reads
        // for an oversize stored paper.
        width = ToDisplay(ctx, StgGetItemOption(ctx, kSlotWidth));
        length = ToDisplay(ctx, StgGetItemOption(ctx, kSlotLength));
        orientation = ApiReadStatusSetting(ctx, kSlotOrient);
    } else {
        // Other papers get their dimensions from the description, in tenths of a millimetre. If it
        // has none, width and length are reported as 0.
        LONG w = 0, l = 0;
        if (DscGetPaperOptionDimensions(ctx, &w, &l, SettingItem::zdmOutPaperSize)) {
            width = ApiTenthMmToDisplay(ctx, w);
            length = ApiTenthMmToDisplay(ctx, l);
        }
    }
    WriteWord(record, 2, width);
    WriteWord(record, 3, length);
    if (fields >= 3) {
        WriteWord(record, 4, orientation);
    }
    return size;
}

// --- Paper rotation (28) ------------------------------------------------------------------------

INT ApiSetRotationStatus(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    if (record == nullptr ||
        !ApiSetterRevisionKnown(kRotationRows, std::size(kRotationRows),
                                static_cast<const StatusRecordHead*>(record)->revision)) {
        return -1;
    }
    const Words r = Read(item, record);
    const DWORD rotation = r.w[1];
    const DWORD mode = r.w[2];
    // Revision 1 knows only the rotation; the rotation mode is neither checked nor changed.
    if (r.revision == 1) {
        if (!ApiStatusValueAllowed(ctx, kRotation, rotation)) {
            return -1;
        }
        ApiWriteStatusSetting(ctx, kRotation, rotation);
        return 1;
    }
    // The rotation word counts only in mode 2, so in other modes its value is not checked and
    // cannot fail the call.
    if (!ApiStatusValueAllowed(ctx, kRotationMode, mode) ||
        (mode == 2 && !ApiStatusValueAllowed(ctx, kRotation, rotation))) {
        return -1;
    }
    if (r.revision == 2 || mode == 2) {
        // The rotation is written before the mode that makes use of it.
        if (mode == 2) {
            ApiWriteStatusSetting(ctx, kRotation, rotation);
        }
        ApiWriteStatusSetting(ctx, kRotationMode, mode);
        return 1;
    }
    if (mode != 1) {
        return 1;
    }
    ApiWriteStatusSetting(ctx, kRotationMode, mode);
    // Word 3 belongs to kNupLayout and word 4 to kBookLayout.
    const std::pair<SettingItem, DWORD> layouts[] = {{kNupLayout, r.w[3]}, {kBookLayout, r.w[4]}};
    for (const auto& [setting, value] : layouts) {
        // A layout that is not usable is passed over without failing the call, and
        // ApiVerifyRotationStatus leaves it out in the same way.
        if (ApiIsItemOptionUsable(ctx, ItemId(setting), 0, 3)) {
            if (!ApiStatusValueAllowed(ctx, setting, value)) {
                return -1;
            }
            ApiWriteStatusSetting(ctx, setting, value);
        }
    }
    return 1;
}

INT ApiVerifyRotationStatus(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    if (record == nullptr) {
        return -1;
    }
    const Words r = Read(item, record);
    const DWORD rotation = r.w[1];
    const DWORD mode = r.w[2];
    bool kept = true;
    switch (r.revision) {
    case 1:
        kept = ApiReadStatusSetting(ctx, kRotation) == rotation;
        break;
    case 2:
        // Outside mode 2 the setter did not write the rotation, so a difference there is not a
        // failure.
        kept = (mode != 2 || ApiReadStatusSetting(ctx, kRotation) == rotation) &&
               ApiReadStatusSetting(ctx, kRotationMode) == mode;
        break;
    case 3:
        if (mode == 2) {
            kept = ApiReadStatusSetting(ctx, kRotation) == rotation &&
                   ApiReadStatusSetting(ctx, kRotationMode) == mode;
        } else {
            // A layout is compared only where it is usable, since the setter skips the others.
            kept = ApiReadStatusSetting(ctx, kRotationMode) == mode &&
                   (!ApiIsItemOptionUsable(ctx, ItemId(kNupLayout), 0, 3) ||
                    ApiReadStatusSetting(ctx, kNupLayout) == r.w[3]) &&
                   (!ApiIsItemOptionUsable(ctx, ItemId(kBookLayout), 0, 3) ||
                    ApiReadStatusSetting(ctx, kBookLayout) == r.w[4]);
        }
        break;
    default:
        break;
    }
    return kept ? 1 : -1;
}

INT ApiGetRotationStatus(SettingContext* ctx, DWORD, void* record, DWORD revision) {
    const INT size = ApiGetterRevisionSize(ctx, kRotationRows, std::size(kRotationRows), revision);
    if (size == -1 || record == nullptr) {
        return size;
    }
    const DWORD fields = ApiRecordRevision(kRotationRows, std::size(kRotationRows), revision);
    // Unlike the getters of items 7 and 8, this one fills in the revision word itself.
    WriteWord(record, 0, revision);
    WriteWord(record, 1, ApiReadStatusSetting(ctx, kRotation));
    if (fields >= 2) {
        WriteWord(record, 2, ApiReadStatusSetting(ctx, kRotationMode));
    }
    if (fields >= 3) {
        // When a layout is not usable its word is not written, so the caller's buffer keeps what
        // it held there.
        if (ApiIsItemOptionUsable(ctx, ItemId(kNupLayout), 0, kApiUsableNotConstrained)) {
            WriteWord(record, 3, ApiReadStatusSetting(ctx, kNupLayout));
        }
        if (ApiIsItemOptionUsable(ctx, ItemId(kBookLayout), 0, kApiUsableNotConstrained)) {
            WriteWord(record, 4, ApiReadStatusSetting(ctx, kBookLayout));
        }
    }
    return size;
}
