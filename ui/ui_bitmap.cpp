// Bitmaps and icons of the interface's resource modules, the user's bitmap
// files, colour adjustment by the colour balance, the process palette and
// the common controls' version.
#include "ui/ui_bitmap.h"

#include "platform/kernel/file.h"
#include "platform/kernel/module.h"
#include "platform/resources/module_resource.h"
#include "platform/user/window.h"
#include "uicommon/ui_strings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

enum class BitmapModule { Language, Common };

struct BitmapRange {
    DWORD first;
    DWORD last;
    BitmapModule module;
};

// Searched in this order; the first range of the id whose module is loaded
// decides.
constexpr BitmapRange kBitmapRanges[] = {
    {8213, 10000, BitmapModule::Common},  {6001, 6228, BitmapModule::Language},
    {6239, 6400, BitmapModule::Language}, {7955, 7972, BitmapModule::Language},
    {7983, 7999, BitmapModule::Language}, {8101, 8169, BitmapModule::Language},
    {8184, 8212, BitmapModule::Language}, {6229, 6238, BitmapModule::Common},
    {6401, 7954, BitmapModule::Common},   {7973, 7982, BitmapModule::Common},
    {8000, 8100, BitmapModule::Common},   {8170, 8183, BitmapModule::Common},
};

constexpr DWORD kBitmapFileHeaderOffset = 14;
constexpr DWORD kInfoHeaderSize = 40;
constexpr DWORD kReadPiece = 16384;

struct DllVersionInfo {
    DWORD cbSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformID;
};
static_assert(sizeof(DllVersionInfo) == 20);

// The process palette and whether the display is palette-based (-1 until
// decided).
int gPaletteDisplay = -1;
LOGPALETTE* gProcessPalette = nullptr;
constexpr std::size_t kProcessPaletteBytes = sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY);
static_assert(kProcessPaletteBytes == 1032);

DWORD Read32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 |
           static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[3]) << 24;
}

bool ReadAt(HANDLE file, DWORD offset, BYTE* out, DWORD want, DWORD* got) {
    *got = 0;
    if (SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) ==
        INVALID_SET_FILE_POINTER) {
        return false;
    }
    while (*got < want) {
        DWORD n = 0;
        if (!ReadFile(file, out + *got, std::min(want - *got, kReadPiece), &n, nullptr)) {
            return false;
        }
        if (n == 0) {
            break;
        }
        *got += n;
    }
    return true;
}

int Clamp255(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

} // namespace

HMODULE UiBitmapModule(SettingContext* ctx, DWORD id) {
    if (ctx == nullptr) {
        return nullptr;
    }
    for (const BitmapRange& r : kBitmapRanges) {
        if (id < r.first || id > r.last) {
            continue;
        }
        HMODULE m = r.module == BitmapModule::Language ? UiGetLanguageResources(ctx)
                                                       : UiGetCommonResources(ctx);
        if (m != nullptr) {
            return m;
        }
    }
    return nullptr;
}

HBITMAP UiLoadBitmap(SettingContext* ctx, DWORD id) {
    HMODULE m = UiBitmapModule(ctx, id);
    return m != nullptr ? LoadBitmapW(m, MAKEINTRESOURCEW(id)) : nullptr;
}

const BYTE* UiLoadBitmapResource(SettingContext* ctx, DWORD id, DWORD* size) {
    if (size != nullptr) {
        *size = 0;
    }
    HMODULE m = UiBitmapModule(ctx, id);
    if (m == nullptr) {
        return nullptr;
    }
    HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(id), RT_BITMAP);
    if (r == nullptr) {
        return nullptr;
    }
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(m, r)));
    if (bytes != nullptr && size != nullptr) {
        *size = SizeofResource(m, r);
    }
    return bytes;
}

HBITMAP UiLoadCommonBitmapByName(SettingContext* ctx, LPCWSTR name) {
    HMODULE m = UiGetCommonResources(ctx);
    return m != nullptr && name != nullptr ? LoadBitmapW(m, name) : nullptr;
}

void UiDrawResourceIcon(SettingContext* ctx, HDC dc, INT x, INT y, DWORD id) {
    if (dc == nullptr) {
        return;
    }
    HMODULE m = UiGetLanguageResources(ctx);
    if (m == nullptr) {
        return;
    }
    HICON icon = LoadIconW(m, MAKEINTRESOURCEW(id));
    if (icon != nullptr) {
        DrawIcon(dc, x, y, icon);
        DestroyIcon(icon);
    }
}

void UiDrawControlIcon(SettingContext* ctx, HWND window, DWORD id) {
    if (window == nullptr) {
        return;
    }
    HDC dc = GetDC(window);
    UiDrawResourceIcon(ctx, dc, 0, 0, id);
    ReleaseDC(window, dc);
}

