// ui picture, ui bmp: the picture the interface composes for a control from
// the pictures of its options under the printer's current settings, and a
// bitmap file checked as the driver reads it.
#include "host/host.h"
#include "host/ui_sheet.h"

#include "config/cfg_window_workaround.h"
#include "description/desc_records.h"
#include "description/node_queries.h"
#include "description/option_lists.h"
#include "description/rule_evaluator.h"
#include "modules/fm_table.h"
#include "modules/preset.h"
#include "platform/gdi/gdi_user.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/user/window.h"
#include "platform/user/window_picture.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_record.h"
#include "settings/setting_context.h"
#include "settings/settings_history.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_draw.h"
#include "ui/ui_picture.h"
#include "ui/ui_preview.h"
#include "ui/ui_tray_labels.h"
#include "uicommon/ui_control_binding.h"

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

// Sets the items of --set ITEM=VALUE (an item id, name or symbol; a text
// item takes the text, any other a value as every command takes one) in the
// context's working settings.
bool ApplySettings(SettingContext* ctx, const std::vector<std::string>& sets, std::string& why) {
    for (const std::string& set : sets) {
        const size_t eq = set.find('=');
        if (eq == std::string::npos || eq == 0) {
            why = "--set '" + set + "': ITEM=VALUE with an item id, name or symbol";
            return false;
        }
        const std::string name = set.substr(0, eq);
        ItemRecord* record = FindSettingItem(ctx, name);
        if (record == nullptr) {
            why = "--set '" + set + "': " + NoSettingItemText(ctx, name);
            return false;
        }
        const std::string value = set.substr(eq + 1);
        const DWORD type = StgDescriptorType(StgItemDescriptor(record));
        if (StgIsAnsiType(type) || StgIsWideType(type)) {
            const std::u16string text = W(value);
            StgSetItemText(ctx, record, text.c_str());
            continue;
        }
        LONG_PTR number = 0;
        std::string wrong;
        if (!ParseItemValue(ctx, record, name, value, &number, &wrong)) {
            why = "--set '" + set + "': " + wrong;
            return false;
        }
        StgWriteRaw(ctx, record, number);
    }
    return true;
}

// The page picture ID composed as the control's one option layer, with the
// previews painted onto its paper as the watermark module answers.
void ComposePagePicture(SettingContext* ctx, PageRecord* page, ControlRecord* control, HDC dc,
                        const RECT& rect, DWORD pictureId) {
    WorkArea* work = UiPictureWork(ctx);
    work->keptDrawHandle = dc;
    UiBeginPictureComposition(ctx);
    UiDrawPreviewPart(ctx, page, control, nullptr, &rect, pictureId, 0, TRUE);
    RECT origin{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    const bool portrait = UiPagePictureOrientation(pictureId) == 1;
    PagePictureEvent event{control,
                           portrait ? kPortraitPaperWidth : kLandscapePaperWidth,
                           portrait ? kPortraitPaperHeight : kLandscapePaperHeight,
                           dc,
                           &origin,
                           0};
    FmRaiseModuleEvent(ctx, kEventPagePicture, &event);
    UiEndPictureComposition(ctx, nullptr, &rect);
    work->keptDrawHandle = nullptr;
}

// A tray label painted as its page shows it, into `dc` through a window of
// the picture's size.
bool PaintTrayLabel(SettingContext* ctx, PageRecord* page, ControlRecord* control, HDC dc,
                    LONG width, LONG height) {
    if (UiTrayLabelTray(DialogItemOf(*control)) < 0)
        return false;
    HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, width, height, nullptr,
                                  nullptr, nullptr, nullptr);
    const HWND kept = control->hwnd;
    control->hwnd = window;
    WorkArea* work = UiPictureWork(ctx);
    work->keptDrawHandle = dc;
    UiPaintTrayStatusByControl(ctx, page, control, WM_PAINT);
    work->keptDrawHandle = nullptr;
    control->hwnd = kept;
    DestroyWindow(window);
    return true;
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
            page = StgFindPage(pages, UiPageFromNumber(pageId));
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
        if (const ControlImageSize* size = UiFindMeasureEntry(ControlOf(*control));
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
        unsigned long pictureId = 0;
        if (args.Has("--page-picture") &&
            (!ParseId(args.Value("--page-picture"), &pictureId) ||
             UiPagePictureOrientation(static_cast<DWORD>(pictureId)) == 0)) {
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
            DeleteDC(screen);
            return UsageError(*args.verb, "--page-picture takes the id of a page picture "
                                          "(6001-6046, 7414, 7415)");
        }
        std::string why;
        if (!ApplySettings(ctx, args.Values("--set"), why)) {
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
            DeleteDC(screen);
            return UsageError(*args.verb, why);
        }
        std::vector<DWORD> drawn(64);
        drawn.resize(static_cast<size_t>(
            UiListOptionPreviewLayers(ctx, control, drawn.data(), static_cast<INT>(drawn.size()))));
        // Only the layers whose bitmap the modules hold are drawn.
        std::erase_if(drawn, [&](DWORD id) { return UiLoadBitmapResource(ctx, id) == nullptr; });
        const bool label = pictureId == 0 && PaintTrayLabel(ctx, page, control, dc, width, height);
        if (pictureId != 0) {
            drawn.assign(1, static_cast<DWORD>(pictureId));
            ComposePagePicture(ctx, page, control, dc, rect, static_cast<DWORD>(pictureId));
        } else if (!label) {
            UiPaintOptionPreview(ctx, page, control, dc, &rect);
        }
        const bool written = WritePng(dc, width, height, args.Value("--png"), why);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        DeleteDC(screen);
        if (!written)
            return Fail(why);
        std::printf("control %lu of page %u: %ld x %ld,", controlId, page->pageId,
                    static_cast<long>(width), static_cast<long>(height));
        if (label)
            std::printf(" tray label of tray %d\n", UiTrayLabelTray(DialogItemOf(*control)));
        else if (drawn.empty())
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
    {"--page-picture", "ID", "compose page picture ID as the control's option layer"},
    {"--set", "ITEM=VALUE",
     "set an item (id, name or ZPD_ symbol) before composing: a text, a number or an option's word",
     false, true},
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
    "drawn. A page picture shows the watermark and the copy-protection pattern\n"
    "as set; a tray label (a label control beside a tray choice) shows the\n"
    "tray's name, paper size, feed icon and paper type. --set ITEM=VALUE\n"
    "(repeatable) changes an item (an id, a name or a ZPD_ symbol) for this\n"
    "picture only: a text item takes the text, any other a number or an\n"
    "option's word or text as 'zelphost options' lists them (e.g. --set 60=1\n"
    "--set 117=1 --set 929=DRAFT for a text watermark). --page-picture ID composes\n"
    "the page picture ID (a sheet of paper: 6001 portrait, 6002 landscape...)\n"
    "as the control's option layer, as a picture control whose description\n"
    "node offers it shows it.",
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
