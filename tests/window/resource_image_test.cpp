// Bitmaps, icons and cursors read from resource bytes: packed DIBs of every
// header and depth, icon groups and their images, cut-short and malformed
// bytes, and LoadBitmapW / LoadIconW / LoadCursorW over a resource module.
#include "platform/resources/module_resource.h"
#include "platform/resources/resource_image.h"
#include "platform/user/window_picture.h"
#include "tests/support/resource_module.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace zelp::platform;

namespace resource_image_test {

namespace {

// Appends the low byte first, so 0x1234 becomes 34 12. The tests spell resource bytes out by hand
// with these helpers, then feed them to the readers, which keeps the input independent of how
// structures are laid out in memory.
void Put16(std::string& s, WORD v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
// Low word first, which makes the whole value little-endian: 0x00FF0000 is stored as 00 00 FF 00.
void Put32(std::string& s, DWORD v) {
    Put16(s, static_cast<WORD>(v));
    Put16(s, static_cast<WORD>(v >> 16));
}

// Makes only the 40-byte header; the caller appends masks or palette and then pixel rows, in that
// order. A negative h means that the rows run top-down. A used count of 0 stands for the full
// palette of the depth, so a shorter palette must state its length.
std::string Header(LONG w, LONG h, WORD bits, DWORD compression = BI_RGB, DWORD used = 0) {
    std::string s;
    Put32(s, 40);
    Put32(s, static_cast<DWORD>(w));
    Put32(s, static_cast<DWORD>(h));
    Put16(s, 1);
    Put16(s, bits);
    Put32(s, compression);
    Put32(s, 0);
    Put32(s, 0), Put32(s, 0);
    Put32(s, used);
    Put32(s, 0);
    return s;
}

// A 2 x 2 bitmap of 4 bits: palette red, green, blue, white; bottom-up rows
// bottom "blue white", top "red green".
std::string FourBit() {
    // States 4 palette entries; with 0 the reader would expect 16 and take the pixel rows for
    // colours.
    std::string s = Header(2, 2, 4, BI_RGB, 4);
    for (DWORD c : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFFFFu})
        Put32(s, c);                   // RGBQUAD as 0x00RRGGBB little-endian: blue, green, red, 0
    // Each pixel is a palette index of 4 bits with the left one in the high half, so 0x23 is blue
    // then white. Rows are padded to 4 bytes, and the explicit length keeps the zero bytes in the
    // string.
    s += std::string("\x23\0\0\0", 4); // bottom row
    s += std::string("\x01\0\0\0", 4); // top row
    return s;
}

// Points into the string, so the string must outlive the result and stay unchanged while it is in
// use.
const BYTE* Bytes(const std::string& s) {
    return reinterpret_cast<const BYTE*>(s.data());
}

// dib and px are reused from one format to the next, so each read has to replace the previous
// contents completely. Pixels come out as 0x00RRGGBB with the top row first, whatever the order in
// the bytes.
TEST(ResourceImage, PackedDibsOfEachHeaderAndDepth) {
    std::vector<DWORD> px;
    DibImage dib;
    std::string why;
    std::string four = FourBit();
    ASSERT_TRUE(ReadPackedDib(Bytes(four), four.size(), dib, &why)) << why;
    ASSERT_TRUE(DibPixels(dib, px));
    EXPECT_EQ(px, (std::vector<DWORD>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));

    // The old header: 1 bit, colour triples, top row "white black".
    std::string core;
    // This header has 12 bytes, and its width, height, planes and bit count are 16-bit fields.
    Put32(core, 12), Put16(core, 2), Put16(core, 2), Put16(core, 1), Put16(core, 1);
    // Index 0 is black and index 1 is white, 3 bytes each. The highest bit is the leftmost pixel,
    // so the 0x80 in the top row gives white, then black.
    core += std::string("\0\0\0\xFF\xFF\xFF", 6);
    core += std::string("\0\0\0\0", 4);   // bottom row: black black
    core += std::string("\x80\0\0\0", 4); // top row: white black
    ASSERT_TRUE(ReadPackedDib(Bytes(core), core.size(), dib, &why)) << why;
    ASSERT_TRUE(DibPixels(dib, px));
    EXPECT_EQ(px, (std::vector<DWORD>{0xFFFFFF, 0, 0, 0}));

    // 16 bits with 5-6-5 masks, top-down.
    std::string sixteen = Header(1, -1, 16, BI_BITFIELDS);
    // The red, green and blue masks follow the header directly. The pixel 0x07E0 has all six green
    // bits set, which must widen to 0xFF and not stop at 0xFC.
    Put32(sixteen, 0xF800), Put32(sixteen, 0x07E0), Put32(sixteen, 0x001F);
    Put32(sixteen, 0x07E0); // pure green and padding
    ASSERT_TRUE(ReadPackedDib(Bytes(sixteen), sixteen.size(), dib, &why)) << why;
    ASSERT_TRUE(DibPixels(dib, px));
    EXPECT_EQ(px, (std::vector<DWORD>{0x00FF00}));

    // Run-length 8 bits: a run of two index-1 pixels, end of bitmap.
    std::string rle = Header(2, 1, 8, BI_RLE8, 2);
    // Index 0 is black and index 1 is 0x123456. The bytes 02 01 mean two pixels of index 1, and 00
    // 01 ends the bitmap.
    Put32(rle, 0), Put32(rle, 0x00123456);
    rle += std::string("\x02\x01\x00\x01", 4);
    ASSERT_TRUE(ReadPackedDib(Bytes(rle), rle.size(), dib, &why)) << why;
    ASSERT_TRUE(DibPixels(dib, px));
    EXPECT_EQ(px, (std::vector<DWORD>{0x123456, 0x123456}));
}

TEST(ResourceImage, CutShortAndMalformedBitmapsAreRefused) {
    std::string four = FourBit();
    DibImage dib;
    // Tries each shorter length of the 64 bytes. Even 63, which lacks only a padding byte of the
    // top row, must be refused.
    for (size_t n = 0; n < four.size(); ++n)
        EXPECT_FALSE(ReadPackedDib(Bytes(four), n, dib)) << n;
    // Zero bytes behind most headers supply data, so that the named field is the reason for the
    // refusal. INT_MIN is listed because its negation does not fit a 32-bit LONG, and 16000 x
    // 16000 at 32 bits would need 1,024,000,000 bytes.
    struct {
        const char* name;
        std::string bytes;
    } bad[] = {
        {"bit count 3", Header(2, 2, 3) + std::string(64, '\0')},
        {"no width", Header(0, 2, 8) + std::string(2048, '\0')},
        {"the lowest height", Header(1, INT_MIN, 8) + std::string(2048, '\0')},
        {"too wide", Header(kMaxImageSide + 1, 1, 1) + std::string(8192, '\0')},
        {"huge pixels", Header(16000, 16000, 32)},
        {"masks on 8 bits", Header(1, 1, 8, BI_BITFIELDS) + std::string(2048, '\0')},
        {"RLE8 of 4 bits", Header(1, 1, 4, BI_RLE8) + std::string(128, '\0')},
        {"top-down RLE", Header(1, -1, 8, BI_RLE8) + std::string(2048, '\0')},
        {"JPEG inside", Header(1, 1, 24, 4) + std::string(16, '\0')},
        {"header size 20", std::string("\x14\0\0\0", 4) + std::string(64, '\0')},
    };
    for (const auto& b : bad) {
        // Declared anew for each case, so a message left by an earlier one cannot satisfy the
        // check below.
        std::string why;
        EXPECT_FALSE(ReadPackedDib(Bytes(b.bytes), b.bytes.size(), dib, &why)) << b.name;
        EXPECT_FALSE(why.empty()) << b.name;
    }
}

// An icon image: 2 x 2, 32 bits, colour rows then the AND mask.
std::string IconImageBytes(bool cursor) {
    std::string s;
    // A cursor image starts with its hotspot, x = 1 and y = 0, ahead of the bitmap header.
    if (cursor)
        Put16(s, 1), Put16(s, 0);
    // The header's height counts the colour rows and the mask rows together, so a 2 x 2 image
    // states 4.
    s += Header(2, 4, 32);
    Put32(s, 0x000000FF), Put32(s, 0x00000000); // bottom row: blue, black (masked)
    Put32(s, 0x00FF0000), Put32(s, 0x00FFFFFF); // top row: red, white
    // The first byte is 0x40, binary 01000000: the left pixel is opaque and the right one is
    // masked out.
    Put32(s, 0x00000040);                       // mask bottom row: 0 1
    Put32(s, 0x00000000);                       // mask top row: 0 0
    return s;
}

// Builds the group directory: a zero word, the type (1 icon, 2 cursor), the count, then 14 bytes
// per image. A cursor entry holds width and doubled height as words, while an icon entry holds
// them as single bytes. The id at the end names the separate image resource.
std::string Group(bool cursor, const std::vector<std::pair<int, WORD>>& sizes) {
    std::string s;
    Put16(s, 0), Put16(s, cursor ? 2 : 1), Put16(s, static_cast<WORD>(sizes.size()));
    for (const auto& [size, id] : sizes) {
        if (cursor) {
            Put16(s, static_cast<WORD>(size)), Put16(s, static_cast<WORD>(2 * size));
        } else {
            s.push_back(static_cast<char>(size)), s.push_back(static_cast<char>(size));
            s.push_back(0), s.push_back(0);
        }
        Put16(s, 1), Put16(s, 32);
        Put32(s, 100);
        Put16(s, id);
    }
    return s;
}

TEST(ResourceImage, IconGroupsAndImages) {
    std::vector<IconGroupEntry> entries;
    // A byte cannot hold 256, so an icon entry writes that size as 0; the third entry must
    // therefore read back as 256 wide.
    std::string g = Group(false, {{16, 1}, {32, 2}, {0, 3}});
    ASSERT_TRUE(ReadIconGroup(Bytes(g), g.size(), false, entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].width, 256);
    EXPECT_EQ(entries[PickIconEntry(entries, 32, 32)].id, 2);
    EXPECT_EQ(entries[PickIconEntry(entries, 24, 24)].id, 2); // the nearest larger
    // Nothing is as large as 300, so the largest entry, 256, is chosen.
    EXPECT_EQ(entries[PickIconEntry(entries, 300, 300)].id, 3);
    // An empty list gives -1, which a caller must check before using the result as an index.
    EXPECT_EQ(PickIconEntry({}, 32, 32), -1);
    EXPECT_FALSE(ReadIconGroup(Bytes(g), g.size(), true, entries)); // not a cursor group
    EXPECT_FALSE(ReadIconGroup(Bytes(g), g.size() - 1, false, entries));

    IconImage image;
    std::string why;
    std::string bytes = IconImageBytes(false);
    ASSERT_TRUE(ReadIconImage(Bytes(bytes), bytes.size(), false, image, &why)) << why;
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    // The top row comes first, although the bytes start with the bottom row. The masked pixel is
    // the last one in both lists, and the mask is unpacked to one byte per pixel.
    EXPECT_EQ(image.pixels, (std::vector<DWORD>{0xFF0000, 0xFFFFFF, 0x0000FF, 0x000000}));
    EXPECT_EQ(image.mask, (std::vector<BYTE>{0, 0, 0, 1}));
    std::string cursor = IconImageBytes(true);
    ASSERT_TRUE(ReadIconImage(Bytes(cursor), cursor.size(), true, image, &why)) << why;
    EXPECT_EQ(image.hotspot.x, 1);
    // An odd height is not an icon's two halves.
    std::string odd = Header(2, 3, 32) + std::string(64, '\0');
    EXPECT_FALSE(ReadIconImage(Bytes(odd), odd.size(), false, image));
    // Each of these lengths cuts into the 40-byte header itself.
    for (size_t n = 0; n < 40; ++n)
        EXPECT_FALSE(ReadIconImage(Bytes(bytes), n, false, image)) << n;

    // A PNG image keeps its pixels; without alpha every pixel is opaque.
    WindowPicture picture{2, 1, {0x112233, 0x445566}};
    std::vector<BYTE> png;
    ASSERT_TRUE(EncodePicturePng(picture, png));
    // The call is the same as for a DIB icon, so the reader has to recognise the PNG from its
    // bytes.
    ASSERT_TRUE(ReadIconImage(png.data(), png.size(), false, image, &why)) << why;
    EXPECT_EQ(image.pixels, (std::vector<DWORD>{0x112233, 0x445566}));
    EXPECT_EQ(image.mask, (std::vector<BYTE>{0, 0}));
}

using ResourceImageModule = zelp::test::MachineTest;

// The numeric types are the standard ones: 2 bitmap, 3 icon image, 14 icon group, 1 cursor image,
// 12 cursor group. LoadIconW and LoadCursorW are given a group's ID and follow its entry to the
// image: 100 leads to icon image 1, 200 to cursor image 2.
TEST_F(ResourceImageModule, LoadBitmapIconAndCursorFromAModule) {
    zelp::test::ResourceModuleBuilder b;
    b.Add(2, 300, 0, FourBit());
    b.Add(3, 1, 0, IconImageBytes(false));
    b.Add(14, 100, 0, Group(false, {{2, 1}}));
    b.Add(1, 2, 0, IconImageBytes(true));
    b.Add(12, 200, 0, Group(true, {{2, 2}}));
    b.Add(2, 301, 0, Header(2, 2, 3)); // malformed
    const char16_t* path = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLIMAGES.DLL";
    zelp::test::WriteHostFile(machine.Host(path), b.Bytes());
    HMODULE m = LoadLibraryW(path);
    ASSERT_NE(m, nullptr) << GetLastError();

    HBITMAP bitmap = LoadBitmapW(m, MAKEINTRESOURCEW(300));
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof bm, &bm), static_cast<INT>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 2);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bitmap);
    // Opposite corners are read: red at the top left and white at the bottom right show that the
    // bottom-up rows were turned the right way.
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(mem, 1, 1), RGB(255, 255, 255));
    // A bitmap must be out of the DC before it is deleted, as GDI does not delete a selected one.
    SelectObject(mem, old);
    DeleteObject(bitmap);
    // 301 exists but has a bit count of 3, and 302 is not in the module; both must give null.
    EXPECT_EQ(LoadBitmapW(m, MAKEINTRESOURCEW(301)), nullptr);
    EXPECT_EQ(LoadBitmapW(m, MAKEINTRESOURCEW(302)), nullptr);

    // The icon drawn over grey: its masked pixel shows the grey.
    HICON icon = LoadIconW(m, MAKEINTRESOURCEW(100));
    ASSERT_NE(icon, nullptr);
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    // Made from the screen DC, since a bitmap compatible with a fresh memory DC would be
    // monochrome and lose the colours.
    HBITMAP canvas = CreateCompatibleBitmap(screen, 2, 2);
    old = SelectObject(mem, canvas);
    RECT all{0, 0, 2, 2};
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    FillRect(mem, &all, grey);
    ASSERT_TRUE(DrawIcon(mem, 0, 0, icon));
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 0, 0));
    // The mask keeps the grey that is already there, and the black colour pixel adds nothing to
    // it.
    EXPECT_EQ(GetPixel(mem, 1, 1), RGB(128, 128, 128));
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_TRUE(info.fIcon);
    // GetIconInfo makes new bitmaps that belong to the caller, so they are deleted apart from the
    // icon.
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    EXPECT_TRUE(DestroyIcon(icon));

    HCURSOR cursor = LoadCursorW(m, MAKEINTRESOURCEW(200));
    ASSERT_NE(cursor, nullptr);
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    // This is the x of 1 written in front of the image by IconImageBytes.
    EXPECT_EQ(info.xHotspot, 1u);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    DestroyCursor(cursor);
    // The system's own are shared and never go away.
    HICON system = LoadIconW(nullptr, MAKEINTRESOURCEW(32515));
    ASSERT_NE(system, nullptr);
    // Loading it again must return the same handle, and the test does not destroy it.
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(32515)), system);
    EXPECT_NE(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)), nullptr);

    // Puts the DC's first bitmap back, so that the canvas is free to be deleted and then the DC
    // itself.
    SelectObject(mem, old);
    DeleteObject(canvas);
    DeleteObject(grey);
    DeleteDC(mem);
    DeleteDC(screen);
    FreeLibrary(m);
}

} // namespace

} // namespace resource_image_test
