// Preset selection and driver-function status items: choose a stored
// preset and read its name and comment; the multiplexed driver functions
// (version texts, user code, current stamp, punch choices, finishing
// states, job-binding application, tracking id).
#include "api/api_status_fields.h"
#include "api/api_status_handlers.h"
#include "api/api_status_item_records.h"

#include "api/api_caps.h"
#include "api/api_library_routines.h"
#include "api/api_session.h"
#include "api/api_support.h"
#include "api/exc_session_calls.h"
#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_lists.h"
#include "platform/registry/registry.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/page_ids.h"
#include "settings/settings_history.h"
#include "settings/text_convert.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <new>

namespace {

// --- Presets --------------------------------------------------------------------------
constexpr StatusRevisionRow kPresetRows[] = {{0, 0}, {0, 0}, {824, 11}};
// Matches the lowest version in the last row of kPresetRows. The setter compares it itself,
// because it uses the table only to resolve the revision.
constexpr INT kPresetVersion = 11;
constexpr INT kCurrentPresetVersion = 14; // presetNumber 0: the selected preset
// Compared with the low byte of zdmPresetNo in the getter, where it means that no preset is
// selected.
constexpr DWORD kPresetNone = 255;
constexpr DWORD kPresetCaps = 85; // CapsPresetIds
constexpr INT kPresetBytes = 824;

// --- Driver functions -------------------------------------------------------------------
constexpr INT kFunctionBytes = 300;
constexpr DWORD kVersionTexts = 0;
constexpr DWORD kUserCode = 246;
constexpr DWORD kCurrentStamp = 247;
constexpr DWORD kPunchChoices = 248;
constexpr DWORD kWorkStackFunction = 254;
constexpr DWORD kTrackingId = 256;

constexpr DWORD kUserCodeChars = 8;
constexpr DWORD kUserCodeMask = 1; // job-control value of the user code
constexpr DWORD kInitPage = PageId(UiPage::ZPD_IDD_DIALOG_INIT); // the printer-configuration dialog
constexpr DWORD kUserCodeButton = 2570;                          // its user-code button
constexpr DWORD kTrackIdChars = 20;
constexpr DWORD kPunchHoles = 723;   // the punch-hole kind
constexpr DWORD kStampListCaps = 32; // CapsWatermarkIds
constexpr DWORD kStampSlot = 256;    // the session's own stamp
constexpr SettingItem kWmChar = SettingItem::wdmWmChar, kWmImage = SettingItem::wdmWmImage;
// The core-version marker of the build; the version is between "=" and
// the next "*".
constexpr char kCoreVersionMarker[] = "********CoreVersion=6.636********";

constexpr DWORD kReadOnly = 12;
constexpr DWORD kWriteOnly = 13;

// The lowest interface version of a function code (0: none).
INT FunctionGate(DWORD code) {
    // Codes 247 to 254 share gate 12, 246 needs 13 and 256 needs 10. Any other code, the version
    // texts (0) among them, gets 0. What a gated code does to the call is up to the handlers: both
    // the setter and the getter report success and leave everything as it was.
    if (code == kUserCode) {
        return 13;
    }
    if (code >= kCurrentStamp && code <= kWorkStackFunction) {
        return 12;
    }
    return code == kTrackingId ? 10 : 0;
}

// The setting a state code (249 to 253) reports.
std::optional<SettingItem> StateSetting(DWORD code) {
    // These codes must stay in step with the literal case labels 249 to 253 in the setter and the
    // getter. A code missing here would make the getter report 0 for it.
    switch (code) {
    case 249:
        return SettingItem::zdmExtOutputIndexRotation;
    case 250:
        return SettingItem::zdmFuncSelectReverseCover;
    case 251:
        return SettingItem::zdmScaleCentering;
    case 252:
        return SettingItem::zdmFuncSelectChapter;
    case 253:
        return SettingItem::zdmFuncSelectBack;
    default:
        return std::nullopt;
    }
}

bool UserCodeOffered(SettingContext* ctx) {
    return ApiIsFeatureOptionUsable(ctx, kInitPage, kUserCodeButton, kApiUsableNotHidden) != FALSE;
}

// Reads the name or comment key of preset slot n from the printer's section
// of the driver ini into out as ANSI.
// The name or comment of preset n: empty for a preset another user keeps
// to themselves.
void ReadPresetText(SettingContext* ctx, INT n, INT keyKind, char* out, DWORD width) {
    // n counts from 0, while a record's presetNumber counts from 1, so callers pass number - 1.
    // The value buffer is sized for a comment and serves the name too, so width must not exceed
    // kPresetCommentChars.
    WCHAR key[kCfgListNameChars] = {};
    CfgFormatPresetKey(key, n, keyKind);
    WCHAR value[kPresetCommentChars] = {};
    // For a preset that is not shown, value stays all zero and the conversion below yields an
    // empty text. The getter therefore answers normally for such a preset instead of refusing it.
    if (CfgIsPresetShown(ctx, n)) {
        CfgReadIniString(CfgGetPrinterName(ctx), key, u"", value, width, CfgGetDriverIniPath(ctx));
    }
    StgWideToAnsi(out, value, static_cast<INT>(width));
}

INT SetUserCode(SettingContext* ctx, DriverFunctionStatusRecord* r) {
    // The checks run from the least to the most specific: the feature must be offered, the user
    // must be an administrator, and the text must be digits. Nothing is written until all have
    // passed, so a refusal leaves the setting and the printer data alone.
    if (!UserCodeOffered(ctx)) {
        return -1;
    }
    if (!CfgIsUserAdministrator()) {
        ApiSetSessionError(ctx, kApiErrorNotAdministrator);
        return -1;
    }
    DWORD length = 0;
    // Scans at most eight characters and stops at a terminator. Any character other than a digit
    // refuses the whole text, so "12a4" fails at its third character with error 11.
    for (; length < kUserCodeChars && r->text[length] != 0; ++length) {
        if (r->text[length] < '0' || r->text[length] > '9') {
            ApiSetSessionError(ctx, kStatusErrBadText);
            return -1;
        }
    }
    // An empty code is refused, and so is one that runs on past eight digits: for "123456789" the
    // loop ends with length 8 while text[8] is '9'. "12345678" passes, because text[8] is 0.
    if (length == 0 || (length == kUserCodeChars && r->text[kUserCodeChars] != 0)) {
        return -1;
    }
    char code[kUserCodeChars + 1] = {};
    std::memcpy(code, r->text, length);
    WCHAR kept[kUserCodeChars + 1] = {};
    // Only the success of this read matters, as it picks the route below: the value is either
    // pushed as a job-control value or written to the printer data. The ANSI setting is updated in
    // both cases.
    const BOOL componentKeeps = ApiReadJobControlValue(ctx->printer, kApiUserCodeSlot, 1, kept);
    ApiSetSettingAnsi(ctx, SettingItem::zdmUserCode, code);
    if (!componentKeeps) {
        ApiPushJobControlValues(ctx, kUserCodeMask);
    } else {
        WCHAR wide[kUserCodeChars + 1] = {};
        StgAnsiToWide(wide, code, kUserCodeChars + 1);
        // The size is in bytes and includes the terminator, as REG_SZ data expects: a four-digit
        // code is written as (4 + 1) * 2 = 10 bytes.
        CfgSetPrinterDataTyped(ctx->printer, wide, (length + 1) * sizeof(WCHAR), REG_SZ,
                               u"JCUserCode");
    }
    return 1;
}

// Copies the stored stamp into the session's own stamp slot; the settings
// stay as they were.
INT SetCurrentStamp(SettingContext* ctx, const DriverFunctionStatusRecord* r) {
    // Slot 256 is the destination of the copy, so it cannot also be the source.
    if (r->number == kStampSlot) {
        return -1;
    }
    // The first call, without a buffer, gives the number of entries to allocate; the second one
    // fills them.
    const INT count = ApiCapsJob(ctx, kStampListCaps, nullptr);
    if (count <= 0) {
        return -1;
    }
    std::unique_ptr<DWORD[]> list(new (std::nothrow) DWORD[static_cast<std::size_t>(count)]);
    if (list == nullptr) {
        ApiSetSessionError(ctx, kStatusErrInternal);
        return -1;
    }
    const INT filled = ApiCapsJob(ctx, kStampListCaps, list.get());
    bool listed = false;
    // Bounded by both answers: filled may be lower than count, which leaves later entries unset,
    // and a higher filled must not lead past the allocation.
    for (INT i = 0; i < filled && i < count; ++i) {
        listed = listed || list[static_cast<std::size_t>(i)] == r->number;
    }
    if (!listed) {
        return -1;
    }
    // The stamp travels through the live settings: it is loaded into them and saved from them into
    // the session slot. The push and pop around that bring the caller's settings back, so the save
    // has to come before the pop, and a new early return in between would have to pop as well.
    FmPushSettingsHistory(ctx);
    // Text and image are emptied first, so neither can carry over from the current settings if the
    // load leaves one of them alone.
    ApiSetSettingAnsi(ctx, kWmChar, "");
    ApiSetSettingAnsi(ctx, kWmImage, "");
    // Stamp numbers in the record count from 1 and the load takes an index from 0, so number 3
    // loads index 2. The session slot below is passed as it is, without the subtraction.
    CfgLoadStamp(ctx, static_cast<INT>(r->number) - 1);
    CfgSaveStamp(ctx, static_cast<INT>(kStampSlot));
    FmPopSettingsHistory(ctx, 1);
    return 1;
}

// The punch choices allowed now: a size query (number 0) or a copy into
// the record's text (number 1).
INT GetPunchChoices(SettingContext* ctx, DriverFunctionStatusRecord* r) {
    // A copy request must carry a nonzero second. Its value is not used as a length; the limit for
    // the list is the size of the record's text.
    if (r->number > 1 || (r->number == 1 && r->second == 0)) {
        ApiSetSessionError(ctx, kStatusErrRefused);
        return -1;
    }
    DWORD size = 0;
    DWORD item = ItemId(SettingItem::zdmFuncSelectPunch);
    if (ApiListAllowedValueNames(ctx, item, 0, nullptr, &size) == -1) {
        return -1;
    }
    // When the punch setting has no names to offer, the punch-hole kind is asked instead. The item
    // variable is changed along with it, so the copy further down asks for the same item whose
    // size was found here.
    if (size == 0) {
        item = kPunchHoles;
        if (ApiListAllowedValueNames(ctx, item, 0, nullptr, &size) == -1) {
            return -1;
        }
    }
    // Neither item has a list: the call still succeeds, and number, second and text keep what the
    // caller put in them.
    if (size == 0) {
        return kFunctionBytes;
    }
    if (r->number == 0) {
        r->second = size;
        return kFunctionBytes;
    }
    // A 32-bit field cannot name a buffer of this process: the list comes
    // back in the record's own text, when it fits.
    char list[kDriverFunctionTextChars] = {};
    // The list is built in a local buffer and copied only after it is known to fit, so a refused
    // request leaves the record's text unchanged. The call also updates size, which is then both
    // the copy length and the value returned in second.
    if (ApiListAllowedValueNames(ctx, item, sizeof list, list, &size) != 0 || size > sizeof list) {
        ApiSetSessionError(ctx, kStatusErrRefused);
        return -1;
    }
    std::memcpy(r->text, list, size);
    r->second = size;
    return kFunctionBytes;
}

} // namespace

