// The generator's pictures as the paint code reads them: bitmaps without a
// file header, icon and cursor groups naming their images, bottom-up rows
// with the transparency mask.
#include "build_paths.h"
#include "tests/ui/ui_fixture.h"

#include <cstring>

using namespace zelp::ui_test;

namespace ui_pictures_test {

namespace {

struct Header {
    DWORD size;
    INT width;
    INT height;
    WORD planes;
    WORD bits;
    DWORD compression;
    DWORD imageSize;
    INT xPels;
    INT yPels;
    DWORD used;
    DWORD important;
};
static_assert(sizeof(Header) == 40);

std::string Bytes(HMODULE m, LPCWSTR type, WORD name) {
    HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(name), type);
    if (r == nullptr) {
        return {};
    }
    return std::string(static_cast<const char*>(LockResource(LoadResource(m, r))),
                       SizeofResource(m, r));
}

Header HeaderOf(const std::string& bytes, std::size_t at = 0) {
    Header h{};
    if (bytes.size() >= at + sizeof h) {
        std::memcpy(&h, bytes.data() + at, sizeof h);
    }
    return h;
}

} // namespace

TEST_F(UiTest, PicturesAreDeviceIndependentBitmaps) {
    HMODULE m = UseModuleBytes(zelp::test::ReadHostFile(ZELP_UI_TEST_PICTURES));
    ASSERT_NE(m, nullptr);

    // 3 x 2, three colours: 4 bits a pixel, rows bottom-up on 4 bytes.
    const std::string bitmap = Bytes(m, RT_BITMAP, 300);
    ASSERT_EQ(bitmap.size(), 40u + 3 * 4 + 2 * 4);
    const Header b = HeaderOf(bitmap);
    EXPECT_EQ(b.width, 3);
    EXPECT_EQ(b.height, 2);
    EXPECT_EQ(b.bits, 4);
    EXPECT_EQ(b.used, 3u);
    EXPECT_EQ(bitmap.substr(40, 12), std::string("\0\0\0\0\xFF\xFF\xFF\0\xFF\0\0\0", 12)); // BGR0
    EXPECT_EQ(bitmap.substr(52), std::string("\x21\0\0\0\x01\x20\0\0", 8)); // "210", then "012"

    // The icon group lists one image by its id; the image has the colour
    // rows, then the mask with the transparent pixels set.
    const std::string group = Bytes(m, RT_GROUP_ICON, 400);
    ASSERT_EQ(group.size(), 6u + 14);
    WORD count = 0;
    WORD imageId = 0;
    std::memcpy(&count, group.data() + 4, 2);
    std::memcpy(&imageId, group.data() + 18, 2);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(static_cast<BYTE>(group[6]), 2); // width
    const std::string icon = Bytes(m, RT_ICON, imageId);
    DWORD inGroup = 0;
    std::memcpy(&inGroup, group.data() + 14, 4);
    EXPECT_EQ(inGroup, icon.size());
    const Header i = HeaderOf(icon);
    EXPECT_EQ(i.height, 4); // colour rows and mask
    // Black joins the palette for the pixels under the mask (red and green
    // alone would leave red there, which the XOR step paints over the
    // background): three colours, 4 bits a pixel.
    EXPECT_EQ(i.bits, 4);
    EXPECT_EQ(i.used, 3u);
    EXPECT_EQ(icon.substr(48, 4), std::string("\0\0\0\0", 4));
    EXPECT_EQ(icon.substr(52), std::string("\x21\0\0\0\x02\0\0\0\x80\0\0\0\x40\0\0\0", 16));

    // A cursor image starts with its hot spot.
    const std::string cursorGroup = Bytes(m, RT_GROUP_CURSOR, 500);
    ASSERT_EQ(cursorGroup.size(), 6u + 14);
    std::memcpy(&imageId, cursorGroup.data() + 18, 2);
    const std::string cursor = Bytes(m, RT_CURSOR, imageId);
    ASSERT_GE(cursor.size(), 4u + 40);
    EXPECT_EQ(cursor.substr(0, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(HeaderOf(cursor, 4).height, 2);
}

} // namespace ui_pictures_test
