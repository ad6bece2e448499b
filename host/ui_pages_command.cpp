// ui pages, ui controls: the pages a printer's property sheets offer and the
// controls of one page, bound to their items and description nodes.
#include "host/host.h"
#include "host/ui_sheet.h"

#include "platform/resources/module_resource.h"
#include "platform/spooler/spooler.h"
#include "platform/user/window.h"
#include "settings/context_open.h"
#include "settings/item_access.h"
#include "settings/item_record.h"
#include "settings/option_lists.h"
#include "settings/setting_context.h"
#include "settings/ui_control_state.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_page_refresh.h"
#include "uicommon/ui_control_binding.h"
#include "uicommon/ui_strings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zelp::host {
namespace {

// The page opened from its template without a display, its controls
// holding their windows while it is open; closed again at the end.
class HeadlessPage {
  public:
    HeadlessPage(SettingContext* ctx, PageRecord* page) : ctx_(ctx), page_(page) {
        HMODULE module = UiGetLanguageResources(ctx);
        if (module == nullptr)
            return;
        parent_ = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr,
                                  nullptr, nullptr);
        page->hwnd =
            CreateDialogParamW(module, MAKEINTRESOURCEW(page->pageId), parent_, QuietProc, 0);
        for (SHORT c = 0; page->hwnd != nullptr && c < page->controlCount; ++c) {
            page->controls[c].hwnd = GetDlgItem(page->hwnd, page->controls[c].controlId);
            page->controls[c].oldWndProc = nullptr;
        }
    }
    ~HeadlessPage() {
        for (SHORT c = 0; c < page_->controlCount; ++c) {
            page_->controls[c].hwnd = nullptr;
        }
        if (page_->hwnd != nullptr)
            DestroyWindow(page_->hwnd);
        page_->hwnd = nullptr;
        if (parent_ != nullptr)
            DestroyWindow(parent_);
    }
    HeadlessPage(const HeadlessPage&) = delete;
    HeadlessPage& operator=(const HeadlessPage&) = delete;

    bool open() const { return page_->hwnd != nullptr; }
    // The page shown, for a picture: a sheet's page in its frame window, a
    // dialog (a window of its own, which the frame only owns) by itself.
    HWND Shown() const {
        ShowWindow(page_->hwnd, SW_SHOWNORMAL);
        if ((GetWindowLongPtrW(page_->hwnd, GWL_STYLE) & WS_CHILD) == 0)
            return page_->hwnd;
        ShowWindow(parent_, SW_SHOWNORMAL);
        return parent_;
    }
    void Fill() {
        for (SHORT c = 0; open() && c < page_->controlCount; ++c)
            UiFillControl(ctx_, page_, &page_->controls[c]);
    }

  private:
    static INT_PTR QuietProc(HWND, UINT message, WPARAM, LPARAM) {
        return message == WM_INITDIALOG ? TRUE : FALSE;
    }

    SettingContext* ctx_;
    PageRecord* page_;
    HWND parent_ = nullptr;
};

const char* SymbolName(SettingContext* ctx, WORD number) {
    for (WORD i = 0; i < ctx->symbols.count; ++i) {
        if (ctx->symbols.first[i].number == number)
            return ctx->symbols.first[i].name;
    }
    return "-";
}

int UiPagesRun(const HostArgs& args) {
    return WithPrinterSettings(args.operands[0], [&](SettingContext* ctx, HANDLE) -> int {
        const WORD sheet = args.Has("--device") ? kPageDevice : kPageDocument;
        for (WORD i = 0; i < ctx->pages.count; ++i) {
            const PageRecord& page = ctx->pages.first[i];
            if ((page.flags & sheet) == 0 || StgIsItemConstrained(ctx, page.symbol) != 0)
                continue;
            std::printf("%u\t%s\t0x%04X\t%d controls\n", page.pageId, page.name, page.flags,
                        page.controlCount);
        }
        return kExitOk;
    });
}