bool UiCheckBitmapFileHeader(const BYTE* data, std::size_t size, UiBitmapFileLayout* layout,
                             const char** why) {
    auto refuse = [why](const char* reason) {
        if (why != nullptr) {
            *why = reason;
        }
        return false;
    };
    if (data == nullptr || size < kBitmapFileHeaderOffset + 4) {
        return refuse("the file is too short for a bitmap file");
    }
    const BYTE* h = data + kBitmapFileHeaderOffset;
    if (Read32(h) != kInfoHeaderSize) {
        return refuse("the bitmap header is not the 40-byte BITMAPINFOHEADER");
    }
    if (size < kBitmapFileHeaderOffset + kInfoHeaderSize) {
        return refuse("the file ends inside its bitmap header");
    }
    BITMAPINFOHEADER info;
    std::memcpy(&info, h, sizeof info);
    const std::int64_t width = info.biWidth;
    const std::int64_t rows = info.biHeight < 0 ? -std::int64_t{info.biHeight} : info.biHeight;
    if (width <= 0 || width > kBitmapFileMaxSide) {
        return refuse("the width is not between 1 and 16384");
    }
    if (rows == 0 || rows > kBitmapFileMaxSide) {
        return refuse("the height is not between 1 and 16384 rows");
    }
    const WORD bits = info.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return refuse("the bit count is not 1, 4, 8, 16, 24 or 32");
    }
    if (info.biCompression != BI_RGB) {
        return refuse("the rows are compressed");
    }
    const DWORD headerBytes = kInfoHeaderSize + (bits <= 8 ? 4u << bits : 0u);
    if (size < kBitmapFileHeaderOffset + headerBytes) {
        return refuse("the file ends inside its colour table");
    }
    const std::uint64_t rowBytes = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
    const std::uint64_t imageBytes = rowBytes * static_cast<std::uint64_t>(rows);
    if (imageBytes > kBitmapFileMaxBytes) {
        return refuse("the picture is larger than 64 MiB");
    }
    if (layout != nullptr) {
        layout->width = info.biWidth;
        layout->height = info.biHeight;
        layout->bitCount = bits;
        layout->headerBytes = headerBytes;
        layout->rowBytes = static_cast<std::uint32_t>(rowBytes);
        layout->imageBytes = imageBytes;
    }
    return true;
}

HBITMAP UiLoadBitmapFile(LPCWSTR path, LONG* width, LONG* height, const char** why) {
    if (width != nullptr) {
        *width = 0;
    }
    if (height != nullptr) {
        *height = 0;
    }
    HANDLE file = nullptr;
    if (UiOpenBitmapFile(path, &file) == 0) {
        if (why != nullptr) {
            *why = "the file cannot be opened or its header is not the 40-byte BITMAPINFOHEADER";
        }
        return nullptr;
    }
    // File header, info header and the largest colour table.
    constexpr DWORD kHeadBytes = kBitmapFileHeaderOffset + kInfoHeaderSize + 4 * 256;
    auto head = std::make_unique<BYTE[]>(kHeadBytes);
    DWORD got = 0;
    UiBitmapFileLayout layout;
    HBITMAP result = nullptr;
    if (!ReadAt(file, 0, head.get(), kHeadBytes, &got)) {
        if (why != nullptr) {
            *why = "the file cannot be read";
        }
    } else if (UiCheckBitmapFileHeader(head.get(), got, &layout, why)) {
        // Rows from right after the colour table; what the file lacks stays zero.
        auto bits = std::make_unique<BYTE[]>(static_cast<std::size_t>(layout.imageBytes));
        std::memset(bits.get(), 0, static_cast<std::size_t>(layout.imageBytes));
        DWORD read = 0;
        ReadAt(file, kBitmapFileHeaderOffset + layout.headerBytes, bits.get(),
               static_cast<DWORD>(layout.imageBytes), &read);
        auto info = std::make_unique<BYTE[]>(layout.headerBytes);
        std::memcpy(info.get(), head.get() + kBitmapFileHeaderOffset, layout.headerBytes);
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.get());
        header->biSizeImage = static_cast<DWORD>(layout.imageBytes);
        header->biClrUsed = 0;
        HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
        if (screen != nullptr) {
            result =
                CreateDIBitmap(screen, header, CBM_INIT, bits.get(),
                               reinterpret_cast<const BITMAPINFO*>(info.get()), DIB_RGB_COLORS);
            DeleteDC(screen);
        }
        if (result != nullptr) {
            if (width != nullptr) {
                *width = layout.width;
            }
            if (height != nullptr) {
                *height = layout.height < 0 ? -layout.height : layout.height;
            }
        } else if (why != nullptr) {
            *why = "the bitmap cannot be made";
        }
    }
    CloseHandle(file);
    return result;
}

