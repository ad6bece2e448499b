// The job type, user id and job action status items: what kind of job the
// document becomes, who owns it, its passwords and names, and the job
// actions of the action word.  The identity texts also travel to and from
// the job-control component.
#include "api/api_status_handlers.h"
#include "api/api_status_layouts.h"

#include "api/api_support.h"
#include "config/cfg_paths.h"
#include "config/cfg_setup_values.h"
#include "config/cfg_stored_items.h"
#include "description/desc_value_text.h"
#include "description/item_validate.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"

#include <cstring>
#include <iterator>

namespace {

// Takes job records from a caller into the settings and reads them back, with the driver's ini
// file and the job-control component as further stores. The job type setter masks the flags to the
// record's revision, lets JobCheck::Run judge the request and calls WriteJob after an answer of 1;
// the JobCheck object carries the expanded overlay path and the shared-data decision from one to
// the other. The getter first refreshes the settings from the ini file and from job control, then
// fills the fields its revision has. The user id and action handlers follow the same pattern on
// smaller records.
constexpr StatusRevisionRow kJobRevisions[] = {{0, 0}, {392, 1}, {408, 10}, {484, 14}};

// Job-control masks.
constexpr DWORD kPushOwner = 2;
// The same mask bits select what ApiFetchJobControlValues is asked for before a setting is read
// and what ApiPushJobControlValues is asked to send after one is written.
constexpr DWORD kPushJobPassword = 4;
constexpr DWORD kPushUserId = 8;
constexpr DWORD kPushDocument = 16;
constexpr DWORD kPushStoredPassword = 128;

constexpr DWORD kPasswordLengthCaps = 83;
constexpr DWORD kCustomPaperAlert = 10075;
constexpr DWORD kCompanionJobBinder = 2;

// The longest job password the description allows (4 when not offered).
INT PasswordLimit(SettingContext* ctx) {
    const INT answer = ApiAskSessionCaps(ctx, kPasswordLengthCaps, nullptr);
    // Both -1 and 0 count as no answer and give 4; any other answer is returned as it is, so 8
    // stays 8. The callers compare the result with exactly 4 and exactly 8.
    return answer == -1 || answer == 0 ? 4 : answer;
}

// Both bounds are inclusive: with 4 and 8, "1234" and "12345678" pass while "123" fails on its
// length before its characters are looked at.
bool IsDigits(const char* text, std::size_t low, std::size_t high) {
    const std::size_t n = std::strlen(text);
    return n >= low && n <= high && DscIsDigitString(text);
}

bool IsAlnum(const char* text) {
    return DscIsAlnumString(text);
}

bool HasQuote(const char* text) {
    return ApiHasChar(text, '"') != 0;
}

std::size_t SettingLength(SettingContext* ctx, SettingItem item, char* out, std::size_t size) {
    // The cast cannot wrap, because ApiGetSettingAnsi returns 0 or a string length and no negative
    // value.
    return static_cast<std::size_t>(ApiGetSettingAnsi(ctx, item, out, size));
}

// A setting that cannot be found or read also counts as empty, since the length is 0 in those
// cases too.
bool SettingEmpty(SettingContext* ctx, SettingItem item) {
    char text[600] = {};
    return SettingLength(ctx, item, text, sizeof(text)) == 0;
}

// The setting is written before the push, because the push is given a mask and no text. A mask of
// 0 keeps the text in the settings alone.
void SetAndPush(SettingContext* ctx, SettingItem item, const char* text, DWORD mask) {
    ApiSetSettingAnsi(ctx, item, text);
    if (mask != 0) {
        ApiPushJobControlValues(ctx, mask);
    }
}

// Writes the item's current value, so the setting has to be changed first. The callers in this
// file do not look at the result.
BOOL StoreInDriverIni(SettingContext* ctx, SettingItem item) {
    return CfgWriteItem(ctx->printer, ctx, StgFindItem(ctx, item), CfgGetDriverIniPath(ctx));
}

// Whether every text field of the revision ends within its width.
bool TextsEnd(const JobTypeStatusRecord* r, DWORD revision) {
    // This has to pass before any text is handed to strlen or a character test, which would
    // otherwise read past a field without a terminator.
    bool ok = ApiStatusTextEnds(r->userId, sizeof(r->userId)) &&
              ApiStatusTextEnds(r->jobPassword, sizeof(r->jobPassword)) &&
              ApiStatusTextEnds(r->storedPassword, sizeof(r->storedPassword)) &&
              ApiStatusTextEnds(r->ownerName, sizeof(r->ownerName)) &&
              ApiStatusTextEnds(r->documentName, sizeof(r->documentName)) &&
              ApiStatusTextEnds(r->mergeFileName, sizeof(r->mergeFileName)) &&
              ApiStatusTextEnds(r->overlayPath, sizeof(r->overlayPath));
    // The long password fields start where a revision 1 record ends, so they are looked at from
    // revision 2 on.
    if (ok && revision >= 2) {
        ok = ApiStatusTextEnds(r->jobPasswordLong, sizeof(r->jobPasswordLong)) &&
             ApiStatusTextEnds(r->storedPasswordLong, sizeof(r->storedPasswordLong));
    }
    return ok;
}

// The tests of each job type: 1 to go on, -1 refused (last error 11 set
// where the type reports it).
struct JobCheck {
    SettingContext* ctx;
    const JobTypeStatusRecord* r;
    // The record's flags after the setter has cleared those its revision does not have; test these
    // through Has, not r->fields.
    DWORD fields;
    INT limit;
    const JobTypeStatusRecord& t; // its texts end within their fields
    // Set by Run when the shared printer data passed its tests; WriteJob stores that value on this
    // flag, not on the record's own flag.
    bool writeShared = false;
    // Run puts the expanded overlay path here for job type 7, and WriteJob stores it in place of
    // the caller's text.
    char overlayFull[260] = {};

