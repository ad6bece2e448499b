// Fuzz target: DrvEscape as an application calls it.  The input is
// [u8 escape selector][u8 output size][u16 flags][the escape's input, of any
// length from 0], handed over with exactly its length; the output buffer
// has exactly the size given.  The Pdev has a context over the built-in
// item table and an output that takes every byte.
#include "fuzz/support/fuzz_item_context.h"
#include "graphics/gr_escape.h"
#include "graphics/gr_pool.h"
#include "graphics/gr_stream.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

BOOL TakeAll(HANDLE, LPVOID, DWORD length, LPDWORD written) {
    *written = length;
    return TRUE;
}

constexpr ULONG kEscapes[] = {8,   17,  19,  20,  42,  111, 112, 113, 114, 115, 116, 117,
                              118, 119, 120, 121, 122, 123, 124, 125, 126, 140, 141, 130};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    const ULONG escape = kEscapes[data[0] % (sizeof kEscapes / sizeof kEscapes[0])];
    const ULONG outSize = data[1];
    const bool withOutput = (data[2] & 1) != 0;
    zelp::fuzz::ItemContext c(nullptr);
    MemoryPool* pool = GrCreatePool();
    auto* pdev = static_cast<Pdev*>(GrPoolAlloc(pool, sizeof(Pdev)));
    std::memset(static_cast<void*>(pdev), 0, sizeof *pdev);
    pdev->headMagic = pdev->tailMagic = kPdevMagic;
    pdev->pool = pool;
    pdev->context = &c.ctx;
    pdev->passThrough = (data[2] & 2) != 0 ? 1 : 0;
    pdev->flags = (data[2] & 4) != 0 ? kPdevPageOpen : 0;
    pdev->outputModuleName = u"ZLOUTPUT.DLL";
    pdev->channel.pdev = pdev;
    pdev->channel.moduleInstance = reinterpret_cast<HMODULE>(pdev);
    pdev->channel.write = TakeAll;
    GrResetRecordBuffer(&pdev->channel);
    // The input in a block of exactly its size, so a read beyond it is seen.
    const size_t inSize = size - 4;
    std::unique_ptr<uint8_t[]> in(inSize != 0 ? new uint8_t[inSize] : nullptr);
    if (inSize != 0) {
        std::memcpy(in.get(), data + 4, inSize);
    }
    std::unique_ptr<uint8_t[]> out(withOutput && outSize != 0 ? new uint8_t[outSize] : nullptr);
    SURFOBJ so{};
    so.dhpdev = reinterpret_cast<DHPDEV>(pdev);
    DrvEscape(&so, escape, static_cast<ULONG>(inSize), in.get(), withOutput ? outSize : 0,
              out.get());
    GrFreeRecordChunks(&pdev->channel);
    GrDestroyPool(pool);
    return 0;
}