int UiControlsRun(const HostArgs& args) {
    return WithPrinterSettings(args.operands[0], [&](SettingContext* ctx, HANDLE) -> int {
        PageRecord* page = FindPageOperand(ctx, args.operands[1]);
        if (page == nullptr)
            return UsageError(*args.verb,
                              "no page '" + args.operands[1] + "' (an id or a ZPD_ name)");
        HeadlessPage window(ctx, page);
        UiBindControls(ctx, page);
        window.Fill();
        std::printf("page %u %s%s\n", page->pageId, page->name,
                    window.open() ? "" : " (no template in the language module: bound only)");
        std::printf("id\tsymbol\tkind\titem\tnode\tvalue\thidden\tdisabled\n");
        for (SHORT c = 0; c < page->controlCount; ++c) {
            ControlRecord& control = page->controls[c];
            bool hidden = StgComputeControlHide(ctx, control.ruleNode, control.controlId) != 0 ||
                          UiIsControlKeptFromSight(ctx, page, &control);
            const bool greyed =
                control.ruleNode != nullptr && StgComputeControlGrey(ctx, page, &control) != 0;
            // The picture shows the states the table tells: what the rules
            // hide or grey, and what the template keeps out of sight.
            if (control.hwnd != nullptr) {
                if (hidden)
                    ShowWindow(control.hwnd, SW_HIDE);
                hidden = (GetWindowLongPtrW(control.hwnd, GWL_STYLE) & WS_VISIBLE) == 0;
                EnableWindow(control.hwnd, greyed ? FALSE : TRUE);
            }
            std::string item = "-";
            std::string value = "-";
            if (control.item != nullptr) {
                item = std::to_string(control.item->id);
                const DWORD type = StgDescriptorType(StgItemDescriptor(control.item));
                if (StgIsAnsiType(type) || StgIsWideType(type)) {
                    // The text takes at most one character per byte of the value.
                    std::u16string text(StgDescriptorSize(StgItemDescriptor(control.item)) + 1,
                                        u'\0');
                    StgGetItemText(ctx, control.item, text.data());
                    value = IsSecretItem(static_cast<DWORD>(control.item->id))
                                ? ShownSecret(text[0] == 0)
                                : "\"" + U(text.c_str()) + "\"";
                } else {
                    value =
                        std::to_string(static_cast<long long>(StgGetControlOption(ctx, &control)));
                }
            }
            std::printf("%u\t%s\t%u\t%s\t%s\t%s\t%s\t%s\n", control.controlId,
                        SymbolName(ctx, control.symbol), control.kind, item.c_str(),
                        control.ruleNode != nullptr ? "yes" : "-", value.c_str(),
                        hidden ? "yes" : "no", greyed ? "yes" : "no");
        }
        const std::string png = args.Value("--png");
        if (!png.empty()) {
            std::string why = "the page has no template in the language module";
            if (!window.open() || !WriteWindowPng(window.Shown(), png, why))
                return Fail("cannot draw the page: " + why);
            std::printf("picture: %s\n", png.c_str());
        }
        return kExitOk;
    });
}

const HostOption kUiPagesOptions[] = {
    {"--device", nullptr, "the device property sheet instead of the document sheet"},
};

} // namespace

PageRecord* FindPageOperand(SettingContext* ctx, const std::string& word) {
    std::span<PageRecord> pages(ctx->pages.first, ctx->pages.count);
    char* end = nullptr;
    const unsigned long id = std::strtoul(word.c_str(), &end, 10);
    PageRecord* page = nullptr;
    if (end != word.c_str() && *end == 0 && id > 0 && id <= 0xFFFF)
        page = StgFindPage(pages, static_cast<std::uint32_t>(id));
    return page != nullptr ? page : StgFindPageByName(pages, word.c_str());
}

const HostVerb kUiPagesVerb = {
    "ui pages",
    "NAME",
    1,
    1,
    kUiPagesOptions,
    "list the pages a printer's property sheet offers",
    "Lists the pages of the document property sheet of printer NAME (of the\n"
    "device sheet with --device) whose description rules do not exclude them:\n"
    "page id, name, kind bits and number of controls.",
    UiPagesRun};

const HostOption kUiControlsOptions[] = {
    {"--png", "FILE", "write a picture of the page as a PNG file"},
};

const HostVerb kUiControlsVerb = {
    "ui controls",
    "NAME PAGE",
    2,
    2,
    kUiControlsOptions,
    "bind a page of a printer's interface and print its controls",
    "Opens page PAGE (an id such as 1002, or a name such as ZPD_IDD_BASIC) of\n"
    "printer NAME from its template without a display, binds and fills its\n"
    "controls and prints each control: id, symbol, kind, item, whether it has\n"
    "a description node, the value, and whether the rules hide it (its\n"
    "constraint) or grey it (its hidden rule).  --png FILE writes a picture\n"
    "of the page as it is drawn then.",
    UiControlsRun};

} // namespace zelp::host
