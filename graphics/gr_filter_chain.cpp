// The chain of filter plug-ins in front of the output module, and the
// interface table of its first plug-in.
#include "graphics/gr_output_module.h"

#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"

#include <cstring>

using zelp::platform::ProcAs;

namespace {

// Builds the list of modules that output passes through, fetches the interface of the loaded
// plug-in and releases both again. GrBuildFilterChain copies the paths into memory of its own with
// CopyText, so the chain does not depend on the plug-in list afterwards. GrBindFilterPlugin needs
// the channel's module to be loaded already, and GrDropFilters clears what the Pdev holds of all
// this.
char* CopyText(const char* text) {
    const std::size_t n = std::strlen(text);
    auto* copy = static_cast<char*>(GlobalAlloc(GPTR, n + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text, n + 1);
    }
    return copy;
}

} // namespace

// Counts the usable records first, then fills the list with the same test; the two tests must stay
// alike or the copies would not match the allocated slots. Null means either no filter or a failed
// allocation.
PluginIdList* GrBuildFilterChain(const PluginList* filters, const char* modulePath) {
    if (filters == nullptr || modulePath == nullptr) {
        return nullptr;
    }
    DWORD paths = 0;
    for (DWORD i = 0; i < filters->count; ++i) {
        const PluginRecord* record = filters->records[i];
        if (record != nullptr && record->installPath != nullptr && record->installPath[0] != 0) {
            ++paths;
        }
    }
    if (paths == 0) {
        return nullptr; // no filter to load: the output module is bound alone
    }
    auto* chain = static_cast<PluginIdList*>(GlobalAlloc(GPTR, sizeof(PluginIdList)));
    if (chain == nullptr) {
        return nullptr;
    }
    // The count includes a closing null slot, which GPTR has already zeroed. Two filters give 4:
    // two filter paths, the output module's path, then null.
    chain->count = paths + 2;
    chain->ids = static_cast<char**>(GlobalAlloc(GPTR, (paths + 2) * sizeof(char*)));
    if (chain->ids == nullptr) {
        CfgFreePluginIdList(chain);
        return nullptr;
    }
    DWORD at = 0;
    for (DWORD i = 0; i < filters->count; ++i) {
        const PluginRecord* record = filters->records[i];
        if (record == nullptr || record->installPath == nullptr || record->installPath[0] == 0) {
            continue;
        }
        chain->ids[at] = CopyText(record->installPath);
        if (chain->ids[at++] == nullptr) {
            CfgFreePluginIdList(chain);
            return nullptr;
        }
    }
    chain->ids[at] = CopyText(modulePath);
    if (chain->ids[at] == nullptr) {
        CfgFreePluginIdList(chain);
        return nullptr;
    }
    return chain;
}

BOOL GrBindFilterPlugin(Pdev* pdev) {
    // Cleared first so that a failed bind leaves no pointers from an earlier module.
    pdev->filterInterface = nullptr;
    pdev->getInterface = nullptr;
    pdev->disposeInterface = nullptr;
    HMODULE module = pdev->channel.moduleInstance;
    if (module != nullptr) {
        pdev->getInterface = reinterpret_cast<void*>(GetProcAddress(module, "IZELPGetInterface"));
        if (pdev->getInterface != nullptr) {
            // May be null even after a successful bind, so test it before a call.
            pdev->disposeInterface =
                reinterpret_cast<void*>(GetProcAddress(module, "IZELPDisposeInterface"));
        }
    }
    if (pdev->getInterface == nullptr) {
        return FALSE;
    }
    auto get = reinterpret_cast<GrFilterGetInterface>(pdev->getInterface);
    FilterPluginInterface* table = nullptr;
    if (!get(kGrFilterInterfaceVersion, &table) || table == nullptr) {
        return FALSE;
    }
    pdev->filterInterface = table;
    return TRUE;
}

// The interface pointers are forgotten without calling the dispose entry, so a caller that wants
// to use it must do so before this.
void GrDropFilters(Pdev* pdev) {
    CfgFreePluginList(pdev->filterPlugins);
    pdev->filterPlugins = nullptr;
    CfgFreePluginIdList(pdev->filterChain);
    pdev->filterChain = nullptr;
    pdev->filterPresent = 0;
    pdev->filterInterface = nullptr;
    pdev->getInterface = nullptr;
    pdev->disposeInterface = nullptr;
}
