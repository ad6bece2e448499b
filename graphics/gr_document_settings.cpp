// Document settings at the document's start, and the carry-over of a
// device reset.
#include "graphics/gr_document_settings.h"

#include "config/cfg_device_config.h"
#include "config/cfg_devmode_merge.h"
#include "config/cfg_job_secrets.h"
#include "config/cfg_stored_items.h"
#include "config/cfg_user_code.h"
#include "description/paper_geometry.h"
#include "graphics/gr_job_identity.h"
#include "graphics/gr_pool.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/item_table.h"
#include "settings/neighbour_services.h"
#include "settings/paper_rules.h"
#include "settings/predicates_paper.h"
#include "settings/private_devmode.h"
#include "settings/private_fields.h"
#include "settings/settings_block.h"

#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

namespace {

// Each bit is tested on its own in zdmFrontFunc, so a value of 0x28 holds both and runs the fit
// rule first and the zoom rule after it.
constexpr DWORD kFrontFuncFit = 0x8, kFrontFuncZoom = 0x20;
// Both ends belong to the range. The first value, 1024, also decides during a reset whether the
// output paper fields are carried.
constexpr LONG kOutPaperFirst = 1024, kOutPaperLast = 1028;
constexpr SHORT kCollateTrue = 1;

// Texts of the job identity that an application may have set before the
// document started; they survive the reload and merge.
constexpr SettingItem kKeptTexts[] = {SettingItem::zdmUserID,      SettingItem::zdmUserCode,
                                      SettingItem::zdmOwnerName,   SettingItem::zdmDocumentName,
                                      SettingItem::zdmJOBPassword, SettingItem::zdmStoredPassword,
                                      SettingItem::zdmTelNo};
// The values a reset carries to the new device record, in this order.
constexpr SettingItem kCarriedIdentity[] = {SettingItem::zdmUserCode,
                                            SettingItem::zdmOwnerName,
                                            SettingItem::zdmJOBPassword,
                                            SettingItem::zdmUserID,
                                            SettingItem::zdmDocumentName,
                                            SettingItem::zdmTelNo,
                                            SettingItem::zdmTelLine,
                                            SettingItem::zdmStoredPassword,
                                            SettingItem::wdmAuthenticationUserName,
                                            SettingItem::wdmAuthenticationNetworkKey,
                                            SettingItem::wdmAuthenticationPassword};

// Null when the context or its work area is missing; callers take that as "no set saved". The
// index is not checked, so it must be one that docPaperSets has; this code passes 0 or 1.
DocPaperSet* PaperSet(SettingContext* ctx, int which) {
    return ctx != nullptr && ctx->work != nullptr ? &ctx->work->docPaperSets[which] : nullptr;
}

// Takes a snapshot of three items and marks it as held. With on FALSE only the mark is cleared and
// the old values stay in the set, where RestorePaperSet ignores them. A second save overwrites the
// first.
void SavePaperSet(SettingContext* ctx, int which, BOOL on) {
    DocPaperSet* set = PaperSet(ctx, which);
    if (set == nullptr) {
        return;
    }
    if (on) {
        set->outPaperSize = static_cast<LONG>(StgGetItem(ctx, SettingItem::zdmOutPaperSize));
        set->scale = static_cast<LONG>(StgGetItem(ctx, SettingItem::zdmFuncSelectScale));
        set->scaleType = static_cast<LONG>(StgGetItem(ctx, SettingItem::zdmScaleType));
    }
    set->mark = on ? 1 : 0;
}

// Writes the snapshot back only while the mark is exactly 1. The mark is not cleared here, so a
// repeated call writes the same values again until someone clears it.
void RestorePaperSet(SettingContext* ctx, int which) {
    DocPaperSet* set = PaperSet(ctx, which);
    if (set == nullptr || set->mark != 1) {
        return;
    }
    StgSetItem(ctx, SettingItem::zdmOutPaperSize, set->outPaperSize);
    StgSetItem(ctx, SettingItem::zdmFuncSelectScale, set->scale);
    StgSetItem(ctx, SettingItem::zdmScaleType, set->scaleType);
}

bool OutPaperIsSourceOrRegional(SettingContext* ctx) {
    const auto out = static_cast<LONG>(StgGetItem(ctx, SettingItem::zdmOutPaperSize));
    return out >= kOutPaperFirst && out <= kOutPaperLast;
}

// True only with duplex on and a type outside 1 to 3, for example type 0 or 4. With duplex off the
// type does not matter and the result is false. The paper rules leave the scaling alone when this
// is true.
bool DuplexOutsideBinding(SettingContext* ctx) {
    const LONG_PTR type = StgGetItem(ctx, SettingItem::zdmDuplexType);
    return StgGetItem(ctx, SettingItem::zdmFuncSelectDuplex) != 0 && (type < 1 || type > 3);
}

// The item and the output geometry are set from the same paper code; changing one without the
// other would leave them describing different papers.
void UseRegionalPaper(SettingContext* ctx) {
    const DWORD paper = StgGetRegionalDefaultPaper(ctx);
    StgSetItem(ctx, SettingItem::zdmOutPaperSize, static_cast<LONG_PTR>(paper));
    StgComputeOutputGeometry(paper, SettingItem::zdmOutPaperSize, ctx, nullptr);
}

// A field of the device mode that a reset carries: its bytes, or one bit.
struct CarriedField {
    // Counted in bytes from the start of the DEVMODEW, so it applies equally to public and private
    // fields.
    DWORD offset = 0;
    DWORD size = 0;
    BYTE bitMask = 0; // non-zero: only this bit of the byte at offset
    // Starts false, so a name that cannot be resolved yields a field that is skipped rather than
    // one that copies from offset 0.
    bool valid = false;
};

enum CarryKind { kWhole, kBit };

// Finds the item by its name in kItemTable and turns its descriptor into a byte range. The first
// record of that name decides. An unknown name, an area other than 1, a zero size or a range past
// StgDevmodeSize gives an invalid field.
CarriedField ResolveField(std::u16string_view name, CarryKind kind) {
    for (const ItemRecordStatic& r : kItemTable) {
        if (r.name == nullptr || name != r.name) {
            continue;
        }
        const auto d = static_cast<ValueDescriptor>(r.descriptor);
        CarriedField f;
        if (StgDescriptorArea(d) != 1) {
            return f;
        }
        const DWORD type = StgDescriptorType(d);
        f.offset = static_cast<DWORD>(r.offset);
        f.size = StgDescriptorSize(d);
        // Narrows the range to one byte and one bit. With bit byte 1 and bit 3 in that byte, the
        // offset grows by 1, the size becomes 1 and the mask is 0x08. An item asked for as kBit
        // that has no bit type stays a whole field.
        if (kind == kBit && StgIsBitType(type)) {
            f.offset += StgBitByte(type);
            f.size = 1;
            f.bitMask = static_cast<BYTE>(1u << StgBitInByte(type));
        }
        // The end may equal StgDevmodeSize but not pass it. CopyField and SameField do no range
        // check of their own and rely on this one.
        f.valid = f.size != 0 && f.offset + f.size <= StgDevmodeSize;
        return f;
    }
    return {};
}

// The lists hold only valid fields and are copied in order. The single fields are kept apart
// because code has to look at their values, and they may be invalid.
struct CarryTable {
    std::vector<CarriedField> before;   // always
    std::vector<CarriedField> outPaper; // only when the target's output paper is 1024
    std::vector<CarriedField> after;
    CarriedField outPaperSize, color, quality, duplex;
};

// Resolves the names once, on first use, under call_once. After that the table is only read, so
// concurrent callers need no lock, and the returned reference stays good while the module is
// loaded.
const CarryTable& Carried() {
    static CarryTable table;
    static std::once_flag once;
    std::call_once(once, [] {
        struct Entry {
            const char16_t* name;
            CarryKind kind;
        };
        static const Entry kBefore[] = {{u"zdmExtPrintArea", kWhole}, {u"dmOrientation", kWhole},
                                        {u"dmPaperSize", kWhole},     {u"dmCopies", kWhole},
                                        {u"zdmScaleH", kWhole},       {u"zdmScaleV", kWhole}};
        // The output paper size is itself in this list, so copying it replaces the 1024 that
        // allowed the copy. That is why the test is made once, before the loop.
        static const Entry kOutPaper[] = {{u"zdmOutPaperSize", kWhole},
                                          {u"dmDefaultSource", kWhole},
                                          {u"dmMediaType", kWhole},
                                          {u"zdmMediaType", kWhole},
                                          {u"zdmOutputTrayID", kWhole}};
        // Entries marked kBit move a single bit, so the other bits of that byte keep the target's
        // values. A new entry for a bit item needs kBit, or the item's whole storage is copied.
        static const Entry kAfter[] = {{u"zdmImagePrint", kWhole},
                                       {u"zdmColorProcess", kWhole},
                                       {u"zdmExtOutputEMFSpool", kBit},
                                       {u"zdmColorMatching", kWhole},
                                       {u"zdmColorMatchingMode", kWhole},
                                       {u"zdmICMType", kWhole},
                                       {u"zdmICMIntent", kWhole},
                                       {u"zdmAdjustMode", kWhole},
                                       {u"zdmAdjustObject", kWhole},
                                       {u"zdmColorMode", kWhole},
                                       {u"zdmCharBlack", kWhole},
                                       {u"zdmAutoCorrectPhoto", kWhole},
                                       {u"zdmDitherType", kWhole},
                                       {u"zdmBrightness", kWhole},
                                       {u"zdmContrast", kWhole},
                                       {u"zdmSaturation", kWhole},
                                       {u"zdmColorBalanceR", kWhole},
                                       {u"zdmColorBalanceG", kWhole},
                                       {u"zdmColorBalanceB", kWhole},
                                       {u"zdmPlaneUseCMYKCyan", kWhole},
                                       {u"zdmDstResolutionBoth", kWhole},
                                       {u"zdmQualityFunc168Line", kWhole},
                                       {u"zdmUseUserMacro", kWhole},
                                       {u"zdmPrintMacro", kWhole},
                                       {u"zdmBalanceMacro", kWhole},
                                       {u"zdmUserPrintMacro", kWhole},
                                       {u"zdmTTFont", kWhole},
                                       {u"zdmResBorder", kWhole},
                                       {u"zdmSmoothing", kWhole},
                                       {u"zdmExtOutputprinterSide", kBit},
                                       {u"zdmCosmeticLine", kWhole},
                                       {u"zdmFuncSelectTonerSave", kBit},
                                       {u"zdmTonerSave", kWhole},
                                       {u"zdmTonerSaveDensityType", kWhole},
                                       {u"zdmTonerSaveDensityText", kWhole},
                                       {u"zdmTonerSaveDensityLine", kWhole},
                                       {u"zdmTonerSaveDensityImage", kWhole}};
        auto fill = [](std::vector<CarriedField>& out, const auto& entries) {
            for (const Entry& e : entries) {
                // Names that do not resolve are dropped here, because CopyField does not look at
                // the valid flag.
                CarriedField f = ResolveField(e.name, e.kind);
                if (f.valid) {
                    out.push_back(f);
                }
            }
        };
        fill(table.before, kBefore);
        fill(table.outPaper, kOutPaper);
        fill(table.after, kAfter);
        // These are stored even when invalid, so their users must allow for that: GrCarryResetPdev
        // tests the flag, and SameField counts an invalid field as equal.
        table.outPaperSize = ResolveField(u"zdmOutPaperSize", kWhole);
        table.color = ResolveField(u"dmColor", kWhole);
        table.quality = ResolveField(u"dmPrintQuality", kWhole);
        table.duplex = ResolveField(u"zdmFuncSelectDuplex", kBit);
    });
    return table;
}

// Needs a valid field and two blocks of at least StgDevmodeSize bytes that do not overlap, since
// whole fields go through memcpy.
void CopyField(BYTE* target, const BYTE* source, const CarriedField& f) {
    if (f.bitMask != 0) {
        // Clears the bit in the target and takes it from the source. With target 0xF0, source 0x0F
        // and mask 0x08 the result is 0xF8: only bit 3 changed.
        target[f.offset] =
            static_cast<BYTE>((target[f.offset] & ~f.bitMask) | (source[f.offset] & f.bitMask));
    } else {
        std::memcpy(target + f.offset, source + f.offset, f.size);
    }
}

// A field that could not be resolved counts as equal, so it never prevents a carry-over.
bool SameField(const BYTE* a, const BYTE* b, const CarriedField& f) {
    if (!f.valid) {
        return true;
    }
    if (f.bitMask != 0) {
        return (a[f.offset] & f.bitMask) == (b[f.offset] & f.bitMask);
    }
    return std::memcmp(a + f.offset, b + f.offset, f.size) == 0;
}

// The length the device mode states for itself, public plus private part: 220 and 1000 give 1220.
// It reads the header, so the pointer must not be null.
std::size_t HeldBytes(const DEVMODEW* dm) {
    return static_cast<std::size_t>(dm->dmSize) + dm->dmDriverExtra;
}

// A full device mode of this driver: every carried field lies inside it.
bool IsFullDevmode(const DEVMODEW* dm) {
    // The order matters: null is ruled out before the header is read, and the length is checked
    // before the exact test is asked.
    return dm != nullptr && HeldBytes(dm) >= StgDevmodeSize &&
           StgIsDevmodeExact(dm, HeldBytes(dm)) != 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Paper sets

void GrSavePaperSet1(SettingContext* ctx, BOOL on) {
    // Index 0 is the set of the fit rule and index 1 the set of the zoom rule; each has its own
    // mark, so one rule does not disturb the other's snapshot.
    SavePaperSet(ctx, 0, on);
}
void GrSavePaperSet2(SettingContext* ctx, BOOL on) {
    SavePaperSet(ctx, 1, on);
}
void GrRestorePaperSet1(SettingContext* ctx) {
    RestorePaperSet(ctx, 0);
}
void GrRestorePaperSet2(SettingContext* ctx) {
    RestorePaperSet(ctx, 1);
}
// Returns the mark as it stands, which may be any value GrMarkPaperSet1 stored, not just 0 or 1.
// Without a work area it is 0.
DWORD GrIsPaperSet1Saved(SettingContext* ctx) {
    DocPaperSet* set = PaperSet(ctx, 0);
    return set != nullptr ? set->mark : 0;
}
DWORD GrIsPaperSet2Saved(SettingContext* ctx) {
    DocPaperSet* set = PaperSet(ctx, 1);
    return set != nullptr ? set->mark : 0;
}
// Changes the mark alone. Setting 1 with no save before it would make a later restore write
// whatever the set happens to hold.
void GrMarkPaperSet1(SettingContext* ctx, DWORD value) {
    if (DocPaperSet* set = PaperSet(ctx, 0)) {
        set->mark = value;
    }
}
void GrMarkPaperSet2(SettingContext* ctx, DWORD value) {
    if (DocPaperSet* set = PaperSet(ctx, 1)) {
        set->mark = value;
    }
}

// ---------------------------------------------------------------------------
// Paper rules

void GrApplyPaperFitRule(SettingContext* ctx) {
    // An output paper outside 1024 to 1028 is an explicit choice of another size, and the rule
    // leaves it and the saved set untouched.
    if (!OutPaperIsSourceOrRegional(ctx)) {
        return;
    }
    // With no swap needed the mark is cleared, so a snapshot from an earlier run cannot be
    // restored over the present settings.
    if (!StgNeedsRegionalPaperSwap(ctx)) {
        GrMarkPaperSet1(ctx, 0);
        return;
    }
    // The save has to come first: the next call overwrites the output paper size, which is one of
    // the three saved items.
    GrSavePaperSet1(ctx, TRUE);
    UseRegionalPaper(ctx);
    // Scaling is switched on with type 2 only when N-up is off and duplex is either off or has a
    // type from 1 to 3. Otherwise the paper changes and the scale settings stay.
    if (StgGetItem(ctx, SettingItem::zdmFuncSelectNup) == 0 && !DuplexOutsideBinding(ctx)) {
        StgSetItem(ctx, SettingItem::zdmFuncSelectScale, 1);
        StgSetItem(ctx, SettingItem::zdmScaleType, 2);
    }
}

void GrApplyPaperZoomRule(SettingContext* ctx) {
    if (!OutPaperIsSourceOrRegional(ctx)) {
        return;
    }
    // The same test as in the fit rule, with the opposite outcome: where a swap is needed this
    // rule only clears its own mark.
    if (StgNeedsRegionalPaperSwap(ctx)) {
        GrMarkPaperSet2(ctx, 0);
        return;
    }
    // Saved before the source paper is examined, so set 2 can be marked even when the rule then
    // changes nothing.
    GrSavePaperSet2(ctx, TRUE);
    if (!StgIsRegionalPaper(ctx, static_cast<DWORD>(StgGetItem(ctx, SettingItem::dmPaperSize)))) {
        return;
    }
    UseRegionalPaper(ctx);
    // Scaling that is on with a type other than 2 is respected. Type 2, which the fit rule sets,
    // is not: it becomes type 1 below.
    const bool otherScale = StgGetItem(ctx, SettingItem::zdmFuncSelectScale) != 0 &&
                            StgGetItem(ctx, SettingItem::zdmScaleType) != 2;
    if (StgGetItem(ctx, SettingItem::zdmFuncSelectNup) == 0 && !DuplexOutsideBinding(ctx) &&
        !otherScale) {
        StgSetItem(ctx, SettingItem::zdmFuncSelectScale, 1);
        StgSetItem(ctx, SettingItem::zdmScaleType, 1);
    }
}

void GrApplyDocPaperSettings(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return;
    }
    const auto* dm = reinterpret_cast<const DEVMODEW*>(ctx->settings->bytes);
    // Reads the context's own settings block, not the caller's device mode. Without the collate
    // bit sorting is turned off; with the bit and a true value it is turned on; with the bit and
    // another value the item stays as it was.
    if ((dm->dmFields & DM_COLLATE) == 0) {
        StgSetItem(ctx, SettingItem::zdmFuncSelectSort, 0);
    } else if (dm->dmCollate == kCollateTrue) {
        StgSetItem(ctx, SettingItem::zdmFuncSelectSort, 1);
    }
    // Read once, before either rule runs. When both bits are set, the zoom rule works on the
    // output paper and scale that the fit rule left.
    const LONG_PTR front = StgGetItem(ctx, SettingItem::zdmFrontFunc);
    if ((front & kFrontFuncFit) != 0) {
        GrApplyPaperFitRule(ctx);
    }
    if ((front & kFrontFuncZoom) != 0) {
        GrApplyPaperZoomRule(ctx);
    }
}

void GrSetBidiState(SettingContext* ctx) {
    if (ctx == nullptr) {
        return;
    }
    // The printer's flag decides in server-client mode 1 or when the device has no cache entry.
    // Otherwise the validity of the cache entry decides. The outcome is stored as plain 0 or 1.
    BOOL on = FALSE;
    if (StgGetEnv(ctx, EnvField::ServerClientMode) == 1 || !InstHasDeviceCacheEntry(ctx)) {
        on = InstIsBidiFlagSet(ctx->printer, ctx);
    } else {
        on = InstIsDeviceCacheValid(ctx);
    }
    if (on) {
        StgPutEnv(ctx, EnvField::BiDirect, 1);
    } else {
        StgPutEnv(ctx, EnvField::BiDirect, 0);
    }
}

// Sets aside the application's values, loads the stored ones, merges the job's device mode over
// them and puts the application's values back. Each later source overrides the earlier, so the
// order of steps is the order of precedence. Only a missing context or settings block stops it
// early.
BOOL GrPrepareDocSettings(SettingContext* ctx, const DEVMODEW* devmode, DWORD mergeFlags,
                          HANDLE printer, DWORD jobId) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    // 1. The identity texts the application set (shorter than their item).
    struct Kept {
        SettingItem item;
        std::vector<BYTE> value;
    };
    // Holds copies of the bytes, because the loads and the merge below write to the same items
    // that the storage pointers refer to.
    std::vector<Kept> kept;
    for (const SettingItem item : kKeptTexts) {
        ItemRecord* record = StgFindItem(ctx, item);
        const BYTE* storage = StgItemStorage(ctx, record);
        if (storage == nullptr) {
            continue;
        }
        const DWORD size = StgDescriptorSize(StgItemDescriptor(record));
        const auto* text = reinterpret_cast<const char*>(storage);
        // Only a text that is not empty and ends within its item is kept: in a 16-byte item, 15
        // characters pass and 16 do not. An empty one is skipped so that it does not blank the
        // loaded value later.
        if (size != 0 && text[0] != 0 && strnlen(text, size) < size) {
            kept.push_back({item, std::vector<BYTE>(storage, storage + size)});
        }
    }
    // A number has no "not set" form here, so it is kept and written back unconditionally, zero
    // included.
    const LONG_PTR telLine = StgGetItem(ctx, SettingItem::zdmTelLine);
    // 2, 3. Stored printer settings and the device cache.
    CfgLoadStoredItemClass(printer, ctx, kStoredAllAreas, kStoredReadNormal);
    CfgLoadStoredItemClass(printer, ctx, 3, 2);
    // The cache is loaded after the stored settings and before the merge, so that the job's device
    // mode has the last word over both.
    if (InstIsDeviceCacheValid(ctx)) {
        InstLoadDeviceCache(ctx);
    }
    // 4. The job's device mode.
    const std::size_t held = devmode != nullptr ? HeldBytes(devmode) : 0;
    // A null device mode goes in with length 0. A failed merge does not stop the remaining steps;
    // it only makes the final result FALSE.
    const BOOL merged = StgMergeDevmode(ctx, devmode, held, mergeFlags);
    // 5, 6.
    GrApplyDocPaperSettings(ctx);
    GrSetBidiState(ctx);
    // 7. What the application set survives.
    for (Kept& k : kept) {
        // The item is set from the buffer first and the buffer is wiped after, since the wipe
        // destroys the very bytes passed in. The kept texts include passwords, which should not
        // linger in freed memory.
        StgSetItem(ctx, k.item, reinterpret_cast<LONG_PTR>(k.value.data()));
        GrWipe(k.value.data(), k.value.size());
    }
    StgSetItem(ctx, SettingItem::zdmTelLine, telLine);
    // 8, 9.
    const BOOL identity = GrLoadJobIdentity(ctx, printer, jobId);
    // A job the component gives no user code is counted under the code the
    // user who prints keeps.
    CfgTakeOwnUserCodeForJob(ctx);
    // A held job's password the user typed in the sheet, which no device
    // mode carries.
    CfgTakeHeldJobPassword(ctx);
    // The name the user signs in with, kept for that user where no
    // job-control component keeps it.
    CfgTakeHeldSignInName(ctx);
    // Comes after the job identity and the held values have been taken, so it works on the context
    // as those calls left it.
    GrSettleHeldJobUser(ctx, printer, jobId);
    StgSetItem(ctx, SettingItem::zdmFunc2SelectPreviewFlag, 1);
    // TRUE needs both the merge and the identity load. On FALSE from here the context has still
    // been through every step.
    return merged && identity ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Reset carry-over

void GrCarryJobIdentity(SettingContext* newCtx, SettingContext* oldCtx) {
    // Carrying a context onto itself is treated as nothing to do, like a missing context.
    if (newCtx == nullptr || oldCtx == nullptr || newCtx == oldCtx) {
        return;
    }
    for (const SettingItem item : kCarriedIdentity) {
        ItemRecord* source = StgFindItem(oldCtx, item);
        ItemRecord* target = StgFindItem(newCtx, item);
        // The value moves raw, without conversion, so both contexts must describe the item
        // identically. An item that is missing or described differently is skipped, and the rest
        // are still carried.
        if (source == nullptr || target == nullptr ||
            StgItemDescriptor(source) != StgItemDescriptor(target)) {
            continue;
        }
        StgWriteRaw(newCtx, target, StgReadRaw(oldCtx, source));
    }
}

// Compares colour, print quality and the duplex switch. A change from 600 to 300 in
// dmPrintQuality, for example, makes the classes differ, and GrCarryResetDevmode then carries
// nothing.
BOOL GrSameDevmodeClass(const DEVMODEW* a, const DEVMODEW* b) {
    if (a == nullptr || b == nullptr) {
        return FALSE;
    }
    if (a->dmColor != b->dmColor || a->dmPrintQuality != b->dmPrintQuality) {
        return FALSE;
    }
    const CarryTable& t = Carried();
    return SameField(reinterpret_cast<const BYTE*>(a), reinterpret_cast<const BYTE*>(b), t.duplex)
               ? TRUE
               : FALSE;
}

// Copies the carried fields from source to target and leaves all others alone. Only null is
// checked, so the caller must make sure that both blocks reach StgDevmodeSize.
void GrCarryResetPdev(DEVMODEW* target, const DEVMODEW* source) {
    if (target == nullptr || source == nullptr) {
        return;
    }
    const CarryTable& t = Carried();
    auto* to = reinterpret_cast<BYTE*>(target);
    const auto* from = reinterpret_cast<const BYTE*>(source);
    for (const CarriedField& f : t.before) {
        CopyField(to, from, f);
    }
    // The target's own output paper decides, not the source's. The size must match the SHORT it is
    // read into, and memcpy avoids any demand on alignment.
    if (t.outPaperSize.valid && t.outPaperSize.size == 2) {
        SHORT out = 0;
        std::memcpy(&out, to + t.outPaperSize.offset, sizeof out);
        // With 1024 in the target and 9 in the source, the target takes 9 along with the source's
        // paper source, media types and output tray. With 1025 in the target it keeps its own five
        // values.
        if (out == kOutPaperFirst) {
            for (const CarriedField& f : t.outPaper) {
                CopyField(to, from, f);
            }
        }
    }
    for (const CarriedField& f : t.after) {
        CopyField(to, from, f);
    }
}

// The new copy ends up as the old device mode with the carried fields of the new one laid over it.
// So settings outside the carry lists stay as they were before the reset. On FALSE the new copy is
// unchanged.
BOOL GrCarryResetDevmode(const DEVMODEW* oldCopy, DEVMODEW* newCopy) {
    // Both must be whole device modes of this driver: the carried fields
    // are private ones, beyond what a public-only copy holds.
    if (!IsFullDevmode(oldCopy) || !IsFullDevmode(newCopy) ||
        !GrSameDevmodeClass(oldCopy, newCopy)) {
        return FALSE;
    }
    // The shorter of the two lengths, so that neither copy below reads or writes past what a
    // device mode states it holds.
    std::size_t n = HeldBytes(oldCopy);
    if (n > HeldBytes(newCopy)) {
        n = HeldBytes(newCopy);
    }
    std::vector<BYTE> block(n > StgDevmodeSize ? n : StgDevmodeSize);
    // The new values must be set aside before the next line overwrites them; the carry then takes
    // them from this block. In that call the old values are the target, so the 1024 test looks at
    // the old output paper.
    std::memcpy(block.data(), newCopy, n);
    std::memcpy(newCopy, oldCopy, n);
    GrCarryResetPdev(newCopy, reinterpret_cast<const DEVMODEW*>(block.data()));
    return TRUE;
}

// GDI calls this when an application changes the device mode with ResetDC, to hand the state of
// the old device to the new. Here that is the page count, job, output binding, filter and
// identity, so that the document goes on. Invalid handles or a failed flush give FALSE.
extern "C" BOOL DrvResetPDEV(DHPDEV oldHandle, DHPDEV newHandle) {
    auto* oldPdev = reinterpret_cast<Pdev*>(oldHandle);
    auto* newPdev = reinterpret_cast<Pdev*>(newHandle);
    if (!GrIsValidPdev(oldPdev) || !GrIsValidPdev(newPdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if ((oldPdev->flags & kPdevDocOpen) == 0) {
        return TRUE; // no open document: nothing to carry
    }
    newPdev->pageCount = oldPdev->pageCount;
    oldPdev->flags |= kPdevContinued;
    // The new device takes over the open-document state, so its next page continues the job
    // instead of starting another.
    newPdev->flags |= kPdevContinued | (oldPdev->flags & kPdevDocOpen);
    newPdev->jobId = oldPdev->jobId;
    // Records still buffered in the old device go out before the new one gets the same output
    // binding; otherwise later pages could overtake them.
    if (!GrFlushRecords(&oldPdev->channel)) {
        return FALSE;
    }
    // The output binding; the new record buffer starts empty at its next page.
    newPdev->channel.moduleInstance = oldPdev->channel.moduleInstance;
    newPdev->channel.moduleHandle = oldPdev->channel.moduleHandle;
    newPdev->channel.write = oldPdev->channel.write;
    // The pointers are copied as they are, so from here on both devices refer to the same filter
    // interface.
    newPdev->filterPresent = oldPdev->filterPresent;
    newPdev->filterInterface = oldPdev->filterInterface;
    newPdev->getInterface = oldPdev->getInterface;
    newPdev->disposeInterface = oldPdev->disposeInterface;
    // The name is copied into the new device's pool so that it does not depend on the old device's
    // memory. It is counted by length, and no terminator is added.
    if (oldPdev->jobName != nullptr && oldPdev->jobNameLength > 0) {
        auto* name = static_cast<char*>(
            GrPoolAlloc(newPdev->pool, static_cast<std::size_t>(oldPdev->jobNameLength)));
        // A failed allocation does not fail the reset; the new device simply keeps the job name
        // fields it already had.
        if (name != nullptr) {
            std::memcpy(name, oldPdev->jobName, static_cast<std::size_t>(oldPdev->jobNameLength));
            newPdev->jobName = name;
            newPdev->jobNameLength = oldPdev->jobNameLength;
        }
    }
    newPdev->colorTransforms[0] = oldPdev->colorTransforms[0];
    newPdev->colorTransforms[1] = oldPdev->colorTransforms[1];
    // Depends on the new device's setting, not the old one's: with imagePrint zero its context
    // keeps its own identity values.
    if (newPdev->imagePrint != 0) {
        GrCarryJobIdentity(newPdev->context, oldPdev->context);
    }
    newPdev->glyphCacheGeneration = oldPdev->glyphCacheGeneration;
    newPdev->takeOver = oldPdev->takeOver;
    // takeOver is copied first because this test reads it. The pass-through and print method
    // follow only when the device modes were of one class and have been carried; if not, the new
    // device keeps its own and the reset still succeeds.
    if (newPdev->takeOver != 0 && GrCarryResetDevmode(oldPdev->devmodeCopy, newPdev->devmodeCopy)) {
        newPdev->passThrough = oldPdev->passThrough;
        newPdev->printMethod = oldPdev->printMethod;
    }
    return TRUE;
}
