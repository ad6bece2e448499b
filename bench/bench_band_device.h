// A device of the graphics driver made by hand for the benchmarks of the
// image road: a PDEV of a colour machine whose output module copies every
// piece it gets into a ring of 8 MiB, and the engine's device of its hooks;
// and its banding bitmap for an A4 page at 600 dpi.
#pragma once

#include "graphics/gr_hooks.h"
#include "graphics/gr_pdev.h"
#include "graphics/gr_records.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/gdi/gdi_host.h"

#include <cstring>
#include <vector>

// The output module: copies every piece into a ring of 8 MiB.
struct Sink {
    std::vector<BYTE> ring = std::vector<BYTE>(8u << 20);
    std::size_t at = 0;
};

inline BOOL SinkWrite(HANDLE handle, LPVOID bytes, DWORD length, LPDWORD written) {
    auto* sink = static_cast<Sink*>(handle);
    if (sink->at + length > sink->ring.size()) {
        sink->at = 0;
    }
    std::memcpy(sink->ring.data() + sink->at, bytes, length);
    sink->at += length;
    *written = length;
    return TRUE;
}

struct Device {
    MemoryPool* pool = GrCreatePool();
    Pdev* pdev = static_cast<Pdev*>(GrPoolAlloc(pool, sizeof(Pdev)));
    Sink sink;
    HDEV hdev = nullptr;
    Device() {
        std::memset(static_cast<void*>(pdev), 0, sizeof *pdev);
        pdev->headMagic = pdev->tailMagic = kPdevMagic;
        pdev->pool = pool;
        pdev->machineTypeColor = 1;
        pdev->color = 2;
        pdev->colorProcess = 2;
        pdev->channel.pdev = pdev;
        pdev->channel.moduleInstance = reinterpret_cast<HMODULE>(&sink);
        pdev->channel.moduleHandle = &sink;
        pdev->channel.write = SinkWrite;
        GrResetRecordBuffer(&pdev->channel);
        DRVENABLEDATA data{DDI_DRIVER_VERSION_NT5_01, kGrHookCount,
                           const_cast<DRVFN*>(grHookTable)};
        hdev = zelp::platform::GdiCreateDevice(&data, reinterpret_cast<DHPDEV>(pdev));
        pdev->hdev = hdev;
    }
    ~Device() {
        zelp::platform::GdiDeleteDevice(hdev);
        GrDestroyPool(pool);
    }
};

constexpr LONG kA4Width = 4960; // 600 dpi
constexpr LONG kA4Height = 7016;

// The device's banding bitmap for an A4 page in image-print mode, or null.
inline SURFOBJ* A4Band(Pdev* pdev) {
    pdev->imagePrint = 1;
    pdev->surfaceWidth = kA4Width;
    pdev->surfaceHeight = kA4Height;
    HSURF handle = DrvEnableSurface(reinterpret_cast<DHPDEV>(pdev));
    return handle != nullptr ? EngLockSurface(handle) : nullptr;
}