COLORREF UiAdjustColorBy(const INT p[6], COLORREF colour, BOOL grey) {
    if (p[0] == 50 && p[1] == 50 && p[2] == 50 && p[3] == 50 && p[4] == 50 && p[5] == 50) {
        return colour;
    }
    int r = GetRValue(colour);
    int g = GetGValue(colour);
    int b = GetBValue(colour);
    int l = (30 * r + 59 * g + 11 * b) / 100;
    if (p[0] != 50 || p[2] != 50) {
        int dr = r - l;
        int db = b - l;
        const int k = (3 * (p[0] - 50)) / 2;
        l = l > 128 ? ((128 - k) * l + 255 * k) / 128 : ((k + 128) * l) / 128;
        const int s = (3 * (p[2] - 50)) / 2;
        auto saturate = [s](int d) {
            return d > 128 ? ((128 - s) * d + 255 * s) / 128 : ((s + 128) * d) / 128;
        };
        dr = saturate(dr);
        db = saturate(db);
        r = std::max(0, l + dr);
        b = std::max(0, l + db);
        g = std::max(0, l - (30 * dr) / 59 - (11 * db) / 59);
    }
    if (grey) {
        r = g = b = l;
    } else {
        r += p[3] - 50;
        g += p[4] - 50;
        b += p[5] - 50;
    }
    if (p[1] != 50) {
        const int q = p[1] + 50;
        const int m = 2 * q + 56;
        r = (m * r) / 256 + 100 - q;
        g = (m * g) / 256 + 100 - q;
        b = (m * b) / 256 + 100 - q;
    }
    return RGB(Clamp255(r), Clamp255(g), Clamp255(b));
}

COLORREF UiAdjustPaletteColor(SettingContext* ctx, COLORREF colour, BOOL grey) {
    WorkArea* w = UiPictureWork(ctx);
    if (w == nullptr) {
        return colour;
    }
    return UiAdjustColorBy(w->colourBalance, colour, grey);
}

BOOL UiIsPaletteDisplay() {
    if (gPaletteDisplay < 0) {
        HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
        constexpr COLORREF kProbe = 0x00FF3333;
        gPaletteDisplay = screen != nullptr && GetNearestColor(screen, kProbe) != kProbe ? 1 : 0;
        if (screen != nullptr) {
            DeleteDC(screen);
        }
    }
    return gPaletteDisplay;
}

HPALETTE UiSetPaletteEntry(HDC dc, INT index, COLORREF colour) {
    const BOOL palette = UiIsPaletteDisplay();
    if (dc == nullptr) {
        return reinterpret_cast<HPALETTE>(static_cast<std::uintptr_t>(palette));
    }
    if (!palette) {
        return nullptr;
    }
    if (gProcessPalette == nullptr) {
        auto* block = static_cast<LOGPALETTE*>(std::calloc(1, kProcessPaletteBytes));
        if (block == nullptr) {
            return nullptr;
        }
        block->palVersion = 0x300;
        block->palNumEntries = 256;
        gProcessPalette = block;
    }
    if (index >= 0) {
        if (index < 256) {
            gProcessPalette->palPalEntry[index] = {GetRValue(colour), GetGValue(colour),
                                                   GetBValue(colour), 0};
        }
        return nullptr;
    }
    HPALETTE created = CreatePalette(gProcessPalette);
    if (created == nullptr) {
        return nullptr;
    }
    HPALETTE old = SelectPalette(dc, created, FALSE);
    RealizePalette(dc);
    return old;
}

DWORD UiGetCommonControlsVersion() {
    HMODULE m = LoadLibraryW(u"comctl32.dll");
    if (m == nullptr) {
        return 0;
    }
    DWORD version = 0;
    using GetVersionFn = HRESULT (*)(DllVersionInfo*);
    if (auto fn = zelp::platform::ProcAs<GetVersionFn>(GetProcAddress(m, "DllGetVersion"))) {
        DllVersionInfo info{};
        info.cbSize = sizeof info;
        if (fn(&info) >= 0) {
            version = info.dwMajorVersion * 100 + info.dwMinorVersion;
        }
    }
    FreeLibrary(m);
    return version;
}

WorkArea* UiPictureWork(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return nullptr;
    }
    WorkArea* w = ctx->work;
    if (w->pictureStateSet == 0) {
        w->pictureStateSet = 1;
        w->imageBackColour = GetSysColor(COLOR_BTNFACE);
        std::fill(std::begin(w->colourBalance), std::end(w->colourBalance), 50);
    }
    return w;
}
