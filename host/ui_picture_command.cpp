// ui picture, ui bmp: the picture the interface composes for a control from
// the pictures of its options under the printer's current settings, and a
// bitmap file checked as the driver reads it.
#include "host/host.h"
#include "host/ui_sheet.h"

#include "description/desc_records.h"
#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/gdi_user.h"
#include "platform/machine.h"
#include "platform/window_picture.h"
#include "settings/item_access.h"
#include "settings/option_lists.h"
#include "settings/setting_context.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_control_binding.h"
#include "ui/ui_draw.h"
#include "ui/ui_picture.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

// Pictures of controls without a measured size.
constexpr LONG kDefaultWidth = 160;
constexpr LONG kDefaultHeight = 120;

bool ParseId(const std::string& text, unsigned long* id) {
    char* end = nullptr;
    *id = std::strtoul(text.c_str(), &end, 10);
    return end != text.c_str() && *end == 0 && *id > 0 && *id <= 0xFFFF;
}

// The option layers of the control, composed as its picture control shows
// them: a single choice shows its current option, other nodes every option
// the rules leave in, each later layer transparent over the earlier ones.
// The bitmaps drawn are listed in `drawn`.
void ComposeOptionLayers(SettingContext* ctx, PageRecord* page, ControlRecord* control, HDC dc,
                         const RECT& rect, std::vector<DWORD>& drawn) {
    const ItemNode* node = control->ruleNode;
    if (node == nullptr || StgNextOption(node, nullptr) == nullptr)
        return;
    const bool single =
        (DscGetNodeTypeWord(node) & 0xFF) == kDscTypePickOne && control->buddyId == 0;
    const LONG_PTR current =
        single && control->item != nullptr ? StgReadOption(ctx, control->item) : 0;
    WorkArea* work = UiPictureWork(ctx);
    work->keptDrawHandle = dc;
    UiBeginPictureComposition(ctx);
    DWORD flags = 0;
    for (const void* option = StgNextOption(node, nullptr); option != nullptr;
         option = StgNextOption(node, option)) {
        const OptionRuleRecord* rules = nullptr;
        const DWORD value = StgGetOptionValue(node, option, &rules);
        if (value == 0)
            break;
        if (single && static_cast<LONG_PTR>(value) != current)
            continue;
        if (rules != nullptr && DscIsOptionExcluded(node, static_cast<WORD>(value), ctx) != 0)
            continue;
        UiDrawPreviewPart(ctx, page, control, nullptr, &rect, value, flags, TRUE);
        if (UiLoadBitmapResource(ctx, value) != nullptr)
            drawn.push_back(value);
        if (single)
            break;
        flags = kLayerTransparent;
    }
    UiEndPictureComposition(ctx, nullptr, &rect);
    work->keptDrawHandle = nullptr;
}

bool WritePng(HDC dc, LONG width, LONG height, const std::string& path, std::string& why) {
    platform::WindowPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (LONG y = 0; y < height; ++y) {
        for (LONG x = 0; x < width; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            picture.pixels.push_back(static_cast<DWORD>(GetRValue(c)) << 16 |
                                     static_cast<DWORD>(GetGValue(c)) << 8 | GetBValue(c));
        }
    }
    return WritePicturePng(picture, path, why);
}

