// Fuzz target: image records from both ends.  With the first byte even, the
// rest is the payload of one record packet as an output module would store
// it, read back by the job stream reader (its image-record checks above
// all).  With it odd, the rest describes a bitmap the way a caller hands one
// to the image writers: a 16-byte description (width, height, scan-line
// step, format and orientation) that may lie, followed by exactly the bits
// it really has; the writers must refuse what does not hold together and
// never read past the bits.
#include "graphics/gr_image.h"
#include "graphics/gr_pdev.h"
#include "graphics/gr_records.h"
#include "graphics/jobdecode/job_decode.h"
#include "graphics/jobdecode/job_render.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/gdi/gdi_host.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

BOOL Discard(HANDLE, LPVOID, DWORD length, LPDWORD written) {
    *written = length;
    return TRUE;
}

struct Device {
    MemoryPool* pool = GrCreatePool();
    Pdev* pdev = static_cast<Pdev*>(GrPoolAlloc(pool, sizeof(Pdev)));
    HDEV hdev = nullptr;
    Device() {
        std::memset(static_cast<void*>(pdev), 0, sizeof *pdev);
        pdev->headMagic = pdev->tailMagic = kPdevMagic;
        pdev->pool = pool;
        pdev->machineTypeColor = 1;
        pdev->channel.pdev = pdev;
        pdev->channel.moduleInstance = reinterpret_cast<HMODULE>(this);
        pdev->channel.moduleHandle = this;
        pdev->channel.write = Discard;
        GrResetRecordBuffer(&pdev->channel);
        DRVENABLEDATA data{DDI_DRIVER_VERSION_NT5_01, kGrHookCount,
                           const_cast<DRVFN*>(grHookTable)};
        hdev = zelp::platform::GdiCreateDevice(&data, reinterpret_cast<DHPDEV>(pdev));
        pdev->hdev = hdev;
    }
};

Device& TheDevice() {
    static Device device;
    return device;
}

void Decode(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> stream(8 + size);
    stream[0] = kPacketRecords;
    const auto length = static_cast<std::uint32_t>(size);
    std::memcpy(stream.data() + 4, &length, 4);
    if (size != 0) {
        std::memcpy(stream.data() + 8, data, size);
    }
    const zelp::jobdecode::JobListing listing =
        zelp::jobdecode::JobDecodeStream(stream.data(), stream.size());
    std::size_t total = 0;
    for (const zelp::jobdecode::JobItem& item : listing.items) {
        total += zelp::jobdecode::JobFormatItem(item).size();
    }
    volatile std::size_t printed = total;
    (void)printed;
    // The page picture of the same stream, on pages of at most 1 M pixels.
    zelp::jobdecode::JobRaster raster;
    std::string why;
    zelp::jobdecode::JobRenderPage(stream.data(), stream.size(), 1, &raster, &why, 1u << 20);
}

std::int32_t I32(const std::uint8_t* at) {
    std::int32_t v = 0;
    std::memcpy(&v, at, 4);
    return v;
}

void Write(const std::uint8_t* data, std::size_t size) {
    if (size < 16) {
        return;
    }
    Device& device = TheDevice();
    Pdev* pdev = device.pdev;
    // Small sizes keep the temporary bitmaps small.
    const LONG width = static_cast<LONG>(static_cast<std::int16_t>(I32(data) & 0xFFFF) % 300);
    const LONG height = static_cast<LONG>(static_cast<std::int16_t>(I32(data + 4) & 0xFFFF) % 300);
    const LONG step = I32(data + 8) % 4096;
    const ULONG format = data[12] % 8;
    const bool topDown = (data[13] & 1) != 0;
    const std::size_t bytes = size - 16;
    std::unique_ptr<std::uint8_t[]> bits(new std::uint8_t[bytes]);
    if (bytes != 0) {
        std::memcpy(bits.get(), data + 16, bytes);
    }
    SURFOBJ so{};
    so.sizlBitmap = SIZEL{width, height};
    so.cjBits = static_cast<ULONG>(bytes);
    so.pvBits = bits.get();
    so.lDelta = topDown ? step : -step;
    // Where the caller says the first scan line is, wherever that may be.
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(bits.get());
    so.pvScan0 = reinterpret_cast<PVOID>(
        topDown || height <= 0
            ? base
            : base + static_cast<std::uintptr_t>(static_cast<std::intptr_t>(step) * (height - 1)));
    so.iBitmapFormat = format;
    so.iType = STYPE_BITMAP;
    so.fjBitmap = topDown ? BMF_TOPDOWN : 0;
    ULONG table[256];
    for (ULONG i = 0; i < 256; ++i) {
        table[i] = i * 0x010203u;
    }
    XLATEOBJ xlate{0, XO_TABLE, 0, 0, data[14], table};
    RECTL target{0, 0, width, height};
    RECTL half{0, 0, width / 2 + 1, height / 2 + 1};
    POINTL from{data[15] % 4, data[15] / 64};
    RECTL source{from.x, from.y, width, height};
    GrCopyImage(pdev, &xlate, &so, &from, &target);
    GrBlitImage(pdev, &xlate, &so, nullptr, &target, &from, nullptr, nullptr, 0xCCCC);
    GrStretchImage(pdev, &xlate, &so, nullptr, nullptr, &half, &source, nullptr, nullptr, 0xCCCC);
    GrStretchImageRows(pdev, &so, &source, &half, &xlate, nullptr, nullptr, FALSE);
    GrWriteImageRect24(pdev, &so, &from, &half);
    GrFlushRecords(&pdev->channel);
    pdev->flags &= ~kPdevOutputFailed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        Decode(data, 0);
        return 0;
    }
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size - 1]);
    if (size > 1) {
        std::memcpy(copy.get(), data + 1, size - 1);
    }
    if ((data[0] & 1) == 0) {
        Decode(copy.get(), size - 1);
    } else {
        Write(copy.get(), size - 1);
    }
    return 0;
}
