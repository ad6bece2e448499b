// The driver's entry: the exported driver functions, the hook table and the
// life of a Pdev from DrvEnablePDEV to DrvDisablePDEV.
#include "config/cfg_devmode_merge.h"
#include "config/cfg_paths.h"
#include "config/cfg_plugins.h"
#include "config/cfg_setup_values.h"
#include "context/context_open.h"
#include "description/node_queries.h"
#include "graphics/gr_fault.h"
#include "graphics/gr_hooks.h"
#include "graphics/gr_job_identity.h"
#include "graphics/gr_pdev.h"
#include "graphics/gr_text_convert.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/item_ids.h"
#include "settings/text_convert.h"

#include <cstring>

HMODULE grModule = nullptr;

namespace {

template <class F> PFN Hook(F f) {
    return reinterpret_cast<PFN>(reinterpret_cast<void*>(f));
}

constexpr LONG kDefaultResolution = 600;

template <class T> T Item(Pdev* pdev, DWORD id) {
    return static_cast<T>(StgGetItemOfId(pdev->context, id));
}

void ReadPageGeometry(Pdev* pdev) {
    pdev->paperSize = Item<DWORD>(pdev, ItemId(SettingItem::dmPaperSize));
    pdev->physWidth = Item<LONG>(pdev, ItemId(SettingItem::zdmSrcPaperWidthDot));
    pdev->physHeight = Item<LONG>(pdev, ItemId(SettingItem::zdmSrcPaperLengthDot));
    LONG width = 0, length = 0;
    if (DscGetPaperDimensions(pdev->context, &width, &length)) {
        pdev->paperWidth = width;
        pdev->paperLength = length;
    }
    pdev->pageWidth = Item<LONG>(pdev, ItemId(SettingItem::zdmSrcPaperPrnWidthDot));
    pdev->pageHeight = Item<LONG>(pdev, ItemId(SettingItem::zdmSrcPaperPrnLengthDot));
    if (pdev->resolution != 0) {
        pdev->pageWidthMm10 =
            static_cast<LONG>(static_cast<LONGLONG>(pdev->pageWidth) * 254 / pdev->resolution);
        pdev->pageHeightMm10 =
            static_cast<LONG>(static_cast<LONGLONG>(pdev->pageHeight) * 254 / pdev->resolution);
    }
    pdev->offsetX = Item<LONG>(pdev, ItemId(SettingItem::zdmSrcXOffset));
    pdev->offsetY = Item<LONG>(pdev, ItemId(SettingItem::zdmSrcYOffset));
}

// The output filters registered for the driver directory.
void ListFilterPlugins(Pdev* pdev) {
    pdev->filterPresent = 0;
    const WCHAR* directory = CfgGetDriverDirectory(pdev->context);
    if (directory == nullptr || directory[0] == 0) {
        return; // without the directory the plug-in lookup cannot run
    }
    WCHAR wide[MAX_PATH + 1] = {};
    std::size_t n = 0;
    while (n < MAX_PATH && directory[n] != 0) {
        wide[n] = directory[n];
        ++n;
    }
    while (n > 0 && wide[n - 1] == u'\\') {
        wide[--n] = 0;
    }
    char ansi[2 * MAX_PATH + 2] = {};
    ansi[GrUnicodeToMultiByte(ansi, wide, static_cast<ULONG>(n * sizeof(WCHAR)))] = 0;
    PluginList* list = CfgListPlugins(kCfgFilterPluginCategory, ansi);
    if (list == nullptr) {
        return;
    }
    pdev->filterPlugins = list;
    pdev->filterPresent = 1;
    for (DWORD i = 0; i < list->count; ++i) {
        if (list->records[i] != nullptr && list->records[i]->forceRaw != 0) {
            pdev->filterForceRaw = 1;
        }
    }
}

// The failure road once the settings were read: what the creation took
// beyond the pool and the context goes too.
DHPDEV FailPdev(Pdev* pdev) {
    if (pdev->palette != nullptr) {
        EngDeletePalette(pdev->palette);
        GrCountPalette(-1);
        pdev->palette = nullptr;
    }
    CfgFreePluginList(pdev->filterPlugins);
    pdev->filterPlugins = nullptr;
    GrFreePdev(pdev);
    return nullptr;
}

} // namespace