// --- Preset selection (56) ----------------------------------------------------------------
INT ApiStatusPresetSet(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const PresetStatusRecord*>(record);
    // Revision 0 and anything above 2 resolve to 2, so only a record that says revision 1 is
    // turned away by the test below.
    const DWORD revision = ApiRecordRevision(kPresetRows, std::size(kPresetRows), r->revision);
    // presetNumber counts from 1 up to the preset count, and 0 is not accepted here although the
    // getter gives it a meaning. The order matters: the range is checked before the number is
    // turned into an index for CfgIsPresetShown.
    if (revision < 2 || ApiGetVersion() < kPresetVersion || r->presetNumber <= 0 ||
        r->presetNumber > CfgGetPresetCount(ctx) ||
        !CfgIsPresetShown(ctx, static_cast<INT>(r->presetNumber - 1))) {
        return -1;
    }
    // The setting holds the index from 0, so preset 3 is stored as 2. ApiStatusPresetVerify
    // repeats the same subtraction when it reads the setting back.
    StgSetItem(ctx, SettingItem::zdmPresetNo, r->presetNumber - 1);
    ApiLoadPresetSlot(ctx, r->presetNumber - 1);
    ApiWriteArea3Items(ctx);
    return 1;
}

INT ApiStatusPresetVerify(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const PresetStatusRecord*>(record);
    // Compares the whole setting, without the low-byte mask that the getter applies.
    return static_cast<INT>(StgGetItem(ctx, SettingItem::zdmPresetNo)) == r->presetNumber - 1 ? 1
                                                                                              : -1;
}