    bool Has(DWORD bit) const { return (fields & bit) != 0; }
    INT Refuse11() const {
        ApiSetSessionError(ctx, kStatusErrBadText);
        return -1;
    }
    // A required user id: from the record, or already in the settings.
    INT RequiredUserId(bool report) const {
        // A flagged id must be good in itself: an empty one is refused even if the settings
        // already hold an id. With report set, wrong characters also set last error 11, but an
        // empty id does not.
        if (Has(kJobFieldUserId)) {
            if (t.userId[0] == 0) {
                return -1;
            }
            if (!IsAlnum(t.userId)) {
                return report ? Refuse11() : -1;
            }
            return 1;
        }
        // The record brings no id, so job control is asked for its value before the setting is
        // tested; without the fetch, the test would see whatever the setting held before.
        ApiFetchJobControlValues(ctx, kPushUserId);
        return SettingEmpty(ctx, SettingItem::zdmUserID) ? -1 : 1;
    }
    INT Run() {
        const DWORD type = r->jobType;
        switch (type) {
        case 0:
            // The id is optional for this type. An empty one passes and later clears the setting;
            // one that is not empty must be alphanumeric.
            return Has(kJobFieldUserId) && t.userId[0] != 0 && !IsAlnum(t.userId) ? -1 : 1;
        case 1:
        case 2:
            if (RequiredUserId(false) != 1) {
                return -1;
            }
            if (type == 1) {
                if (Has(kJobFieldJobPassword)) {
                    return IsDigits(t.jobPassword, 4, 4) ? 1 : -1;
                }
                if (Has(kJobFieldJobPasswordLong)) {
                    // A limit of 4 demands exactly four digits, and any other limit allows four to
                    // eight. With limit 8, "123456" passes; with limit 4 it is refused.
                    return IsDigits(t.jobPasswordLong, 4, limit == 4 ? 4 : 8) ? 1 : -1;
                }
                // With no password in the record, one from job control or the settings will do,
                // provided it has at least four characters. Its characters are not tested again
                // here.
                ApiFetchJobControlValues(ctx, kPushJobPassword);
                char password[16] = {};
                return SettingLength(ctx, SettingItem::zdmJOBPassword, password,
                                     sizeof(password)) >= 4
                           ? 1
                           : -1;
            }
            return 1;
        case 3:
            if (Has(kJobFieldUserId) && t.userId[0] != 0 && !IsAlnum(t.userId)) {
                return -1;
            }
            if (Has(kJobFieldStoredPassword)) {
                // Unlike the job password of type 1, a stored password may be empty, which lets
                // the caller clear it.
                if (t.storedPassword[0] != 0 && !IsDigits(t.storedPassword, 4, 4)) {
                    return -1;
                }
            } else if (Has(kJobFieldStoredPasswordLong)) {
                if (t.storedPasswordLong[0] != 0 &&
                    !IsDigits(t.storedPasswordLong, 4, limit == 4 ? 4 : 8)) {
                    return -1;
                }
            }
            if ((Has(kJobFieldOwnerName) && HasQuote(t.ownerName)) ||
                (Has(kJobFieldDocumentName) && HasQuote(t.documentName))) {
                return -1;
            }
            return 1;
        case 5:
            return Has(kJobFieldMergeFile) && !ApiIsValidLeafName(t.mergeFileName) ? -1 : 1;
        case 7:
            // An overlay job is refused while the watermark function is on, whatever path the
            // record carries.
            if (StgGetItem(ctx, SettingItem::zdmFuncSelectWaterMark) != 0) {
                return -1;
            }
            if (Has(kJobFieldOverlayPath)) {
                // The path must be non-empty, pass the option file test and expand into
                // overlayFull. The expansion comes last, so WriteJob finds a full path there
                // whenever the flag is set and the answer is 1.
                if (t.overlayPath[0] == 0 || !ApiIsOptionFilePath(t.overlayPath) ||
                    !ApiFullPathName(t.overlayPath, overlayFull)) {
                    return -1;
                }
                return 1;
            }
            // Without a path in the record, the job relies on the one already in the settings.
            return SettingEmpty(ctx, SettingItem::wdmOvlPath) ? -1 : 1;
        case 8:
        case 9:
        case 10: {
            if (RequiredUserId(true) != 1) {
                return -1;
            }
            const DWORD documentBit = type == 8   ? kJobFieldHoldDocument
                                      : type == 9 ? kJobFieldSaveDocument
                                                  : kJobFieldPrintSaveDocument;
            if (Has(documentBit) && HasQuote(t.documentName)) {
                return Refuse11();
            }
            if (type == 8) {
                return 1;
            }
            const DWORD passwordBit =
                type == 9 ? kJobFieldSavePassword : kJobFieldPrintSavePassword;
            if (Has(passwordBit)) {
                const std::size_t n = std::strlen(t.storedPasswordLong);
                // An empty password passes and clears the setting. "123" is refused for its length
                // with no last error set, while "12a4" has a valid length and is refused with
                // error 11.
                if (n != 0 && (n < 4 || n > 8)) {
                    return -1;
                }
                if (n != 0 && !DscIsDigitString(t.storedPasswordLong)) {
                    return Refuse11();
                }
            }
            // Shared data whose option is constrained or hidden is skipped and the job still goes
            // on. Once the option is usable, a value that is not allowed refuses the whole
            // request.
            if (Has(kJobFieldSharedData) &&
                ApiIsItemOptionUsable(ctx, ItemId(SettingItem::zdmSharedPrnData),
                                      static_cast<WORD>(r->sharedPrinterData),
                                      kApiUsableNotConstrained | kApiUsableNotHidden)) {
                if (!ApiStatusValueAllowed(ctx, SettingItem::zdmSharedPrnData,
                                           r->sharedPrinterData)) {
                    return -1;
                }
                writeShared = true;
            }
            return 1;
        }
        // Types without a case, such as 4 and 6, end here even when the description allows their
        // value.
        default:
            return -1;
        }
    }
};

// Call this only after Run has returned 1 on the same object: it tests nothing again and uses what
// Run left in writeShared and overlayFull.
void WriteJob(JobCheck& c) {
    SettingContext* ctx = c.ctx;
    const JobTypeStatusRecord& t = c.t;
    const DWORD type = c.r->jobType;
    // Types 5 and 7 leave the user id alone even when its flag is set, as Run does not check the
    // id for them.
    if (type <= 3 || type >= 8) {
        if (c.Has(kJobFieldUserId)) {
            SetAndPush(ctx, SettingItem::zdmUserID, t.userId, kPushUserId);
        }
    }
    switch (type) {
    case 1:
        if (c.Has(kJobFieldJobPassword)) {
            SetAndPush(ctx, SettingItem::zdmJOBPassword, t.jobPassword, kPushJobPassword);
        }
        if (c.Has(kJobFieldJobPasswordLong)) {
            SetAndPush(ctx, SettingItem::zdmJOBPassword, t.jobPasswordLong, kPushJobPassword);
        }
        break;
    case 3:
        if (c.Has(kJobFieldStoredPassword)) {
            SetAndPush(ctx, SettingItem::zdmStoredPassword, t.storedPassword, kPushStoredPassword);
        }
        if (c.Has(kJobFieldOwnerName)) {
            SetAndPush(ctx, SettingItem::zdmOwnerName, t.ownerName, kPushOwner);
        }
        if (c.Has(kJobFieldDocumentName)) {
            SetAndPush(ctx, SettingItem::zdmDocumentName, t.documentName, kPushDocument);
        }
        if (c.Has(kJobFieldStoredPasswordLong)) {
            SetAndPush(ctx, SettingItem::zdmStoredPassword, t.storedPasswordLong,
                       kPushStoredPassword);
        }
        break;
    case 5:
        if (c.Has(kJobFieldMergeFile)) {
            // The mask of 0 means that the merge file name is not pushed to job control.
            SetAndPush(ctx, SettingItem::zdmMergeFileName, t.mergeFileName, 0);
        }
        break;
    case 7:
        if (c.Has(kJobFieldOverlayPath)) {
            SetAndPush(ctx, SettingItem::wdmOvlPath, c.overlayFull, 0);
            // The path is also written to the driver's ini file, which has to follow the change of
            // the setting.
            StoreInDriverIni(ctx, SettingItem::wdmOvlPath);
        }
        break;
    case 8:
        if (c.Has(kJobFieldHoldDocument)) {
            SetAndPush(ctx, SettingItem::zdmDocumentName, t.documentName, 0);
        }
        break;
    case 9:
    case 10: {
        const bool nine = type == 9;
        if (c.Has(nine ? kJobFieldSaveDocument : kJobFieldPrintSaveDocument)) {
            SetAndPush(ctx, SettingItem::zdmDocumentName, t.documentName, 0);
        }
        if (c.Has(nine ? kJobFieldSavePassword : kJobFieldPrintSavePassword)) {
            SetAndPush(ctx, SettingItem::zdmStoredPassword, t.storedPasswordLong, 0);
        }
        if (c.writeShared) {
            StgSetItem(ctx, SettingItem::zdmSharedPrnData, c.r->sharedPrinterData);
            StoreInDriverIni(ctx, SettingItem::zdmSharedPrnData);
        }
        break;
    }
    default:
        break;
    }
}

// Copies a setting of 1 to max bytes into a record field.
void CopyIfFits(SettingContext* ctx, SettingItem item, char* field, std::size_t width,
                std::size_t max) {
    char text[600] = {};
    const std::size_t n = SettingLength(ctx, item, text, sizeof(text));
    // A value longer than max is left out, not cut: a user id of nine characters with max 8 leaves
    // the field untouched. Callers therefore clear the field first. Requiring max below width
    // keeps room for the terminator.
    if (n >= 1 && n <= max && max < width) {
        ApiWriteStatusText(field, width, text);
    }
}

} // namespace