const DRVFN grHookTable[kGrHookCount] = {
    {INDEX_DrvEnablePDEV, Hook(DrvEnablePDEV)},
    {INDEX_DrvDisablePDEV, Hook(DrvDisablePDEV)},
    {INDEX_DrvCompletePDEV, Hook(DrvCompletePDEV)},
    {INDEX_DrvResetPDEV, Hook(DrvResetPDEV)},
    {INDEX_DrvEnableSurface, Hook(DrvEnableSurface)},
    {INDEX_DrvDisableSurface, Hook(DrvDisableSurface)},
    {INDEX_DrvStartPage, Hook(DrvStartPage)},
    {INDEX_DrvSendPage, Hook(DrvSendPage)},
    {INDEX_DrvStartDoc, Hook(DrvStartDoc)},
    {INDEX_DrvEndDoc, Hook(DrvEndDoc)},
    {INDEX_DrvStartBanding, Hook(DrvStartBanding)},
    {INDEX_DrvNextBand, Hook(DrvNextBand)},
    {INDEX_DrvBitBlt, Hook(DrvBitBlt)},
    {INDEX_DrvStretchBlt, Hook(DrvStretchBlt)},
    {INDEX_DrvStrokePath, Hook(DrvStrokePath)},
    {INDEX_DrvFillPath, Hook(DrvFillPath)},
    {INDEX_DrvStrokeAndFillPath, Hook(DrvStrokeAndFillPath)},
    {INDEX_DrvRealizeBrush, Hook(DrvRealizeBrush)},
    {INDEX_DrvEscape, Hook(DrvEscape)},
    {INDEX_DrvGetGlyphMode, Hook(DrvGetGlyphMode)},
    {INDEX_DrvDitherColor, Hook(DrvDitherColor)},
    {INDEX_DrvCopyBits, Hook(DrvCopyBits)},
    {INDEX_DrvQueryFont, Hook(DrvQueryFont)},
    {INDEX_DrvQueryFontData, Hook(DrvQueryFontData)},
    {INDEX_DrvQueryFontTree, Hook(DrvQueryFontTree)},
    {INDEX_DrvIcmCreateColorTransform, Hook(DrvIcmCreateColorTransform)},
    {INDEX_DrvIcmDeleteColorTransform, Hook(DrvIcmDeleteColorTransform)},
    {INDEX_DrvStretchBltROP, Hook(DrvStretchBltROP)},
    {INDEX_DrvQueryAdvanceWidths, Hook(DrvQueryAdvanceWidths)},
    {INDEX_DrvTextOut, Hook(DrvTextOut)},
};

