// Arbitrary bytes as a module hands out a bitmap, icon or cursor resource
// (exactly that many bytes, no padding): read as a packed DIB, an icon and
// a cursor group, an icon and a cursor image, and made into the bitmaps and
// icons LoadBitmapW and LoadIconW give, which are then drawn and freed.
#include "platform/gdi/gdi_user.h"
#include "platform/resources/resource_image.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace zelp::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the given length, so that reading past it is caught.
    std::unique_ptr<BYTE[]> bytes(new BYTE[size]);
    if (size != 0)
        std::memcpy(bytes.get(), data, size);
    static HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    static HDC mem = CreateCompatibleDC(screen);
    static HBITMAP canvas = CreateCompatibleBitmap(screen, 8, 8);
    static HGDIOBJ first = SelectObject(mem, canvas);
    (void)first;

    DibImage dib;
    if (ReadPackedDib(bytes.get(), size, dib)) {
        if (dib.bits < bytes.get() || dib.bits + dib.bitsSize > bytes.get() + size)
            std::abort(); // the pixels must lie inside the bytes
        if (HBITMAP bitmap = BitmapFromDib(dib)) {
            HDC source = CreateCompatibleDC(mem);
            HGDIOBJ old = SelectObject(source, bitmap);
            BitBlt(mem, 0, 0, 8, 8, source, 0, 0, SRCCOPY);
            SelectObject(source, old);
            DeleteDC(source);
            DeleteObject(bitmap);
        }
    }
    for (bool cursor : {false, true}) {
        std::vector<IconGroupEntry> entries;
        if (ReadIconGroup(bytes.get(), size, cursor, entries)) {
            if (entries.size() > size / 14)
                std::abort();
            int pick = PickIconEntry(entries, 32, 32);
            if (!entries.empty() && (pick < 0 || static_cast<size_t>(pick) >= entries.size()))
                std::abort();
        }
        IconImage image;
        if (ReadIconImage(bytes.get(), size, cursor, image)) {
            if (image.pixels.size() != static_cast<size_t>(image.width) * image.height ||
                image.mask.size() != image.pixels.size())
                std::abort();
            if (HICON icon = IconFromImage(image, !cursor)) {
                DrawIconEx(mem, 0, 0, icon, 8, 8, 0, nullptr, DI_NORMAL);
                DestroyIcon(icon);
            }
        }
    }
    return 0;
}