// --- Job type ----------------------------------------------------------------------------

namespace {

// The flags of every password field of the record.
constexpr DWORD kPasswordFields = kJobFieldJobPassword | kJobFieldStoredPassword |
                                  kJobFieldJobPasswordLong | kJobFieldStoredPasswordLong |
                                  kJobFieldSavePassword | kJobFieldPrintSavePassword;

} // namespace

INT ApiSetJobType(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    if (record == nullptr) {
        return -1;
    }
    auto* r = static_cast<JobTypeStatusRecord*>(record);
    const DWORD revision =
        ApiRecordRevision(kJobRevisions, static_cast<DWORD>(std::size(kJobRevisions)), r->revision);
    // The caller's own revision number is tested here, apart from the revision worked out above,
    // and an unknown one is refused before any other field of the record is read.
    if (!ApiSetterRevisionKnown(kJobRevisions, static_cast<DWORD>(std::size(kJobRevisions)),
                                r->revision)) {
        return -1;
    }
    const INT limit = PasswordLimit(ctx);
    if (limit == 8 && revision == 1) {
        return -1; // such a record cannot carry the printer's passwords
    }
    if (!ApiStatusValueAllowed(ctx, SettingItem::zdmPrnMethod, r->jobType)) {
        return -1;
    }
    if (r->jobType == 3) {
        const LONG_PTR out = StgGetItem(ctx, SettingItem::zdmOutPaperSize);
        // An output size of 1024 means that the document's paper size decides; any other output
        // size is itself the paper to test.
        const LONG_PTR paper = out == 1024 ? StgGetItem(ctx, SettingItem::dmPaperSize) : out;
        // Custom paper alone does not refuse job type 3; the request fails only if the alert is
        // raised for it as well.
        if (StgIsCustomPaperId(paper, ctx) &&
            ApiRaisesAlert(ctx, SettingItem::zdmPrnMethod, kCustomPaperAlert, 3, TRUE)) {
            return -1;
        }
    }
    DWORD fields = r->fields;
    // Flags of fields that an older record does not have are cleared, so that stray bits cannot
    // make the checks read beyond it. In revision 1 this drops bits 7 to 14, turning 0xFF into
    // 0x7F; in revision 2 it drops bits 9 to 14, turning 0x3FF into 0x1FF.
    if (revision == 1) {
        fields &= ~0x7F80u;
    } else if (revision == 2) {
        fields &= ~0x7E00u;
    }
    if (!TextsEnd(r, revision)) {
        return -1; // a text that does not end within its field
    }
    // One object serves both the checks and the writing, because Run leaves results in it that
    // WriteJob needs.
    JobCheck check{ctx, r, fields, limit, *r};
    if (check.Run() != 1) {
        return -1;
    }
    // The job type is written only after every check has passed, so a refused record leaves it as
    // it was.
    ApiWriteStatusSetting(ctx, SettingItem::zdmPrnMethod, r->jobType);
    // ApiGetJobType reads this item from the ini file again before it answers, so the new type has
    // to be stored there as well.
    StoreInDriverIni(ctx, SettingItem::zdmPrnMethod);
    WriteJob(check);
    return 1;
}