ZELP_EXPORT BOOL DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD size, DWORD* needed) {
    if (mode != DRVQUERY_USERMODE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (needed != nullptr) {
        *needed = sizeof(DWORD);
    }
    if (buffer == nullptr || size < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const DWORD userMode = 1;
    std::memcpy(buffer, &userMode, sizeof userMode);
    return TRUE;
}

BOOL GrEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
    if (engineVersion <= 0x2FFFF) {
        SetLastError(ERROR_BAD_DRIVER_LEVEL);
        return FALSE;
    }
    if (size < 16 || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    data->iDriverVersion = kGrDriverVersion;
    data->c = kGrHookCount;
    data->pdrvfn = const_cast<DRVFN*>(grHookTable);
    return TRUE;
}

ZELP_EXPORT BOOL DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
    return GrEnableDriver(engineVersion, size, data);
}

ZELP_EXPORT void DrvDisableDriver() {}

BOOL GrIsValidPdev(const Pdev* pdev) {
    return pdev != nullptr && pdev->headMagic == kPdevMagic && pdev->tailMagic == kPdevMagic;
}

void GrFreePdev(Pdev* pdev) {
    GrFreeColorTransforms(pdev);
    if (pdev->devmodeCopy != nullptr) {
        GrPoolFree(pdev->pool, pdev->devmodeCopy);
        pdev->devmodeCopy = nullptr;
    }
    pdev->module = nullptr;
    if (pdev->context != nullptr) {
        GrWipeJobSecrets(pdev->context);
        StgCloseContext(pdev->context);
        pdev->context = nullptr;
    }
    GrDestroyPool(pdev->pool);
}

BOOL GrReadPdevSettings(Pdev* pdev) {
    pdev->flags = 0;
    pdev->pageCount = 0;
    const LONG quality = Item<LONG>(pdev, ItemId(SettingItem::dmPrintQuality));
    pdev->resolution = static_cast<WORD>(quality != 0 ? quality : kDefaultResolution);
    pdev->orientation =
        static_cast<SHORT>(Item<LONG>(pdev, ItemId(SettingItem::dmOrientation)) - 1);
    pdev->colorProcess = Item<SHORT>(pdev, ItemId(SettingItem::zdmColorProcess));
    pdev->imagePrint = Item<SHORT>(pdev, ItemId(SettingItem::zdmImagePrint));
    pdev->languageId = Item<SHORT>(pdev, ItemId(SettingItem::zdmLanguageID));
    pdev->passThrough =
        static_cast<SHORT>(Item<DWORD>(pdev, ItemId(SettingItem::ZPD_zdmWorkStack)) & 1);
    if (pdev->passThrough != 0) {
        pdev->imagePrint = 0;
    }
    pdev->machineTypeColor = Item<DWORD>(pdev, ItemId(SettingItem::zdmMachineTypeColor));
    pdev->emfSpool = Item<DWORD>(pdev, ItemId(SettingItem::zdmExtOutputEMFSpool));
    pdev->color = Item<DWORD>(pdev, ItemId(SettingItem::dmColor));
    pdev->copies = Item<SHORT>(pdev, ItemId(SettingItem::dmCopies));
    pdev->colorMatching = Item<BYTE>(pdev, ItemId(SettingItem::zdmColorMatching));
    pdev->icmType = Item<BYTE>(pdev, ItemId(SettingItem::zdmICMType));
    pdev->extPrintArea = Item<SHORT>(pdev, ItemId(SettingItem::zdmExtPrintArea));
    pdev->deviceFonts = Item<DWORD>(pdev, ItemId(SettingItem::zdmHiddenFunc4));
    pdev->eudcEnabled = (Item<DWORD>(pdev, ItemId(SettingItem::zdmHiddenFunc15)) != 0 ||
                         (Item<DWORD>(pdev, ItemId(SettingItem::zdmFrontFunc)) & 0x80) != 0)
                            ? 1
                            : 0;
    pdev->hiddenFunc18 = Item<DWORD>(pdev, ItemId(SettingItem::zdmHiddenFunc18));
    pdev->monoDeviceSurface = Item<SHORT>(pdev, ItemId(SettingItem::zdmHiddenFunc30));
    pdev->hookSet = Item<SHORT>(pdev, ItemId(SettingItem::zdmHiddenFunc5));
    if (pdev->imagePrint == 0 && pdev->colorProcess == 0 &&
        Item<DWORD>(pdev, ItemId(SettingItem::zdmHidden2Func9)) != 0) {
        pdev->colorProcess = 2;
    }
    pdev->curveLimit = Item<DWORD>(pdev, ItemId(SettingItem::zdmHidden2Func11));
    pdev->textAsBitmap =
        Item<DWORD>(pdev, ItemId(SettingItem::zdmQualityFuncTextBitmapSupport)) != 0
            ? (Item<DWORD>(pdev, ItemId(SettingItem::zdmQualityFuncTextBitmap)) != 0 ? 1 : 0)
            : (Item<DWORD>(pdev, ItemId(SettingItem::zdmHiddenFunc26)) != 0 ? 1 : 0);
    pdev->printMethod = Item<DWORD>(pdev, ItemId(SettingItem::zdmPrnMethod));
    pdev->takeOver = Item<DWORD>(pdev, ItemId(SettingItem::zdmPrnFuncTakeOver)) != 0 ? 1 : 0;
    ReadPageGeometry(pdev);
    pdev->printMethod7 = pdev->printMethod == 7 ? 1 : 0;
    const bool bigNup = Item<DWORD>(pdev, ItemId(SettingItem::zdmFuncSelectNup)) != 0 &&
                        Item<DWORD>(pdev, ItemId(SettingItem::zdmNUPPOSTKind)) == 9;
    if (Item<LONG>(pdev, ItemId(SettingItem::zdmDstPaperPrnLengthDot)) >
            Item<LONG>(pdev, ItemId(SettingItem::zdmSrcPaperPrnLengthDot)) ||
        Item<LONG>(pdev, ItemId(SettingItem::zdmDstPaperPrnWidthDot)) >
            Item<LONG>(pdev, ItemId(SettingItem::zdmSrcPaperPrnWidthDot)) ||
        bigNup || Item<LONG>(pdev, ItemId(SettingItem::zdmScaleH)) > 100 ||
        Item<LONG>(pdev, ItemId(SettingItem::zdmScaleV)) > 100 || pdev->printMethod7 != 0) {
        pdev->imageReduction = 0;
    } else {
        pdev->imageReduction = pdev->printMethod != 5 ? 1 : 0;
    }
    ListFilterPlugins(pdev);
    const ModelSlot* model = StgModelSlots(pdev->context);
    pdev->outputModuleName = model != nullptr ? model[kModelSlotOutputModule].text : nullptr;
    pdev->channel.pdev = pdev;
    return TRUE;
}

extern "C" {

DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize,
                     ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV, LPWSTR,
                     HANDLE printer) {
    MemoryPool* pool = GrCreatePool();
    if (pool == nullptr) {
        return nullptr;
    }
    auto* pdev = static_cast<Pdev*>(GrPoolAlloc(pool, sizeof(Pdev)));
    if (pdev == nullptr) {
        GrDestroyPool(pool);
        return nullptr;
    }
    std::memset(pdev, 0, sizeof *pdev);
    pdev->pool = pool;
    pdev->headMagic = kPdevMagic;
    pdev->tailMagic = kPdevMagic;
    pdev->hPrinter = printer;
    pdev->channel.hPrinter = printer;
    pdev->module = grModule;
    if (pdev->module == nullptr) {
        GrFreePdev(pdev);
        return nullptr;
    }
    pdev->context =
        GrStepFails() ? nullptr : StgOpenContext(printer, printer, nullptr, kKindLegacy);
    if (pdev->context == nullptr) {
        GrFreePdev(pdev);
        return nullptr;
    }
    const std::size_t held = pdm != nullptr ? std::size_t{pdm->dmSize} + pdm->dmDriverExtra : 0;
    if (GrStepFails() || !StgMergeDevmode(pdev->context, pdm, held, kMergeGraphics)) {
        GrFreePdev(pdev);
        return nullptr;
    }
    if (pdm != nullptr) {
        pdev->devmodeCopy = static_cast<DEVMODEW*>(GrPoolAlloc(pool, held));
        if (pdev->devmodeCopy == nullptr) {
            GrFreePdev(pdev);
            return nullptr;
        }
        std::memcpy(pdev->devmodeCopy, pdm, held);
    }
    GrReadPdevSettings(pdev);
    GDIINFO info{};
    GrFillGdiInfo(pdev, sizeof info, &info);
    GrFillGdiInfo(pdev, gdiInfoSize, reinterpret_cast<GDIINFO*>(gdiInfo));
    if (!GrFillDevInfo(pdev, devInfoSize, devInfo, info.ulHTPatternSize)) {
        return FailPdev(pdev);
    }
    pdev->deviceFontTable = nullptr;
    if (devInfo != nullptr && devInfoSize >= offsetof(DEVINFO, cFonts) + sizeof(ULONG)) {
        devInfo->cFonts = 0;
    }
    if (patterns != nullptr) {
        std::memset(patterns, 0, sizeof(HSURF) * patternCount);
    }
    pdev->clipCache = static_cast<ClipCache*>(GrPoolAlloc(pool, sizeof(ClipCache)));
    if (pdev->clipCache == nullptr) {
        return FailPdev(pdev); // without its clip cache the device could not draw
    }
    std::memset(pdev->clipCache, 0, sizeof(ClipCache));
    pdev->osVersion.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    GetVersionExW(&pdev->osVersion);
    return reinterpret_cast<DHPDEV>(pdev);
}

void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
    auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
    if (!GrIsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    pdev->hdev = hdev;
}

void DrvDisablePDEV(DHPDEV dhpdev) {
    auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
    if (!GrIsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    if (pdev->clipCache != nullptr) {
        GrPoolFree(pdev->pool, pdev->clipCache);
        pdev->clipCache = nullptr;
    }
    if (pdev->palette != nullptr) {
        EngDeletePalette(pdev->palette);
        GrCountPalette(-1);
        pdev->palette = nullptr;
    }
    pdev->deviceFontTable = nullptr; // no device fonts are offered
    CfgFreePluginList(pdev->filterPlugins);
    pdev->filterPlugins = nullptr;
    CfgFreePluginIdList(pdev->filterChain);
    pdev->filterChain = nullptr;
    GrFreePdev(pdev);
}

} // extern "C"