INT ApiStatusPresetGet(SettingContext* ctx, DWORD, void* record, DWORD revision) {
    // The caps test comes before the null test, so even a size query gets -1 when presets are not
    // offered.
    if (!ApiIsSessionCapsOffered(ctx, kPresetCaps)) {
        return -1;
    }
    auto* r = static_cast<PresetStatusRecord*>(record);
    if (r == nullptr) {
        return kPresetBytes;
    }
    // Only the refusal counts here; the size returned at the end is the fixed kPresetBytes.
    // Revision 0 passes at every interface version, while revision 2 or higher needs version 11.
    if (ApiGetterRevisionSize(ctx, kPresetRows, std::size(kPresetRows), revision) < 0) {
        return -1;
    }
    INT number = r->presetNumber;
    if (number == 0 && ApiGetVersion() < kCurrentPresetVersion) {
        ApiSetSessionError(ctx, kStatusErrRefused);
        return -1;
    }
    if (number != 0 && (number < 1 || number > CfgGetPresetCount(ctx))) {
        ApiSetSessionError(ctx, kStatusErrRefused);
        return -1;
    }
    if (number == 0) {
        // Only the low byte is looked at. With 255 the call succeeds and leaves name and comment
        // as the caller had them. A stored 4 becomes number 5, and the subtraction below turns it
        // back into slot 4.
        const DWORD selected = ApiReadStatusSetting(ctx, SettingItem::zdmPresetNo) & 0xFF;
        if (selected == kPresetNone) {
            return kPresetBytes;
        }
        number = static_cast<INT>(selected) + 1;
    }
    ReadPresetText(ctx, number - 1, kCfgPresetKeyName, r->presetName, kPresetNameChars);
    ReadPresetText(ctx, number - 1, kCfgPresetKeyComment, r->presetComment, kPresetCommentChars);
    // A stored "\n" stands for a line break.
    for (char* p = r->presetComment; p[0] != 0 && p[1] != 0; ++p) {
        if (p[0] == '\\' && p[1] == 'n') {
            p[0] = '\r';
            p[1] = '\n';
            ++p;
        }
    }
    return kPresetBytes;
}