INT ApiVerifyJobType(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    if (record == nullptr) {
        return -1;
    }
    const auto* r = static_cast<const JobTypeStatusRecord*>(record);
    // Only the job type is compared; the texts, the flags and the shared printer data do not
    // affect the answer.
    return ApiReadStatusSetting(ctx, SettingItem::zdmPrnMethod) == r->jobType ? 1 : -1;
}

INT ApiGetJobType(SettingContext* ctx, DWORD, void* record, DWORD callerRevision) {
    const DWORD revision = ApiRecordRevision(
        kJobRevisions, static_cast<DWORD>(std::size(kJobRevisions)), callerRevision);
    const INT size = ApiGetterRevisionSize(
        ctx, kJobRevisions, static_cast<DWORD>(std::size(kJobRevisions)), callerRevision);
    // A null record is a question for the size, and a negative size means a refused revision; both
    // end before anything is read or written.
    if (size < 0 || record == nullptr) {
        return size;
    }
    if (PasswordLimit(ctx) == 8 && revision == 1) {
        ApiSetSessionError(ctx, kStatusErrRevision);
        return -1;
    }
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    // Both items are read again from the ini file, so the answer follows what is stored there.
    // This has to come before the values are put into the record.
    CfgReadItemFromIni(ctx, StgFindItem(ctx, SettingItem::zdmPrnMethod), ini, nullptr, nullptr);
    CfgReadItemFromIni(ctx, StgFindItem(ctx, SettingItem::zdmSharedPrnData), ini, nullptr, nullptr);

    auto* r = static_cast<JobTypeStatusRecord*>(record);
    r->jobType = ApiReadStatusSetting(ctx, SettingItem::zdmPrnMethod);
    // No password leaves the driver: the fields stay empty and the flags
    // tell which passwords are set.
    const DWORD carried = revision == 1 ? 0x7Fu : (revision == 2 ? 0x1F9u : 0x7FF9u);
    // Password flags start cleared and come back further down, one group for each password setting
    // that is not empty.
    r->fields = carried & ~kPasswordFields;
    auto* bytes = static_cast<BYTE*>(record);
    // The clearing stops where the caller's revision ends, as an older record is shorter and its
    // buffer may hold nothing beyond that point.
    const std::size_t textsEnd = revision == 1   ? offsetof(JobTypeStatusRecord, jobPasswordLong)
                                 : revision == 2 ? offsetof(JobTypeStatusRecord, holdDocumentName)
                                                 : offsetof(JobTypeStatusRecord, reserved);
    // Everything CopyIfFits may leave out, and the password fields that are not filled at all,
    // must read as empty text instead of the caller's old bytes.
    std::memset(bytes + offsetof(JobTypeStatusRecord, userId), 0,
                textsEnd - offsetof(JobTypeStatusRecord, userId));

    // Each fetch comes before the read of its setting, so that the record shows job control's
    // value and not an earlier one.
    ApiFetchJobControlValues(ctx, kPushUserId);
    CopyIfFits(ctx, SettingItem::zdmUserID, r->userId, sizeof(r->userId), 8);
    ApiFetchJobControlValues(ctx, kPushJobPassword);
    if (!SettingEmpty(ctx, SettingItem::zdmJOBPassword)) {
        // The mask with carried keeps a record from reporting a password field that its revision
        // does not announce.
        r->fields |= carried & (kJobFieldJobPassword | kJobFieldJobPasswordLong);
    }
    ApiFetchJobControlValues(ctx, kPushStoredPassword);
    if (!SettingEmpty(ctx, SettingItem::zdmStoredPassword)) {
        // One setting stands behind all four of these flags, so they are raised together as far as
        // the revision carries them.
        r->fields |= carried & (kJobFieldStoredPassword | kJobFieldStoredPasswordLong |
                                kJobFieldSavePassword | kJobFieldPrintSavePassword);
    }
    ApiFetchJobControlValues(ctx, kPushOwner);
    ApiFetchJobControlValues(ctx, kPushDocument);
    CopyIfFits(ctx, SettingItem::zdmOwnerName, r->ownerName, sizeof(r->ownerName), 16);
    CopyIfFits(ctx, SettingItem::zdmDocumentName, r->documentName, sizeof(r->documentName), 16);
    CopyIfFits(ctx, SettingItem::zdmMergeFileName, r->mergeFileName, sizeof(r->mergeFileName), 64);
    CopyIfFits(ctx, SettingItem::wdmOvlPath, r->overlayPath, sizeof(r->overlayPath), 259);
    // These fields lie beyond the end of a revision 2 record. The three names all come from the
    // one document name setting.
    if (revision >= 3) {
        CopyIfFits(ctx, SettingItem::zdmDocumentName, r->holdDocumentName,
                   sizeof(r->holdDocumentName), 16);
        CopyIfFits(ctx, SettingItem::zdmDocumentName, r->saveDocumentName,
                   sizeof(r->saveDocumentName), 16);
        CopyIfFits(ctx, SettingItem::zdmDocumentName, r->printSaveDocumentName,
                   sizeof(r->printSaveDocumentName), 16);
        r->sharedPrinterData = ApiReadStatusSetting(ctx, SettingItem::zdmSharedPrnData);
    }
    return size;
}

