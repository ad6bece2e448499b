// Arbitrary bytes as the interface reads pictures: as a user's bitmap file
// (checked, then read into a bitmap) and as the RT_BITMAP resource of a
// language module, drawn keyed, transparent, stretched with an adjusted
// palette and through the keyed preview road.
#include "fuzz/support/fuzz_item_context.h"
#include "fuzz/support/fuzz_machine.h"
#include "platform/gdi/gdi_user.h"
#include "platform/kernel/module.h"
#include "platform/resources/module_resource.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_picture.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void Put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
}

// A resource module holding the bytes as bitmap 6300 (a language-module id).
std::string ModuleOf(const std::uint8_t* data, std::size_t size) {
    std::string m(zelp::platform::kResourceModuleSignature, 8);
    Put32(m, zelp::platform::kResourceModuleVersion);
    Put32(m, 1);
    Put32(m, 2u | (6300u << 16)); // type RT_BITMAP, name 6300
    Put32(m, 0);                  // language neutral, flags 0
    Put32(m, 32);
    Put32(m, static_cast<std::uint32_t>(size));
    m.append(reinterpret_cast<const char*>(data), size);
    return m;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static zelp::fuzz::ItemContext* item = new zelp::fuzz::ItemContext(nullptr);
    SettingContext* ctx = &item->ctx;
    zelp::fuzz::MachineRoot();

    // The header check, on a copy of exactly the given length.
    std::unique_ptr<BYTE[]> bytes(new BYTE[size]);
    if (size != 0)
        std::memcpy(bytes.get(), data, size);
    UiBitmapFileLayout layout;
    if (UiCheckBitmapFileHeader(bytes.get(), size, &layout, nullptr) &&
        (layout.imageBytes > kBitmapFileMaxBytes || layout.headerBytes + 14 > size))
        std::abort();

    // The file road.
    zelp::fuzz::Plant(u"C:\\Windows\\Temp\\user.bmp", data, size);
    LONG width = 0;
    LONG height = 0;
    if (HBITMAP b = UiLoadBitmapFile(u"C:\\Windows\\Temp\\user.bmp", &width, &height)) {
        if (width <= 0 || height <= 0 || width > kBitmapFileMaxSide || height > kBitmapFileMaxSide)
            std::abort();
        DeleteObject(b);
    } else if (width != 0 || height != 0) {
        std::abort();
    }

    // The resource road.
    zelp::fuzz::Plant(u"C:\\Windows\\Temp\\ZL186RUS.DLL", ModuleOf(data, size));
    ctx->resourceDll = LoadLibraryW(u"C:\\Windows\\Temp\\ZL186RUS.DLL");
    if (ctx->resourceDll != nullptr) {
        static HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP canvas = CreateCompatibleBitmap(screen, 24, 16);
        HGDIOBJ old = SelectObject(dc, canvas);
        const RECT r{0, 0, 24, 16};
        for (DWORD flags : {0u, kLayerTransparent, kLayerOpaque | kLayerCentreX, kLayerAnd}) {
            UiDrawImage(ctx, nullptr, nullptr, dc, &r, 3, 2, MAKEINTRESOURCEW(6300), flags, TRUE);
        }
        UiPictureWork(ctx)->colourBalance[1] = 70;
        UiBeginPictureComposition(ctx);
        UiDrawImage(ctx, nullptr, nullptr, dc, &r, 0, 0, MAKEINTRESOURCEW(6300), kLayerStretch,
                    TRUE);
        UiDrawKeyedImage(ctx, dc, &r, 1, 1, 6300, kLayerStretch);
        item->work.keptDrawHandle = dc;
        UiEndPictureComposition(ctx, nullptr, &r);
        item->work.keptDrawHandle = nullptr;
        UiPictureWork(ctx)->colourBalance[1] = 50;
        SelectObject(dc, old);
        DeleteObject(canvas);
        DeleteDC(dc);
        FreeLibrary(ctx->resourceDll);
        ctx->resourceDll = nullptr;
    }
    return 0;
}