// --- Driver functions (50) ----------------------------------------------------------------
INT ApiStatusDriverFunctionSet(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    auto* r = static_cast<DriverFunctionStatusRecord*>(record);
    // A function newer than the caller's interface version is ignored and reported as done, not
    // refused.
    if (ApiGetVersion() < FunctionGate(r->function)) {
        return 1;
    }
    switch (r->function) {
    case kUserCode:
        return SetUserCode(ctx, r);
    case kCurrentStamp:
        return SetCurrentStamp(ctx, r);
    // These functions can only be read, so setting them leaves error 12. The current stamp is the
    // opposite case and leaves error 13 in the getter.
    case kPunchChoices:
    case 249:
    case 250:
    case 251:
    case 252:
    case 253:
        ApiSetSessionError(ctx, kReadOnly);
        return -1;
    case kWorkStackFunction:
        if (!ApiStatusValueAllowed(ctx, SettingItem::ZPD_zdmWorkStack,
                                   static_cast<LONG_PTR>(r->number))) {
            return -1;
        }
        StgSetItem(ctx, SettingItem::ZPD_zdmWorkStack, static_cast<LONG_PTR>(r->number));
        return 1;
    case kTrackingId: {
        // The field may hold 20 characters without a terminator. The length is measured within
        // those 20, and the extra zero byte here ends the copy.
        char id[kTrackIdChars + 1] = {};
        std::memcpy(id, r->text, ApiStatusTextLength(r->text, kTrackIdChars));
        ApiSetSettingAnsi(ctx, SettingItem::zdmTrackID, id);
        return 1;
    }
    default:
        return 1;
    }
}