// --- User id -----------------------------------------------------------------------------

INT ApiSetUserId(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    if (record == nullptr) {
        return -1;
    }
    const auto* r = static_cast<const UserIdStatusRecord*>(record);
    // The terminator is checked first, because the character test below and the store both run to
    // the end of the text.
    if (!ApiStatusTextEnds(r->userId, sizeof(r->userId))) {
        return -1;
    }
    const char* userId = r->userId;
    if (userId[0] != 0 && !IsAlnum(userId)) {
        return -1;
    }
    const LONG_PTR method = StgGetItem(ctx, SettingItem::zdmPrnMethod);
    // Under the other print methods an empty id is accepted and clears the setting.
    if (userId[0] == 0 && (method == 1 || method == 2)) {
        return -1; // locked and sample prints need an owner
    }
    SetAndPush(ctx, SettingItem::zdmUserID, userId, kPushUserId);
    return 1;
}

INT ApiGetUserId(SettingContext* ctx, DWORD, void* record, DWORD) {
    if (record == nullptr) {
        return sizeof(UserIdStatusRecord);
    }
    auto* r = static_cast<UserIdStatusRecord*>(record);
    r->fields = 0;
    std::memset(r->userId, 0, sizeof(r->userId));
    ApiFetchJobControlValues(ctx, kPushUserId);
    CopyIfFits(ctx, SettingItem::zdmUserID, r->userId, sizeof(r->userId), 8);
    // The flag follows the copied text, not the setting: an id of more than eight characters is
    // not copied, so the record reports no id.
    if (r->userId[0] != 0) {
        r->fields |= 1;
    }
    return sizeof(UserIdStatusRecord);
}

