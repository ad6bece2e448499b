// Document and page control: DrvStartDoc binds the output and keeps the job
// name, DrvStartPage opens a page with the job header (first page), the job
// name and device-mode snapshot, and the page header, DrvSendPage sends the
// page's records and trailer, and DrvEndDoc unbinds the output.
#include "graphics/gr_document.h"

#include "config/cfg_devmode_merge.h"
#include "config/cfg_files.h"
#include "config/cfg_job_control.h"
#include "config/cfg_job_secrets.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "description/rule_evaluator.h"
#include "graphics/gr_document_settings.h"
#include "graphics/gr_font_select.h"
#include "graphics/gr_glyph.h"
#include "graphics/gr_output_module.h"
#include "graphics/gr_path.h"
#include "graphics/gr_records.h"
#include "graphics/gr_state_records.h"
#include "graphics/gr_text_convert.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/kernel/text.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/item_ids.h"
#include "settings/settings_block.h"

#include <cstring>
#include <vector>

namespace {

// The entry points run in the order DrvStartDoc, then DrvStartPage and DrvSendPage for a page,
// then DrvEndDoc, and share their state through the Pdev's flags, page count, job name and output
// channel. kPdevPageOpen keeps a repeated DrvStartPage from counting a page twice, and
// kPdevContinued lets a job go on with its bound output while its header is sent again. Packets go
// to the channel as a stream, whereas drawing records gather in its buffer until DrvSendPage
// flushes them between page header and trailer.
constexpr DWORD kMergeFlags = 0x20008;
constexpr char kJobNamePrefix[] = "@PJL SET JOBNAME = \"";
// GrBuildJobNameLine copies exactly this many bytes, so the constant must equal the text's length
// without its terminating zero.
static_assert(sizeof kJobNamePrefix - 1 == kGrJobNamePrefixBytes);

// Sets the last error itself, so the entry points only have to return FALSE on null.
Pdev* PdevOf(SURFOBJ* pso) {
    auto* pdev = pso != nullptr ? reinterpret_cast<Pdev*>(pso->dhpdev) : nullptr;
    if (!GrIsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return pdev;
}

// DrvStartPage raises pageCount before asking, so 1 means the page now open. For such a page the
// page header, start record, end record and trailer are all left out, and the start and end sides
// must agree on this.
bool IsPassThroughFirstPage(const Pdev* pdev) {
    return pdev->passThrough != 0 && pdev->pageCount == 1;
}

// Can be called repeatedly; pointer and length are cleared together so that no length outlives its
// text.
void FreeJobName(Pdev* pdev) {
    if (pdev->jobName != nullptr) {
        GrPoolFree(pdev->pool, pdev->jobName);
        pdev->jobName = nullptr;
    }
    pdev->jobNameLength = 0;
}

// Keeps the document name as the job name, in the system code page.
void KeepJobName(Pdev* pdev, const WCHAR* name) {
    std::size_t characters = 0;
    while (name != nullptr && name[characters] != 0) {
        ++characters;
    }
    if (characters == 0) {
        return;
    }
    // The job name never needs more than the line can carry; a longer
    // document name is cut before conversion so its length always fits.
    if (characters > 0x3FFF) {
        // At two bytes a character, 0x3FFF characters make 32766 bytes, which still fits the SHORT
        // that holds the length.
        characters = 0x3FFF;
    }
    // Two bytes for each character, plus room for the terminating zero written below.
    auto* block = static_cast<char*>(GrPoolAlloc(pdev->pool, (characters + 1) * sizeof(WCHAR)));
    if (block == nullptr) {
        return;
    }
    const ULONG n =
        GrUnicodeToMultiByte(block, name, static_cast<ULONG>(characters * sizeof(WCHAR)));
    block[n] = 0;
    pdev->jobName = block;
    pdev->jobNameLength = static_cast<SHORT>(n);
}

// The spooler's document name of the job (EMF spooling), or null.
BYTE* SpoolerJob(Pdev* pdev, DWORD jobId, const WCHAR** document) {
    *document = nullptr;
    DWORD needed = 0;
    // This first call has no buffer and only reports the size needed, so its result is not tested.
    GetJobW(pdev->hPrinter, jobId, 2, nullptr, 0, &needed);
    if (needed < sizeof(JOB_INFO_2W)) {
        return nullptr;
    }
    auto* block = static_cast<BYTE*>(GrPoolAlloc(pdev->pool, needed));
    if (block == nullptr) {
        return nullptr;
    }
    if (GetJobW(pdev->hPrinter, jobId, 2, block, needed, &needed)) {
        const auto* info = reinterpret_cast<const JOB_INFO_2W*>(block);
        if (info->pDocument != nullptr && info->pDocument[0] != 0) {
            *document = info->pDocument;
        }
    }
    // The document name points into this block, so the caller must free the block only after using
    // the name. The block is returned even when the second GetJobW fails, with document left null.
    return block;
}

} // namespace

// Writes prefix, cleaned name, closing quote, CR and LF, and returns their length; out is not
// zero-terminated. A name that is too long is cut to the limit, which keeps room for the tail, and
// a double-byte character is copied whole or not at all.
DWORD GrBuildJobNameLine(const char* name, DWORD length, char out[kGrJobNameLineMax]) {
    constexpr DWORD limit = kGrJobNameLineMax - kGrJobNamePrefixBytes - kGrJobNameTailBytes;
    std::memcpy(out, kJobNamePrefix, kGrJobNamePrefixBytes);
    char* body = out + kGrJobNamePrefixBytes;
    const UINT codePage = GetACP();
    DWORD taken = 0;
    for (DWORD i = 0; i < length && taken < limit; ++i) {
        const auto byte = static_cast<BYTE>(name[i]);
        if (IsDBCSLeadByteEx(codePage, byte)) {
            if (taken + 2 > limit || i + 1 >= length) {
                break; // half a character is never sent
            }
            const auto trail = static_cast<BYTE>(name[i + 1]);
            if (trail < 0x40 || trail == 0x7F) {
                body[taken++] = ' '; // no character: its second byte stands alone
                // Only the lead byte is consumed, so the next round checks the second byte by
                // itself: 0x81 followed by a quote becomes a space and an apostrophe.
                continue;
            }
            body[taken++] = static_cast<char>(byte);
            body[taken++] = static_cast<char>(trail);
            ++i;
        } else if (byte < 0x20 || byte == 0x7F) {
            body[taken++] = ' '; // no byte of the name can end the line
        } else {
            // A double quote would close the PJL string early, so a"b is sent as a'b.
            body[taken++] = byte == '"' ? '\'' : static_cast<char>(byte);
        }
    }
    body[taken++] = '"';
    body[taken++] = '\r';
    body[taken++] = '\n';
    return kGrJobNamePrefixBytes + taken;
}

// The line is built directly behind the header in one buffer, then its length is put at offset 4.
// Only the header and the n bytes used are sent, not the rest of the buffer.
BOOL GrWriteJobNamePacket(Pdev* pdev) {
    BYTE packet[sizeof(PacketHeader) + kGrJobNameLineMax] = {};
    const DWORD n = GrBuildJobNameLine(pdev->jobName, static_cast<DWORD>(pdev->jobNameLength),
                                       reinterpret_cast<char*>(packet + sizeof(PacketHeader)));
    packet[0] = kPacketJobHeader;
    std::memcpy(packet + 4, &n, sizeof n);
    return GrWriteStream(&pdev->channel, packet, static_cast<DWORD>(sizeof(PacketHeader) + n));
}

BOOL GrWriteDevmodeSnapshot(Pdev* pdev) {
    SettingContext* ctx = pdev->context;
    if (ctx == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    const auto* dm = reinterpret_cast<const DEVMODEW*>(ctx->settings->bytes);
    DWORD length = static_cast<DWORD>(dm->dmSize) + dm->dmDriverExtra;
    // The length comes from the device mode itself, but is raised to at least StgDevmodeSize and
    // then cut to the settings block.
    if (length < StgDevmodeSize) {
        length = StgDevmodeSize;
    }
    if (length > StgSettingsBlockSize) {
        length = StgSettingsBlockSize; // never more than the block holds
    }
    // The header announces the length before the data follows, so the copy below must have exactly
    // this many bytes; secrets are therefore blanked, not removed.
    PacketHeader header{kPacketDevmode, {}, length};
    if (!GrWriteStream(&pdev->channel, &header, sizeof header)) {
        return FALSE;
    }
    // The snapshot shows the document's own paper, without the page-level
    // adjustments made for this printer.
    const auto front = static_cast<DWORD>(StgGetItem(ctx, SettingItem::zdmFrontFunc));
    // A paper set is undone only if its bit in the front function is set and a saved original
    // exists; the same flags decide below what to apply again.
    const BOOL set1 = (front & 0x8) != 0 && GrIsPaperSet1Saved(ctx);
    const BOOL set2 = (front & 0x20) != 0 && GrIsPaperSet2Saved(ctx);
    if (set1) {
        GrRestorePaperSet1(ctx);
    }
    if (set2) {
        GrRestorePaperSet2(ctx);
    }
    // A password or key, whether typed in the sheet or handed over by an
    // application's escape, goes to the printer in the job header's own
    // line only: the snapshot carries every secret item blank.
    std::vector<BYTE> copy(ctx->settings->bytes, ctx->settings->bytes + length);
    for (const JobControlRequest& row : kJobControlRequests) {
        if (!row.secret) {
            continue;
        }
        const ItemRecord* record = row.item ? StgFindItem(ctx, *row.item) : nullptr;
        const BYTE* at = record != nullptr ? StgItemStorage(ctx, record) : nullptr;
        const DWORD size = record != nullptr ? StgDescriptorSize(StgItemDescriptor(record)) : 0;
        // Only an item lying wholly inside the copied range is cleared, since its offset in the
        // block is also its offset in the copy.
        if (at != nullptr && at >= ctx->settings->bytes &&
            at + size <= ctx->settings->bytes + length) {
            std::memset(copy.data() + (at - ctx->settings->bytes), 0, size);
        }
    }
    // The result is kept rather than returned at once, because the paper rules must be applied
    // again even when the write fails.
    const BOOL ok = GrWriteStream(&pdev->channel, copy.data(), length);
    if (set1) {
        GrApplyPaperFitRule(ctx);
        GrMarkPaperSet1(ctx, 0);
    }
    if (set2) {
        GrApplyPaperZoomRule(ctx);
        GrMarkPaperSet2(ctx, 0);
    }
    return ok;
}

extern "C" {

// Settings are prepared first, since apiUse and coreHook are read from the result, and only then
// is the output bound. A continued job skips the binding and keeps its page count, page state and
// job name.
BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR docName, DWORD jobId) {
    Pdev* pdev = PdevOf(pso);
    if (pdev == nullptr) {
        return FALSE;
    }
    // A zero id leaves the one known from before, which the settings call below then uses.
    if (jobId != 0) {
        pdev->jobId = jobId;
    }
    SettingContext* ctx = pdev->context;
    if (!GrPrepareDocSettings(ctx, pdev->devmodeCopy, kMergeFlags, pdev->hPrinter, pdev->jobId)) {
        return FALSE;
    }
    pdev->apiUse = static_cast<DWORD>(StgGetItem(ctx, SettingItem::zdmAPIUseFlag));
    pdev->coreHook = DscEvalCoreHook(ctx, ItemId(SettingItem::wdmJudgeHookCore00));
    // Image reduction is given up as soon as either the API-use flag or the core hook is set.
    if (pdev->imageReduction != 0 && (pdev->apiUse != 0 || pdev->coreHook != 0)) {
        pdev->imageReduction = 0;
    }
    const bool continued = (pdev->flags & kPdevContinued) != 0;
    if (!continued && !GrBindOutput(pdev, jobId)) {
        return FALSE;
    }
    pdev->flags |= kPdevDocOpen;
    if (!continued) {
        pdev->pageCount = 0;
        pdev->flags &= ~kPdevPageOpen;
        FreeJobName(pdev);
    }
    const WCHAR* name = docName;
    BYTE* job = nullptr;
    // With EMF spooling the spooler's document name, when it has one, takes precedence over the
    // name passed in.
    if (pdev->emfSpool != 0) {
        const WCHAR* spooled = nullptr;
        job = SpoolerJob(pdev, jobId, &spooled);
        if (spooled != nullptr) {
            name = spooled;
        }
    }
    // An empty name changes nothing here, so a continued job keeps the name it already had.
    if (name != nullptr && name[0] != 0) {
        FreeJobName(pdev);
        KeepJobName(pdev, name);
    }
    // Freed only now because name may point into this block until KeepJobName has converted it.
    if (job != nullptr) {
        GrPoolFree(pdev->pool, job);
    }
    return TRUE;
}

// Writes in stream order: job header, job name and device-mode snapshot where they apply, then the
// page header and the page start record. A failure on the way returns FALSE with the page already
// marked open and counted.
BOOL DrvStartPage(SURFOBJ* pso) {
    Pdev* pdev = PdevOf(pso);
    if (pdev == nullptr) {
        return FALSE;
    }
    pdev->pageStarted = 1;
    GrOutputStartPage(pdev);
    if ((pdev->flags & kPdevOutputFailed) != 0) {
        return FALSE;
    }
    // The page is already open, so a second call succeeds without new headers and without raising
    // the count.
    if ((pdev->flags & kPdevPageOpen) != 0) {
        return TRUE;
    }
    pdev->flags |= kPdevPageOpen;
    pdev->pageCount += 1;
    OutputChannel* channel = &pdev->channel;
    const bool continued = (pdev->flags & kPdevContinued) != 0;
    if (pdev->pageCount == 1 || continued) {
        // Cleared here so that only the first page after a continuation repeats the job header.
        pdev->flags &= ~kPdevContinued;
        // Records left in the buffer from before must not end up behind the new job header.
        GrResetRecordBuffer(channel);
        // A held job goes out only with what releases it at the printer.
        if (const DWORD refusal = CfgHeldJobRefusal(pdev->context); refusal != 0) {
            SetLastError(refusal);
            return FALSE;
        }
        if (!GrWriteJobHeaderPacket(channel, pdev->context)) {
            return FALSE;
        }
        // A continued job past its first page repeats the header but not the name.
        if (pdev->pageCount == 1 && pdev->jobName != nullptr && pdev->jobNameLength > 0 &&
            !GrWriteJobNamePacket(pdev)) {
            return FALSE;
        }
        if (pdev->coreHook != 0 && !GrWriteDevmodeSnapshot(pdev)) {
            return FALSE;
        }
    }
    const bool passFirst = IsPassThroughFirstPage(pdev);
    if (!passFirst && !GrWritePageHeaderPacket(channel, pdev->context)) {
        return FALSE;
    }
    // The clip, pen, drawing state and font remembered from the previous page no longer count, so
    // the new page writes them again when it first needs them.
    GrResetClipCache(pdev->clipCache);
    GrInvalidatePenCache(pdev);
    GrInvalidateDrawState(pdev);
    GrInvalidateFontSelectCache(pdev);
    if (!passFirst && GrWritePageStartRecord(channel, static_cast<DWORD>(pdev->pageWidth),
                                             static_cast<DWORD>(pdev->pageHeight), pdev->resolution,
                                             pdev->resolution) == nullptr) {
        return FALSE;
    }
    return TRUE;
}

// Ends the output page, adds the end record, flushes the buffered records and then writes the
// trailer; the flush has to come first so that the trailer follows the page's records. On failure
// the page stays marked open.
BOOL DrvSendPage(SURFOBJ* pso) {
    Pdev* pdev = PdevOf(pso);
    if (pdev == nullptr) {
        return FALSE;
    }
    GrClearGlyphCache(pdev); // every page downloads the glyphs it uses
    if (!GrOutputEndPage(pdev)) {
        return FALSE;
    }
    OutputChannel* channel = &pdev->channel;
    const bool passFirst = IsPassThroughFirstPage(pdev);
    if (!passFirst && GrWriteEndPageRecord(channel) == nullptr) {
        return FALSE;
    }
    if (!GrFlushRecords(channel)) {
        return FALSE;
    }
    if (!passFirst && !GrWritePageTrailerPacket(channel, pdev->context)) {
        return FALSE;
    }
    if ((pdev->flags & kPdevPageOpen) == 0) {
        pdev->pageCount += 1; // a page sent without DrvStartPage still counts
    }
    pdev->flags &= ~kPdevPageOpen;
    return TRUE;
}

// The output is ended first, while the module is still loaded and the write function still set;
// only then is the library released.
BOOL DrvEndDoc(SURFOBJ* pso, FLONG) {
    Pdev* pdev = PdevOf(pso);
    if (pdev == nullptr) {
        return FALSE;
    }
    GrOutputEndDoc(pdev);
    // The handle is cleared only when FreeLibrary succeeds, so after a failure the Pdev still
    // holds it.
    if (pdev->channel.moduleInstance != nullptr && FreeLibrary(pdev->channel.moduleInstance)) {
        pdev->channel.moduleInstance = nullptr;
    }
    pdev->channel.write = nullptr;
    // Records drawn after the last page never reach the output.
    GrResetRecordBuffer(&pdev->channel);
    FreeJobName(pdev);
    pdev->flags &= ~(kPdevDocOpen | kPdevContinued);
    return TRUE;
}

} // extern "C"