INT ApiStatusDriverFunctionVerify(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const DriverFunctionStatusRecord*>(record);
    // Only the work-stack function is read back. The others answer 1 here, so their setters alone
    // decide whether the call fails. The version test mirrors the setter, which wrote nothing for
    // an older version.
    if (r->function != kWorkStackFunction || ApiGetVersion() < FunctionGate(r->function)) {
        return 1;
    }
    return ApiReadStatusSetting(ctx, SettingItem::ZPD_zdmWorkStack) == r->number ? 1 : -1;
}

INT ApiStatusDriverFunctionGet(SettingContext* ctx, DWORD, void* record, DWORD) {
    auto* r = static_cast<DriverFunctionStatusRecord*>(record);
    // Without a record this is a size query. A function above the interface version also gets the
    // size, with the record unchanged.
    if (r == nullptr || ApiGetVersion() < FunctionGate(r->function)) {
        return kFunctionBytes;
    }
    switch (r->function) {
    case kVersionTexts: {
        // This text is reached by its byte offset from the start of the record. It is cleared
        // first, so it reads as empty when the model has no version text.
        char* driverVersion = reinterpret_cast<char*>(r) + kDriverVersionOffset;
        std::memset(driverVersion, 0, kDriverVersionChars);
        if (const ModelSlot* slots = StgModelSlots(ctx);
            slots != nullptr && slots[kModelSlotDriverVersionText].text != nullptr) {
            StgWideToAnsi(driverVersion, slots[kModelSlotDriverVersionText].text,
                          kDriverVersionChars);
        }
        // Takes what lies between the equals sign and the next asterisk, here "6.636" with length
        // 5. The copy brings no terminator; the cleared text supplies it.
        const char* from = std::strchr(kCoreVersionMarker, '=') + 1;
        const std::size_t length = std::strcspn(from, "*");
        std::memset(r->text, 0, sizeof r->text);
        std::memcpy(r->text, from, length);
        return kFunctionBytes;
    }
    case kUserCode: {
        r->number = UserCodeOffered(ctx) ? 1 : 0;
        // Fetched before the setting is read, so that a value the fetch brings into the settings
        // is the one reported.
        ApiFetchJobControlValues(ctx, kUserCodeMask);
        // Has room for nine characters and a terminator, one more than a valid code, so an
        // overlong setting shows up as length 9 instead of looking like a valid eight. Such a
        // code, or an empty one, leaves the record's text unchanged.
        char code[kUserCodeChars + 2] = {};
        ApiGetSettingAnsi(ctx, SettingItem::zdmUserCode, code, sizeof code);
        const std::size_t length = std::strlen(code);
        if (length >= 1 && length <= kUserCodeChars) {
            std::memcpy(r->text, code, length + 1);
        }
        return kFunctionBytes;
    }
    case kCurrentStamp:
        ApiSetSessionError(ctx, kWriteOnly);
        return -1;
    case kPunchChoices:
        return GetPunchChoices(ctx, r);
    case 249:
    case 250:
    case 251:
    case 252:
    case 253: {
        const std::optional<SettingItem> setting = StateSetting(r->function);
        // A result of 0 is ambiguous: it is the setting's own value or the sign that the option is
        // hidden or constrained.
        r->number = setting && ApiIsItemOptionUsable(ctx, ItemId(*setting), 0,
                                                     kApiUsableNotConstrained | kApiUsableNotHidden)
                        ? ApiReadStatusSetting(ctx, *setting)
                        : 0;
        return kFunctionBytes;
    }
    case kWorkStackFunction:
        r->number = ApiReadStatusSetting(ctx, SettingItem::ZPD_zdmWorkStack);
        return kFunctionBytes;
    case kTrackingId: {
        char id[kTrackIdChars + 1] = {};
        ApiGetSettingAnsi(ctx, SettingItem::zdmTrackID, id, sizeof id);
        const std::size_t length = std::strlen(id);
        std::memcpy(r->text, id, length);
        // An identifier of exactly 20 characters fills its field with no terminator after it; a
        // shorter one gets its zero byte here.
        if (length < kTrackIdChars) {
            r->text[length] = 0;
        }
        return kFunctionBytes;
    }
    default:
        return kFunctionBytes;
    }
}
