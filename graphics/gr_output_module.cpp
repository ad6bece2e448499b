// The driver directory on PATH, the binding of the output module (or of the
// first filter plug-in of the chain in front of it) and the output's
// document and page notices.
#include "graphics/gr_output_module.h"

#include "graphics/gr_text_convert.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/system_info.h"
#include "platform/spooler/spooler.h"

#include <cstring>

using zelp::platform::ProcAs;

namespace {

constexpr DWORD kMaxDriverPath = 240;
constexpr DWORD kPathBuffer = 4096;

std::size_t Length(const WCHAR* text) {
    std::size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

WCHAR Fold(WCHAR c) {
    return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 32) : c;
}

// Appends ";directory" to the PATH held in list (room for it checked).
void AppendEntry(WCHAR* list, std::size_t length, const WCHAR* directory, std::size_t dirLength) {
    WCHAR* at = list + length;
    if (length > 0 && list[length - 1] != u';') {
        *at++ = u';';
    }
    std::memcpy(at, directory, dirLength * sizeof(WCHAR));
    at[dirLength] = 0;
}

// The output module's export by name, or null.
template <class F> F ModuleExport(const Pdev* pdev, const char* name) {
    HMODULE module = pdev->channel.moduleInstance;
    return module != nullptr ? ProcAs<F>(GetProcAddress(module, name)) : nullptr;
}

const FilterPluginInterface* Filter(const Pdev* pdev) {
    return pdev->filterPresent != 0
               ? static_cast<const FilterPluginInterface*>(pdev->filterInterface)
               : nullptr;
}

} // namespace

BOOL GrPathListHolds(const WCHAR* list, const WCHAR* directory) {
    const std::size_t dirLength = Length(directory);
    for (const WCHAR* entry = list; *entry != 0;) {
        const WCHAR* end = entry;
        while (*end != 0 && *end != u';') {
            ++end;
        }
        std::size_t n = static_cast<std::size_t>(end - entry);
        while (n > 0 && entry[n - 1] == u'\\') {
            --n; // "C:\drivers\" names the same folder as "C:\drivers"
        }
        std::size_t d = dirLength;
        while (d > 0 && directory[d - 1] == u'\\') {
            --d;
        }
        bool same = n == d;
        for (std::size_t i = 0; same && i < n; ++i) {
            same = Fold(entry[i]) == Fold(directory[i]);
        }
        if (same && n > 0) {
            return TRUE;
        }
        entry = *end == u';' ? end + 1 : end;
    }
    return FALSE;
}

BOOL GrSetDriverPath(Pdev* pdev, HANDLE printer, WCHAR* path, BOOL withModule) {
    if (pdev == nullptr || path == nullptr) {
        return FALSE;
    }
    path[0] = 0;
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed < sizeof(DRIVER_INFO_2W)) {
        return FALSE;
    }
    auto* info = static_cast<DRIVER_INFO_2W*>(GrPoolAlloc(pdev->pool, needed));
    if (info == nullptr) {
        return FALSE;
    }
    BOOL ok =
        GetPrinterDriverW(printer, nullptr, 2, reinterpret_cast<LPBYTE>(info), needed, &needed) &&
        info->pDriverPath != nullptr && Length(info->pDriverPath) <= kMaxDriverPath;
    if (ok) {
        std::memcpy(path, info->pDriverPath, (Length(info->pDriverPath) + 1) * sizeof(WCHAR));
    }
    GrPoolFree(pdev->pool, info);
    if (!ok) {
        return FALSE;
    }
    WCHAR* slash = nullptr;
    for (WCHAR* c = path; *c != 0; ++c) {
        if (*c == u'\\') {
            slash = c;
        }
    }
    if (slash == nullptr) {
        return FALSE;
    }
    *slash = 0;
    const std::size_t dirLength = Length(path);

    WCHAR local[kPathBuffer];
    DWORD length = GetEnvironmentVariableW(u"PATH", local, kPathBuffer);
    if (length == 0) {
        local[0] = 0; // no PATH yet: the directory becomes the whole of it
    }
    if (length < kPathBuffer && length + dirLength + 1 < kPathBuffer) {
        if (!GrPathListHolds(local, path)) {
            AppendEntry(local, length, path, dirLength);
            SetEnvironmentVariableW(u"PATH", local);
        }
    } else {
        // A PATH longer than the local buffer: read it into a block of its size.
        const DWORD size = length + static_cast<DWORD>(dirLength) + 2;
        auto* block = static_cast<WCHAR*>(GrPoolAlloc(pdev->pool, size * sizeof(WCHAR)));
        if (block != nullptr) {
            const DWORD again = GetEnvironmentVariableW(u"PATH", block, size);
            if (again < size && again + dirLength + 1 < size && !GrPathListHolds(block, path)) {
                AppendEntry(block, again, path, dirLength);
                SetEnvironmentVariableW(u"PATH", block);
            }
            GrPoolFree(pdev->pool, block);
        }
    }
    if (withModule) {
        const WCHAR* name = pdev->outputModuleName;
        if (name == nullptr || name[0] == 0 || dirLength + 1 + Length(name) >= MAX_PATH) {
            return FALSE;
        }
        path[dirLength] = u'\\';
        std::memcpy(path + dirLength + 1, name, (Length(name) + 1) * sizeof(WCHAR));
    }
    return TRUE;
}