// --- Job actions -------------------------------------------------------------------------

namespace {

// The single mapping from item number to setting for the set, verify and get handlers of the
// actions; an item without a row here is refused by all three.
std::optional<SettingItem> ActionSetting(DWORD item) {
    switch (item) {
    case 29:
        return SettingItem::zdmActionMarge;
    case 30:
        return SettingItem::zdmActionProof;
    case 31:
        return SettingItem::zdmActionSecurity;
    case 32:
        return SettingItem::zdmActionStored;
    case 33:
        return SettingItem::zdmActionOverlay;
    case 76:
        return SettingItem::zdmActionPause;
    case 77:
        return SettingItem::zdmActionSave;
    case 78:
        return SettingItem::zdmActionPrintAndSave;
    default:
        return std::nullopt;
    }
}

} // namespace

INT ApiSetJobAction(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    const std::optional<SettingItem> setting = ActionSetting(item);
    if (record == nullptr || !setting) {
        return -1;
    }
    // Item 29 can be set only while its companion is installed; verifying and reading it do not
    // ask for that.
    if (item == 29 && !CfgIsCompanionInstalled(kCompanionJobBinder, ctx)) {
        return -1;
    }
    const auto* r = static_cast<const StatusValueRecord*>(record);
    if (!ApiStatusValueAllowed(ctx, *setting, r->value)) {
        return -1;
    }
    ApiWriteStatusSetting(ctx, *setting, r->value);
    // The action is written to the ini file through the action word, after the setting has
    // changed, as the call is given the item and no value.
    ApiWriteActionWord(ctx->printer, ctx, StgFindItem(ctx, *setting), CfgGetDriverIniPath(ctx));
    return 1;
}

INT ApiVerifyJobAction(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    const std::optional<SettingItem> setting = ActionSetting(item);
    if (record == nullptr || !setting) {
        return -1;
    }
    const auto* r = static_cast<const StatusValueRecord*>(record);
    return ApiReadStatusSetting(ctx, *setting) == r->value ? 1 : -1;
}

INT ApiGetJobAction(SettingContext* ctx, DWORD item, void* record, DWORD) {
    const std::optional<SettingItem> setting = ActionSetting(item);
    if (!setting) {
        // An unknown item is refused before the null test, so asking for its size also gives -1.
        return -1;
    }
    if (record != nullptr) {
        static_cast<StatusValueRecord*>(record)->value = ApiReadStatusSetting(ctx, *setting);
    }
    return sizeof(StatusValueRecord);
}
