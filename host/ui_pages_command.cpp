// ui pages, ui controls: the pages a printer's property sheets offer and the
// controls of one page, bound to their items and description nodes.
#include "host/host.h"
#include "host/ui_page_script.h"
#include "host/ui_sheet.h"

#include "description/option_lists.h"
#include "platform/resources/module_resource.h"
#include "platform/spooler/spooler.h"
#include "platform/user/window.h"
#include "settings/item_access.h"
#include "settings/item_record.h"
#include "settings/setting_context.h"
#include "settings/ui_control_state.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_page_refresh.h"
#include "uicommon/ui_control_binding.h"
#include "uicommon/ui_strings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zelp::host {
namespace {

const char* SymbolName(SettingContext* ctx, std::optional<Symbol> symbol) {
    for (WORD i = 0; symbol && i < ctx->symbols.count; ++i) {
        if (ctx->symbols.first[i].number == *symbol)
            return ctx->symbols.first[i].name;
    }
    return "-";
}

int UiPagesRun(const HostArgs& args) {
    return WithPrinterSettings(args.operands[0], [&](SettingContext* ctx, HANDLE) -> int {
        const WORD sheet = args.Has("--device") ? kPageDevice : kPageDocument;
        for (WORD i = 0; i < ctx->pages.count; ++i) {
            const PageRecord& page = ctx->pages.first[i];
            if ((page.flags & sheet) == 0 || StgIsItemConstrained(ctx, SymbolOf(page)) != 0)
                continue;
            std::printf("%u\t%s\t0x%04X\t%d controls\n", page.pageId, page.name, page.flags,
                        page.controlCount);
        }
        return kExitOk;
    });
}

// The value a control shows: a text item's text (a secret only said to be
// set or empty), any other item's option.
std::string ControlValue(SettingContext* ctx, ControlRecord& control) {
    if (control.item == nullptr)
        return "-";
    const DWORD type = StgDescriptorType(StgItemDescriptor(control.item));
    if (!StgIsAnsiType(type) && !StgIsWideType(type))
        return std::to_string(static_cast<long long>(StgGetControlOption(ctx, &control)));
    // The text takes at most one character per byte of the value.
    std::u16string text(StgDescriptorSize(StgItemDescriptor(control.item)) + 1, u'\0');
    StgGetItemText(ctx, control.item, text.data());
    return IsSecretItem(static_cast<DWORD>(control.item->id)) ? ShownSecret(text[0] == 0)
                                                              : "\"" + U(text.c_str()) + "\"";
}

// Whether a control is out of sight and whether it is greyed: on an open
// page as its window shows it, which is what a person sees; on a page
// without a template as the rules and the page's own words say.
struct ControlSight {
    bool hidden;
    bool greyed;
};
ControlSight SightOf(SettingContext* ctx, PageRecord* page, ControlRecord& control, bool open) {
    if (open && control.hwnd != nullptr && IsWindow(control.hwnd))
        return {IsWindowVisible(control.hwnd) == 0, IsWindowEnabled(control.hwnd) == 0};
    return {StgComputeControlHide(ctx, control.ruleNode, control.controlId) != 0 ||
                UiIsControlKeptFromSight(ctx, page, &control),
            control.ruleNode != nullptr && StgComputeControlGrey(ctx, page, &control) != 0};
}

int UiControlsRun(const HostArgs& args) {
    return WithPrinterSettings(args.operands[0], [&](SettingContext* ctx, HANDLE) -> int {
        PageRecord* page = FindPageOperand(ctx, args.operands[1]);
        if (page == nullptr)
            return UsageError(*args.verb,
                              "no page '" + args.operands[1] + "' (an id or a ZPD_ name)");
        // The page opened as the interface opens it, its procedure binding,
        // filling and refreshing the controls; closed with Cancel at the end.
        PageSession session(ctx, page);
        if (!session.open())
            UiBindControls(ctx, page);
        std::printf("page %u %s%s\n", page->pageId, page->name,
                    session.open() ? "" : " (no template in the language module: bound only)");
        std::printf("id\tsymbol\tkind\titem\tnode\tvalue\thidden\tdisabled\n");
        for (SHORT c = 0; c < page->controlCount; ++c) {
            ControlRecord& control = page->controls[c];
            const ControlSight sight = SightOf(ctx, page, control, session.open());
            std::printf("%u\t%s\t%u\t%s\t%s\t%s\t%s\t%s\n", control.controlId,
                        SymbolName(ctx, SymbolOf(control)), control.kind,
                        control.item != nullptr ? std::to_string(control.item->id).c_str() : "-",
                        control.ruleNode != nullptr ? "yes" : "-",
                        ControlValue(ctx, control).c_str(), sight.hidden ? "yes" : "no",
                        sight.greyed ? "yes" : "no");
        }
        const std::string png = args.Value("--png");
        if (!png.empty()) {
            std::string why = "the page has no template in the language module";
            if (!session.open() || !WriteWindowPng(session.Frame(), png, why))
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
        page = StgFindPage(pages, UiPageFromNumber(id));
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
