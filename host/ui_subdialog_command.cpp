// zelphost ui subdialog NAME PAGE: one sub-dialog of a printer's interface
// (a settings-file dialog, a sheet of sub-pages or a modal page) run the
// way its button runs it, played by a script of user actions.
#include "host/ui_subdialog_command.h"

#include "host/host.h"
#include "host/ui_sheet.h"

#include "settings/item_access.h"
#include "settings/item_table.h"
#include "settings/neighbour_services.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_file_dialog.h"
#include "uicommon/ui_strings.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace zelp::host {

namespace {

// The settings a dialog may change, as the item table places them: the
// device mode's and the device's, and of the work area only the items a
// preset keeps (the chapters), not those the interface uses while a dialog
// is open.
bool IsSetting(const ItemRecord* record) {
    const ItemRecordStatic* row = StgFindItemRow(static_cast<DWORD>(record->id));
    if (row == nullptr)
        return true;
    return (row->flags & kItemGroupPreset) != 0 ||
           StgDescriptorArea(static_cast<ValueDescriptor>(row->descriptor)) != kStorageWork;
}

std::vector<std::string> AllValues(SettingContext* ctx) {
    std::vector<std::string> values;
    values.reserve(ctx->items.count);
    for (DWORD i = 0; i < ctx->items.count; ++i) {
        values.push_back(ItemValueText(ctx, &ctx->items.first[i]));
    }
    return values;
}

// What the file dialog's button pressed did: its Save, Load and Delete
// buttons, or the file chosen by its OK (a spool folder's dialog tells
// nothing).
const char* FileOutcome(WORD kind, INT button) {
    const std::optional<UiControl> pressed =
        button > 0 ? UiControlFromNumber(static_cast<DWORD>(button)) : std::nullopt;
    if (pressed == UiControl::ZPD_IDC_BUTTON_NEW)
        return "saved";
    if (pressed == UiControl::ZPD_IDC_BUTTON_READ)
        return "loaded";
    if (pressed == UiControl::ZPD_IDC_BUTTON_DEL)
        return "deleted";
    return kind == kFileKindSpoolFolder ? nullptr : "chosen";
}

} // namespace

int RunSubDialogAndReport(SettingContext* ctx, WORD mode, UiPage target, HWND owner) {
    const std::vector<std::string> before = AllValues(ctx);
    const INT result = UiRunSubDialog(ctx, mode, target, owner);
    std::printf("result %d\n", result);
    const PageRecord* page =
        StgFindPage(std::span<const PageRecord>(ctx->pages.first, ctx->pages.count), target);
    if (page == nullptr) {
        std::printf("no page %u\n", PageId(target));
    } else if (UiIsFilePage(page) && result > 0) {
        const FileDialogKind* kind = UiGetFileDialogKind(page);
        const char* outcome = FileOutcome(kind->flag, ctx->work->fileDialogButton);
        if (outcome != nullptr) {
            std::printf("%s %s\n", outcome, U(ctx->work->chosenFilePath).c_str());
        }
    }
    if (result == -1) {
        std::printf("not shown: no language resource module\n");
    }
    const std::vector<std::string> after = AllValues(ctx);
    int changed = 0;
    for (DWORD i = 0; i < ctx->items.count && i < before.size(); ++i) {
        if (before[i] != after[i] && IsSetting(&ctx->items.first[i])) {
            const ItemRecord& item = ctx->items.first[i];
            const std::string name = U(item.side != nullptr ? item.side->name : nullptr);
            std::printf("  %llu %s: %s -> %s\n", static_cast<unsigned long long>(item.id),
                        name.empty() ? "-" : name.c_str(), before[i].c_str(), after[i].c_str());
            ++changed;
        }
    }
    if (page != nullptr && result != -1) {
        const char* outcome = ctx->work->acceptFlag != 0 ? "kept" : "rolled back";
        if (changed == 0)
            std::printf("%s: nothing was changed\n", outcome);
        else
            std::printf("%s (%d setting%s changed)\n", outcome, changed, changed == 1 ? "" : "s");
    }
    return result;
}

namespace {

int UiSubdialogRun(const HostArgs& args) {
    char* end = nullptr;
    const unsigned long mode =
        args.Has("--mode") ? std::strtoul(args.Value("--mode").c_str(), &end, 0) : 4;
    if (args.Has("--mode") && (end == nullptr || *end != 0 || mode > 0xFFFF))
        return UsageError(*args.verb, "--mode takes a number up to 0xFFFF");
    platform::WindowScript script;
    if (int failed = ReadScriptOption(args, script); failed != kExitOk)
        return failed;
    return WithPrinterSettings(args.operands[0], [&](SettingContext* ctx, HANDLE) -> int {
        std::span<PageRecord> pages(ctx->pages.first, ctx->pages.count);
        const std::string& name = args.operands[1];
        const unsigned long id = std::strtoul(name.c_str(), &end, 10);
        const bool number = end != name.c_str() && *end == 0;
        const std::optional<UiPage> numbered =
            number && id <= 0xFFFF ? UiPageFromNumber(static_cast<DWORD>(id)) : std::nullopt;
        const PageRecord* page = numbered ? StgFindPage(pages, *numbered)
                                 : number ? nullptr
                                          : StgFindPageByName(pages, name.c_str());
        if (page == nullptr)
            return UsageError(*args.verb, "no page '" + name + "' (an id or a ZPD_ name)");
        if (UiGetLanguageResources(ctx) == nullptr)
            return Fail("the language resource module of printer \"" + args.operands[0] +
                        "\" cannot be loaded");
        platform::ClearWindowLog();
        platform::StartWindowScript(script);
        const int result =
            RunSubDialogAndReport(ctx, static_cast<WORD>(mode), PageOf(*page), nullptr);
        const std::vector<std::string> failures = platform::WindowScriptFailures();
        platform::StopWindowScript();
        for (const std::string& line : platform::WindowLog())
            std::printf("%s\n", line.c_str());
        for (const std::string& failure : failures)
            std::fprintf(stderr, "zelphost: script %s\n", failure.c_str());
        if (!failures.empty())
            return Fail("the script did not play through");
        return result == -1 ? Fail("the sub-dialog could not be shown") : kExitOk;
    });
}

const HostOption kUiSubdialogOptions[] = {
    {"--script", "FILE", "a script of user actions to play on the dialog"},
    {"--mode", "N", "the runner's mode: 4 a modal page (default), 0x10 the preset sheet"},
};

} // namespace

const HostVerb kUiSubdialogVerb = {
    "ui subdialog",
    "NAME PAGE",
    2,
    2,
    kUiSubdialogOptions,
    "run one sub-dialog of a printer's interface, played by a script",
    "Runs page PAGE (an id such as 4002, or a name such as ZPD_ZSTOPENSAVE) of\n"
    "printer NAME as its button does: a settings-file page as its classic file\n"
    "dialog, a page of the 0x20 kind (or a --mode with bits 0x00F0) as a sheet\n"
    "of sub-pages, any other as a modal dialog, with the settings pushed on the\n"
    "history before it.  The script (see 'ui files') types names, picks\n"
    "folders, presses Save, Load, Delete, OK or Cancel and answers the\n"
    "questions (\"answer #10026 OK\").  Prints the result, the file saved,\n"
    "loaded, deleted or chosen, each setting the dialog changed, and whether\n"
    "the settings were kept or rolled back, then the message boxes shown.\n"
    "Kept settings stay in the open settings only: a sheet's OK stores them.",
    UiSubdialogRun};

} // namespace zelp::host