BOOL GrBindOutput(Pdev* pdev, DWORD jobId) {
    OutputChannel& channel = pdev->channel;
    WCHAR modulePath[MAX_PATH] = {};
    const BOOL havePath = GrSetDriverPath(pdev, pdev->hPrinter, modulePath, TRUE);
    channel.moduleInstance = nullptr;
    CfgFreePluginIdList(pdev->filterChain); // the chain of an earlier document
    pdev->filterChain = nullptr;
    if (pdev->filterPresent != 0) {
        char ansi[2 * MAX_PATH + 2] = {};
        if (havePath) {
            ansi[GrUnicodeToMultiByte(
                ansi, modulePath,
                static_cast<ULONG>(std::char_traits<char16_t>::length(modulePath) *
                                   sizeof(WCHAR)))] = 0;
        }
        pdev->filterChain = havePath ? GrBuildFilterChain(pdev->filterPlugins, ansi) : nullptr;
        if (pdev->filterChain == nullptr) {
            GrDropFilters(pdev);
        }
    }
    if (pdev->filterPresent != 0) {
        channel.moduleInstance = LoadLibraryA(pdev->filterChain->ids[0]);
        if (channel.moduleInstance == nullptr) {
            GrDropFilters(pdev); // a filter that does not load: the module takes the job
        }
    }
    if (pdev->filterPresent == 0 && havePath) {
        channel.moduleInstance = LoadLibraryW(modulePath);
    }
    if (pdev->filterPresent != 0) {
        if (!GrBindFilterPlugin(pdev)) {
            FreeLibrary(channel.moduleInstance);
            channel.moduleInstance = nullptr;
            GrDropFilters(pdev);
            return FALSE;
        }
        const auto* filter = static_cast<const FilterPluginInterface*>(pdev->filterInterface);
        channel.write = filter->write;
        channel.moduleHandle = nullptr;
        if (filter->open == nullptr ||
            !filter->open(&channel.moduleHandle, pdev->filterChain->ids)) {
            auto dispose = reinterpret_cast<GrFilterDisposeInterface>(pdev->disposeInterface);
            if (dispose != nullptr) {
                dispose(static_cast<FilterPluginInterface*>(pdev->filterInterface));
            }
            FreeLibrary(channel.moduleInstance);
            channel.moduleInstance = nullptr;
            channel.write = nullptr;
            GrDropFilters(pdev);
            return FALSE;
        }
        if (filter->startDoc != nullptr) {
            filter->startDoc(channel.moduleHandle, pdev->hPrinter, jobId);
        }
        return TRUE;
    }
    if (channel.moduleInstance == nullptr) {
        return FALSE;
    }
    channel.write = ModuleExport<GrWriteFunction>(pdev, "DrvSplWritePrinter");
    auto startDoc = ModuleExport<GrSplStartDoc>(pdev, "DrvSplStartDocEx");
    if (startDoc == nullptr) {
        startDoc = ModuleExport<GrSplStartDoc>(pdev, "DrvSplStartDoc");
    }
    if (startDoc != nullptr) {
        channel.moduleHandle = startDoc(pdev->hPrinter, jobId);
    }
    return TRUE;
}

void GrOutputStartPage(Pdev* pdev) {
    if (const FilterPluginInterface* filter = Filter(pdev)) {
        if (filter->startPage != nullptr) {
            filter->startPage(pdev->channel.moduleHandle);
        }
    } else if (auto startPage = ModuleExport<GrSplHandleCall>(pdev, "DrvSplStartPage")) {
        startPage(pdev->channel.moduleHandle);
    }
}

BOOL GrOutputEndPage(Pdev* pdev) {
    if (const FilterPluginInterface* filter = Filter(pdev)) {
        return filter->endPage != nullptr ? filter->endPage(pdev->channel.moduleHandle) : TRUE;
    }
    if (auto endPage = ModuleExport<GrSplHandleCall>(pdev, "DrvSplEndPage")) {
        endPage(pdev->channel.moduleHandle);
    }
    return TRUE;
}

void GrOutputEndDoc(Pdev* pdev) {
    HANDLE handle = pdev->channel.moduleHandle;
    if (const FilterPluginInterface* filter = Filter(pdev)) {
        if (filter->endDoc != nullptr) {
            filter->endDoc(handle);
        }
        if (filter->close != nullptr) {
            filter->close(handle);
        }
        auto dispose = reinterpret_cast<GrFilterDisposeInterface>(pdev->disposeInterface);
        if (dispose != nullptr) {
            dispose(static_cast<FilterPluginInterface*>(pdev->filterInterface));
        }
        pdev->filterInterface = nullptr;
    } else {
        if (auto endDoc = ModuleExport<GrSplHandleCall>(pdev, "DrvSplEndDoc")) {
            endDoc(handle);
        }
        if (auto close = ModuleExport<GrSplHandleCall>(pdev, "DrvSplClose")) {
            close(handle);
        }
    }
    pdev->channel.moduleHandle = nullptr;
}