int UiPictureRun(const HostArgs& args) {
    unsigned long controlId = 0;
    if (!ParseId(args.operands[2], &controlId))
        return UsageError(*args.verb, "CONTROL must be a control id from 1 to 65535");
    return WithPrinterSettings(args.operands[0], [&](SettingContext* ctx, HANDLE) -> int {
        std::span<PageRecord> pages(ctx->pages.first, ctx->pages.count);
        PageRecord* page = nullptr;
        unsigned long pageId = 0;
        if (ParseId(args.operands[1], &pageId))
            page = StgFindPage(pages, static_cast<std::uint32_t>(pageId));
        if (page == nullptr)
            page = StgFindPageByName(pages, args.operands[1].c_str());
        if (page == nullptr)
            return UsageError(*args.verb,
                              "no page '" + args.operands[1] + "' (an id or a ZPD_ name)");
        UiBindControls(ctx, page);
        ControlRecord* control = nullptr;
        for (SHORT c = 0; c < page->controlCount && control == nullptr; ++c) {
            if (page->controls[c].controlId == controlId)
                control = &page->controls[c];
        }
        if (control == nullptr)
            return Fail("page " + std::to_string(page->pageId) + " has no control " +
                        std::to_string(controlId));
        LONG width = kDefaultWidth;
        LONG height = kDefaultHeight;
        if (const ControlImageSize* size = UiFindMeasureEntry(controlId);
            size != nullptr && size->width > 0 && size->height > 0) {
            width = size->width;
            height = size->height;
        }
        HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
        HGDIOBJ old = SelectObject(dc, bitmap);
        const RECT rect{0, 0, width, height};
        UiFillSolidRect(dc, &rect, UiPictureWork(ctx)->imageBackColour);
        std::vector<DWORD> drawn;
        ComposeOptionLayers(ctx, page, control, dc, rect, drawn);
        std::string why;
        const bool written = WritePng(dc, width, height, args.Value("--png"), why);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        DeleteDC(screen);
        if (!written)
            return Fail(why);
        std::printf("control %lu of page %u: %ld x %ld,", controlId, page->pageId,
                    static_cast<long>(width), static_cast<long>(height));
        if (drawn.empty())
            std::printf(" no option pictures\n");
        for (size_t i = 0; i < drawn.size(); ++i)
            std::printf(" %s%u", i == 0 ? "bitmaps " : "", drawn[i]);
        if (!drawn.empty())
            std::printf("\n");
        return kExitOk;
    });
}

int UiBmpRun(const HostArgs& args) {
    int rc = kExitOk;
    if (!NeedMachineRoot(&rc))
        return rc;
    std::u16string path;
    if (!MachineFilePath(args.operands[0], &path))
        return UsageError(*args.verb,
                          "FILE must be a path of the machine (C:\\...) or inside its root");
    // The header as the driver checks it, then the whole read.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == nullptr || file == INVALID_HANDLE_VALUE) {
        std::printf("%s: refused: it cannot be opened: %s\n", args.operands[0].c_str(),
                    ErrorText(GetLastError()).c_str());
        return kExitFailure;
    }
    CloseHandle(file);
    if (UiOpenBitmapFile(path.c_str(), &file) == 0) {
        std::printf("%s: refused: its header is not the 40-byte BITMAPINFOHEADER\n",
                    args.operands[0].c_str());
        return kExitFailure;
    }
    CloseHandle(file);
    LONG width = 0;
    LONG height = 0;
    const char* why = nullptr;
    HBITMAP bitmap = UiLoadBitmapFile(path.c_str(), &width, &height, &why);
    if (bitmap == nullptr) {
        std::printf("%s: refused: %s\n", args.operands[0].c_str(),
                    why != nullptr ? why : "unreadable");
        return kExitFailure;
    }
    DeleteObject(bitmap);
    std::printf("%s: accepted: %ld x %ld pixels\n", args.operands[0].c_str(),
                static_cast<long>(width), static_cast<long>(height));
    return kExitOk;
}

const HostOption kPictureOptions[] = {
    {"--png", "FILE", "write the composed picture as a PNG file", true},
};

} // namespace

const HostVerb kUiPictureVerb{
    "ui picture",
    "NAME PAGE CONTROL",
    3,
    3,
    kPictureOptions,
    "compose the picture of a control of a printer's interface as a PNG file",
    "Composes the picture that control CONTROL (an id) of page PAGE (an id or a\n"
    "ZPD_ name) of printer NAME shows under the printer's current settings: the\n"
    "pictures of the options of its description node placed by the placement\n"
    "table and composed off-screen (a single choice shows its current option,\n"
    "other nodes every option the rules leave in), at the control's measured\n"
    "size (160 x 120 without one), and writes it to FILE. Prints the bitmaps\n"
    "drawn.",
    UiPictureRun,
};

const HostVerb kUiBmpVerb{
    "ui bmp",
    "FILE",
    1,
    1,
    {},
    "check a bitmap file as the printer interface reads it",
    "Reads bitmap file FILE (a path of the machine, or a host path inside its\n"
    "root) as the printer interface reads a user's picture and says whether it\n"
    "is accepted, with its size, or why it is refused: the header must be the\n"
    "40-byte BITMAPINFOHEADER at offset 14, the width 1 to 16384, the height 1\n"
    "to 16384 rows (either direction), 1, 4, 8, 16, 24 or 32 bits a pixel,\n"
    "uncompressed, the colour table whole and the rows at most 64 MiB. Exit\n"
    "status 1 for a refused file.",
    UiBmpRun,
};

} // namespace zelp::host
