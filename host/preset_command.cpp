// zelphost preset list|save|load|rename|delete NAME ...: the preset list of
// a printer as the preset page shows and edits it.  save stores the
// printer's current settings as a preset (a new one, or the one of that
// name), load makes a preset's settings the printer's default device mode.
#include "host/host.h"
#include "host/json_text.h"
#include "host/set_replacements.h"
#include "host/sheet_settings.h"
#include "host/text_table.h"

#include "config/cfg_locks.h"

#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file_check.h"
#include "config/cfg_stored_lists.h"
#include "config/cfg_work_folders.h"
#include "context/context_open.h"
#include "description/node_queries.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/resources/module_resource.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/item_record.h"
#include "settings/settings_block.h"
#include "settings/text_convert.h"
#include "uicommon/ui_strings.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

std::string Entry(SettingContext* ctx, INT n, INT kind) {
    WCHAR key[kCfgListNameChars];
    WCHAR text[kTextBufferChars] = {};
    CfgReadIniString(CfgGetPrinterName(ctx), CfgFormatPresetKey(key, n, kind), u"", text,
                     kTextBufferChars, CfgGetDriverIniPath(ctx));
    return U(text);
}

int FindOrFail(SettingContext* ctx, const std::string& preset, INT* slot) {
    std::string why;
    *slot = FindShownPreset(ctx, preset, &why);
    return *slot < 0 ? Fail(why) : kExitOk;
}

// The first preset this user sees, other than slot but, whose name is NAME
// in any letter case, or -1.  The presets another user keeps to themselves
// are that user's names, not this user's.
INT SameNameSlot(SettingContext* ctx, const std::string& name, INT but) {
    const INT count = std::min<INT>(CfgGetPresetCount(ctx), kCfgPresetSlots);
    for (INT n = 0; n < count; ++n) {
        if (n != but && CfgIsPresetShown(ctx, n) &&
            lstrcmpiW(W(Entry(ctx, n, kCfgPresetKeyName)).c_str(), W(name).c_str()) == 0) {
            return n;
        }
    }
    return -1;
}

// Why preset n may not be changed by this user.
std::string NotEditable(SettingContext* ctx, INT n, const std::string& preset) {
    const std::string path = Entry(ctx, n, kCfgPresetKeyPath);
    if (CfgIsSettingsFileEditable(ctx, W(path).c_str()) && !CfgUserMayChangeFile(W(path).c_str())) {
        return "preset \"" + preset + "\" is not yours (its file " + path +
               " was made by another user or an administrator): only its owner or an "
               "administrator may change it; nothing changed";
    }
    return "preset \"" + preset + "\" is read-only";
}

// Whether the spooler lets this user change the context's printer (store
// its default device mode).
bool MayChangePrinter(SettingContext* ctx) {
    std::u16string name = CfgGetPrinterName(ctx);
    PRINTER_DEFAULTSW access{};
    access.DesiredAccess = PRINTER_ALL_ACCESS;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, &access)) {
        return false;
    }
    ClosePrinter(printer);
    return true;
}

// Why a preset's name or comment cannot be kept as given, or empty (the
// host's words for CfgIsListTextKept).
std::string ControlCharFault(const std::string& what, const std::string& text) {
    for (char16_t c : W(text)) {
        if (c < 0x20 || c == 0x7F) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            return "a preset " + what + " cannot hold control characters (" + code + ")";
        }
    }
    // The list file would drop these.
    if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) {
        return "a preset " + what + " cannot begin or end with a space";
    }
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return "a preset " + what + " cannot be wrapped in double quotes";
    }
    return {};
}

std::string NameFault(const std::string& name) {
    // The name item keeps the name in the machine's code page, in 36 bytes.
    const std::u16string wide = W(name);
    if (const std::string lost =
            CodePageLoss(wide, "the driver keeps a preset's name in that code page");
        !lost.empty()) {
        return lost;
    }
    const StgAnsiFit fit = StgMeasureAnsi(wide.c_str());
    if (name.empty() || fit.bytes > kCfgPresetNameBytes) {
        std::string why = "a preset name has 1 to 36 characters";
        if (static_cast<std::size_t>(fit.bytes) != wide.size()) {
            why += ", each character outside ASCII counting as two in this machine's code page (" +
                   std::to_string(GetACP()) + "): this one counts " + std::to_string(fit.bytes);
        }
        return why;
    }
    return ControlCharFault("name", name);
}

// The comment item keeps the comment in the machine's code page, in 512
// bytes.
std::string CommentFault(const std::string& comment) {
    const std::u16string wide = W(comment);
    if (const std::string lost =
            CodePageLoss(wide, "the driver keeps a preset's comment in that code page", "comment");
        !lost.empty()) {
        return lost;
    }
    if (const StgAnsiFit fit = StgMeasureAnsi(wide.c_str()); fit.bytes > kCfgPresetCommentBytes) {
        return "a preset comment has at most 512 characters of this machine's code page (" +
               std::to_string(GetACP()) + "): this one counts " + std::to_string(fit.bytes);
    }
    return ControlCharFault("comment", comment);
}

int ListRun(const HostArgs& args) {
    const bool json = args.Has("--json");
    return WithPrinterSettings(args.operands[0], [json](SettingContext* ctx, HANDLE) -> int {
        std::vector<INT> shown;
        for (INT n = 0; n < CfgGetPresetCount(ctx) && n < kCfgPresetSlots; ++n) {
            if (CfgIsPresetShown(ctx, n)) {
                shown.push_back(n);
            }
        }
        if (json) {
            std::vector<std::string> presets;
            for (const INT n : shown)
                presets.push_back(JsonObject()
                                      .Number("slot", n)
                                      .Text("name", Entry(ctx, n, kCfgPresetKeyName))
                                      .Text("file", Entry(ctx, n, kCfgPresetKeyPath))
                                      .Truth("editable", CfgIsPresetEditable(ctx, n) != FALSE)
                                      .Text("comment", Entry(ctx, n, kCfgPresetKeyComment))
                                      .str());
            std::printf("%s\n", JsonArray(presets, 2, true).c_str());
            return kExitOk;
        }
        std::printf("%zu preset%s\n", shown.size(), shown.size() == 1 ? "" : "s");
        for (const INT n : shown) {
            const std::string path = Entry(ctx, n, kCfgPresetKeyPath);
            std::printf("%2d  %s  %s%s\n", n,
                        PadToWidth("\"" + Entry(ctx, n, kCfgPresetKeyName) + "\"", 36).c_str(),
                        path.empty() ? "(the default preset's file)" : path.c_str(),
                        CfgIsPresetEditable(ctx, n) ? "" : "  read-only");
            const std::string comment = Entry(ctx, n, kCfgPresetKeyComment);
            if (!comment.empty()) {
                std::printf("    %s\n", comment.c_str());
            }
        }
        return kExitOk;
    });
}

// The warning the preset page shows for a name that cannot be saved under.
constexpr UINT kWarningNameTaken = 10024;

std::string NameTakenText(SettingContext* ctx) {
    WCHAR text[256] = {};
    const INT n = LoadStringW(UiGetLanguageResources(ctx), kWarningNameTaken, text, 256);
    return n > 0 ? U(std::u16string(text, static_cast<std::size_t>(n))) + " " : std::string();
}

// Why a preset could not be added: the user's copy of a connection's
// settings that its first use makes is missing, or the store's error.
std::string UnsavedWhy(SettingContext* ctx, const std::string& printer) {
    const DWORD error = GetLastError();
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    if (ini == nullptr || ini[0] == 0 || !CfgFileExists(ini))
        return "the user's copy of the printer's settings (its driver ini) is not made yet; "
               "'zelphost printer first-use \"" +
               printer + "\"' makes it, as the driver's first use does";
    return error != ERROR_SUCCESS ? ErrorText(error) : "the preset list refused the entry";
}

// Why the preset list could not be changed, after ": " (nothing when the
// store set no error).
std::string StoreError() {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? ": " + ErrorText(error) + "; the list is as it was"
                                  : std::string();
}

// The document's own settings, which an application sets for each
// document: a preset that holds them does not bring them back.
constexpr SettingItem kDocumentItems[] = {SettingItem::dmOrientation, SettingItem::dmPaperSize,
                                          SettingItem::dmScale, SettingItem::dmCopies};

bool IsKeptByPresets(const ItemRecord* record) {
    return record != nullptr && (record->flags & kItemGroupPreset) != 0;
}

bool HoldsNumber(const ItemRecord* record) {
    const DWORD type = StgDescriptorType(StgItemDescriptor(record));
    return StgIsBitType(type) || StgIsIntegerType(type);
}

// A choice of the document sheet that no preset keeps: the document's own
// settings and those of the lists a preset leaves as they are (colour, the
// print quality and its user qualities, ...).
bool ShownButNotKept(SettingContext* ctx, const SheetSetting& shown) {
    const ItemRecord* record = shown.record;
    return record != nullptr && !IsKeptByPresets(record) && HoldsNumber(record) &&
           record->id != ItemId(SettingItem::zdmPresetNo) &&
           DscFindItemNode(ctx, static_cast<DWORD>(record->id)) != nullptr;
}

bool NamedBy(SettingContext* ctx, const ItemRecord* record, const std::vector<std::string>& pairs) {
    return std::ranges::any_of(pairs, [&](const std::string& pair) {
        return FindSettingItem(ctx, pair.substr(0, pair.find('='))) == record;
    });
}

// "dmColor=1 = MONO \"Black and White\"" of the settings as they are, or
// of the stored value raw.
std::string ValueWithWords(SettingContext* ctx, ItemRecord* record) {
    const std::string words = ItemValueWords(ctx, record);
    return SettingItemName(record) + "=" + ItemValueText(ctx, record) +
           (words.empty() ? "" : " = " + words);
}
std::string ValueWithWords(SettingContext* ctx, ItemRecord* record, LONG_PTR raw) {
    const auto held = std::make_unique<SettingsBlock>(*ctx->settings);
    SettingsBlock* settings = ctx->settings;
    ctx->settings = held.get();
    StgWriteRaw(ctx, record, raw);
    std::string text = ValueWithWords(ctx, record);
    ctx->settings = settings;
    return text;
}

// Told when a preset is saved: each choice of the document sheet that a
// preset does not keep and that the settings kept hold away from what a
// new document of the printer starts with, so that picking the preset
// later brings another value of it.  The --set pairs are told on their own.
void TellShownNotKept(SettingContext* ctx, HANDLE printer, const std::string& preset,
                      const std::vector<std::string>& pairs) {
    SettingContext* fresh = StgOpenContext(printer, printer, nullptr, kKindLegacy);
    if (fresh == nullptr) {
        return;
    }
    if (fresh->settings == nullptr) {
        StgFreeContext(fresh, kCloseFreeNow);
        return;
    }
    for (const SheetSetting& shown : DocumentSheetSettings(ctx)) {
        const SettingItem item = StgRecordItem(shown.record);
        if (!ShownButNotKept(ctx, shown) || NamedBy(ctx, shown.record, pairs) ||
            StgGetItemOption(ctx, item) == StgGetItemOption(fresh, item)) {
            continue;
        }
        std::fprintf(stderr,
                     "zelphost: preset save: preset \"%s\" does not keep %s%s: a preset keeps no "
                     "%s, so picking it leaves each document's own\n",
                     preset.c_str(), ValueWithWords(ctx, shown.record).c_str(),
                     shown.label.empty() ? "" : (" (" + shown.label + ")").c_str(),
                     SettingItemName(shown.record).c_str());
    }
    StgFreeContext(fresh, kCloseFreeNow);
}

// Each --set of a setting a preset does not keep, told on stderr: the
// value goes nowhere.
void TellNotKept(SettingContext* ctx, const std::vector<std::string>& pairs) {
    for (const std::string& pair : pairs) {
        const std::string name = pair.substr(0, pair.find('='));
        const ItemRecord* record = FindSettingItem(ctx, name);
        if (record != nullptr && !IsKeptByPresets(record)) {
            std::fprintf(stderr,
                         "zelphost: preset save: %s is not kept: a preset keeps no %s (the "
                         "document's own setting, which print --set gives each job)\n",
                         ShownBytes(pair).c_str(), SettingItemName(record).c_str());
        }
    }
}

int SaveRun(const HostArgs& args) {
    const std::string preset = args.operands[1];
    if (const std::string fault = NameFault(preset); !fault.empty()) {
        return UsageError(*args.verb, fault);
    }
    if (const std::string fault = CommentFault(args.Value("--comment")); !fault.empty()) {
        return UsageError(*args.verb, fault);
    }
    const std::vector<std::string> pairs = args.Values("--set");
    for (const std::string& pair : pairs) {
        const size_t eq = pair.find('=');
        if (eq == std::string::npos || eq == 0) {
            return UsageError(*args.verb, "--set takes ITEM=VALUE, not '" + pair + "'");
        }
    }
    if (args.Has("--devmode") && !pairs.empty()) {
        return UsageError(*args.verb, "--devmode and --set cannot be given together (set the "
                                      "values in the device mode first: devmode --set ... --out "
                                      "FILE)");
    }
    std::vector<BYTE> given;
    int readCode = kExitOk;
    if (args.Has("--devmode") && !ReadDevmodeFile(args.Value("--devmode"), given, &readCode)) {
        return readCode;
    }
    // Read, changed and written back under the settings mutex every process
    // of the machine shares, so that a change made meanwhile is not lost.
    StgGlobalMutexScope changing(nullptr);
    return WithPrinterSettings(args.operands[0], [&](SettingContext* ctx, HANDLE h) -> int {
        // The settings to keep: the printer's, or the device mode given
        // merged into them as an application's is, or them with --set.
        if (!given.empty() &&
            !StgMergeDevmode(ctx, given.data(), given.size(), kDocumentPropsMerge)) {
            return Fail("cannot merge " + args.Value("--devmode") + "; nothing saved");
        }
        // What the --set values did is told once the preset keeps them, and
        // only of the settings a preset keeps.
        std::string setReport;
        if (!pairs.empty()) {
            if (const int rc =
                    ApplySetValues(ctx, pairs, "preset save", &setReport, IsKeptByPresets);
                rc != kExitOk) {
                return rc;
            }
            TellNotKept(ctx, pairs);
        }
        CfgCreateWorkFolderForContext(ctx);
        const std::u16string comment = W(args.Value("--comment"));
        // A preset of that name in any letter case is the one saved over,
        // and keeps its name as it stands.
        INT n = SameNameSlot(ctx, preset, -1);
        const bool replaced = n > 0;
        const std::u16string name = W(n < 0 ? preset : Entry(ctx, n, kCfgPresetKeyName));
        if (n < 0) {
            n = CfgAddPreset(ctx, name.c_str(), comment.c_str());
            if (n < 0) {
                const DWORD error = GetLastError();
                const bool full = CfgGetPresetCount(ctx) >= kCfgPresetSlots;
                SetLastError(error);
                return Fail(full ? "the preset list is full (16 presets)"
                                 : "cannot save preset \"" + preset +
                                       "\": nothing written: " + UnsavedWhy(ctx, args.operands[0]));
            }
        } else if (n == 0) {
            // The default preset's name: its file is never written.
            return Fail("cannot save preset \"" + preset + "\": " + NameTakenText(ctx) +
                        "(warning " + std::to_string(kWarningNameTaken) + ")");
        } else {
            if (!CfgIsPresetEditable(ctx, n)) {
                return Fail(NotEditable(ctx, n, preset));
            }
            StgSetItemText(ctx, StgFindItem(ctx, kCfgPresetNameItem), name.c_str());
            if (args.Has("--comment")) {
                StgSetItemText(ctx, StgFindItem(ctx, kCfgPresetCommentItem), comment.c_str());
            } else {
                StgSetItemText(ctx, StgFindItem(ctx, kCfgPresetCommentItem),
                               W(Entry(ctx, n, kCfgPresetKeyComment)).c_str());
            }
            if (!CfgAssignPresetFileName(ctx, n) || !CfgSavePreset(ctx, n)) {
                return Fail("cannot save preset \"" + preset + "\"" + DiskFullText());
            }
        }
        std::fputs(setReport.c_str(), stdout);
        std::printf("saved preset \"%s\" as slot %d: %s\n", U(name).c_str(), n,
                    Entry(ctx, n, kCfgPresetKeyPath).c_str());
        TellShownNotKept(ctx, h, U(name), pairs);
        if (replaced) {
            // The name typed was taken for the preset's own: say whose
            // settings went.
            std::printf("replaced the settings of preset \"%s\"%s\n", U(name).c_str(),
                        U(name) == preset ? ""
                                          : (" (\"" + preset +
                                             "\" names it: preset names are matched in any "
                                             "letter case)")
                                                .c_str());
        }
        return kExitOk;
    });
}

// What a preset load did: each setting it changed from what the printer
// had, and the document's settings it leaves as they were.
void ReportLoaded(SettingContext* ctx, const SettingsBlock& before, const WCHAR* path) {
    SettingsBlock* loaded = ctx->settings;
    SettingsBlock was = before;
    int changed = 0;
    for (WORD i = 0; i < ctx->items.count; ++i) {
        ItemRecord* record = &ctx->items.first[i];
        if (!HoldsNumber(record) || (record->flags & kItemGroupPreset) == 0) {
            continue; // the preset's own settings only
        }
        ctx->settings = &was;
        const std::string from = ItemValueText(ctx, record);
        ctx->settings = loaded;
        const std::string to = ItemValueText(ctx, record);
        if (from != to) {
            const std::string words = ItemValueWords(ctx, record);
            std::printf("changed  %-28s %s -> %s%s%s\n", ItemTableName(record).c_str(),
                        from.c_str(), to.c_str(), words.empty() ? "" : " = ", words.c_str());
            ++changed;
        }
    }
    if (changed == 0) {
        std::printf("the printer had the preset's settings already: nothing changed\n");
    }
    const std::string kept = PresetKeepsNot(ctx, {});
    if (!kept.empty()) {
        std::printf("kept     %s: the document's own settings, which a preset does not "
                    "bring\n",
                    kept.c_str());
    }
    for (const std::string& held : PresetHoldsNotBrought(ctx, path, {})) {
        std::printf("kept     %s\n", held.c_str());
    }
}

int LoadRun(const HostArgs& args) {
    const std::string preset = args.operands[1];
    // Read, changed and written back under the settings mutex every process
    // of the machine shares, so that a change made meanwhile is not lost.
    StgGlobalMutexScope changing(nullptr);
    return WithPrinterSettings(args.operands[0], [&](SettingContext* ctx, HANDLE printer) -> int {
        INT n = -1;
        if (int rc = FindOrFail(ctx, preset, &n); rc != kExitOk) {
            return rc;
        }
        if (!MayChangePrinter(ctx)) {
            const std::string printer = U(CfgGetPrinterName(ctx));
            return Fail("cannot load preset \"" + preset +
                        "\": loading stores it as the default device mode of printer \"" + printer +
                        "\", which only an administrator may change; nothing changed.  "
                        "'zelphost print \"" +
                        printer + "\" --preset \"" + preset +
                        "\"' prints with it and leaves the printer as it is");
        }
        const std::string path = Entry(ctx, n, kCfgPresetKeyPath);
        if (!path.empty() && !CfgIsPresetFileLoadable(ctx, W(path).c_str())) {
            // The driver would take the default preset's settings with this
            // warning; the command stores nothing and leaves the entry.
            WCHAR text[256] = {};
            const INT chars = LoadStringW(UiGetLanguageResources(ctx),
                                          TextNumber(TextId::SettingsFileNotLoaded), text, 256);
            const CfgSectionCheck check =
                CfgCheckSettingsFileSection(W(path).c_str(), CfgGetPrinterName(ctx));
            const std::string why =
                CfgSectionDamaged(check)
                    ? std::string(" is damaged: its settings section ") + CfgSectionCheckText(check)
                : CfgFileExists(W(path).c_str()) ? " is damaged or holds no preset"
                                                 : " cannot be read";
            return Fail("cannot load preset \"" + preset + "\": its file " + path + why + ": " +
                        (chars > 0 ? U(std::u16string(text, chars)) + " " : "") + "(warning " +
                        std::to_string(TextNumber(TextId::SettingsFileNotLoaded)) +
                        "); nothing stored");
        }
        const auto before = std::make_unique<SettingsBlock>(*ctx->settings);
        CfgLoadPreset(ctx, n);
        // What a job replaces of the preset's settings (one saved before a
        // unit was removed) is told.
        const std::vector<BYTE> loaded(ctx->settings->bytes, ctx->settings->bytes + StgDevmodeSize);
        const int rc = StoreDefaultDevmode(ctx, reinterpret_cast<const BYTE*>(ctx->settings));
        if (rc == kExitOk) {
            std::printf("loaded preset \"%s\" (slot %d) as the printer's default device mode\n",
                        preset.c_str(), n);
            ReportLoaded(ctx, *before, W(path).c_str());
            ReportReplacedStoredValues("preset load", printer, loaded);
        }
        return rc;
    });
}

int RenameRun(const HostArgs& args) {
    const std::string preset = args.operands[1];
    const std::string renamed = args.operands[2];
    if (const std::string fault = NameFault(renamed); !fault.empty()) {
        return UsageError(*args.verb, fault);
    }
    // Read, changed and written back under the settings mutex every process
    // of the machine shares, so that a change made meanwhile is not lost.
    StgGlobalMutexScope changing(nullptr);
    return WithPrinterSettings(args.operands[0], [&](SettingContext* ctx, HANDLE) -> int {
        INT n = -1;
        if (int rc = FindOrFail(ctx, preset, &n); rc != kExitOk) {
            return rc;
        }
        if (const INT other = SameNameSlot(ctx, renamed, n); other >= 0) {
            const std::string taken = Entry(ctx, other, kCfgPresetKeyName);
            return Fail("printer \"" + U(CfgGetPrinterName(ctx)) + "\" has a preset \"" + taken +
                        "\" already" +
                        (taken == renamed ? "" : " (preset names are matched in any letter case)"));
        }
        if (!CfgIsPresetEditable(ctx, n)) {
            return Fail(NotEditable(ctx, n, preset));
        }
        SetLastError(ERROR_SUCCESS);
        if (!CfgRenamePreset(ctx, n, W(renamed).c_str())) {
            return Fail("preset \"" + preset + "\" cannot be renamed" + StoreError());
        }
        std::printf("renamed preset \"%s\" to \"%s\"\n", preset.c_str(), renamed.c_str());
        return kExitOk;
    });
}

int DeleteRun(const HostArgs& args) {
    const std::string preset = args.operands[1];
    // Read, changed and written back under the settings mutex every process
    // of the machine shares, so that a change made meanwhile is not lost.
    StgGlobalMutexScope changing(nullptr);
    return WithPrinterSettings(args.operands[0], [&](SettingContext* ctx, HANDLE) -> int {
        INT n = -1;
        if (int rc = FindOrFail(ctx, preset, &n); rc != kExitOk) {
            return rc;
        }
        if (n == 0) {
            return Fail("preset \"" + preset + "\" is the default preset and stays");
        }
        if (!CfgIsPresetEditable(ctx, n)) {
            return Fail(NotEditable(ctx, n, preset));
        }
        SetLastError(ERROR_SUCCESS);
        if (!CfgDeletePreset(ctx, n)) {
            return Fail("preset \"" + preset + "\" cannot be deleted" + StoreError());
        }
        std::printf("deleted preset \"%s\"\n", preset.c_str());
        return kExitOk;
    });
}

const HostOption kSaveOptions[] = {
    {"--comment", "TEXT", "the preset's comment"},
    {"--set", "ITEM=VALUE",
     "keep the printer's settings with a number item (id, name or ZPD_ symbol) set to a number or "
     "an option's word or text",
     false, true},
    {"--devmode", "FILE",
     "keep the settings of the device mode in FILE (devmode --out writes one)"},
};

constexpr HostOption kPresetListOptions[] = {kJsonOption};

} // namespace

std::string PresetKeepsNot(SettingContext* ctx, const std::vector<std::string>& pairs) {
    std::string names;
    for (const SettingItem item : kDocumentItems) {
        const ItemRecord* record = StgFindItem(ctx, item);
        if (record != nullptr && !IsKeptByPresets(record) && !NamedBy(ctx, record, pairs)) {
            names += (names.empty() ? "" : ", ") + ItemTableName(record);
        }
    }
    return names;
}

std::vector<std::string> PresetHoldsNotBrought(SettingContext* ctx, const WCHAR* path,
                                               const std::vector<std::string>& pairs) {
    std::vector<std::string> told;
    if (path == nullptr || path[0] == 0) {
        return told;
    }
    for (const SheetSetting& shown : DocumentSheetSettings(ctx)) {
        ItemRecord* record = shown.record;
        if (!ShownButNotKept(ctx, shown) || NamedBy(ctx, record, pairs) ||
            std::ranges::find(kDocumentItems, StgRecordItem(record)) != std::end(kDocumentItems) ||
            record->side == nullptr) {
            continue; // asked for, or told with the document's own
        }
        WCHAR text[32] = {};
        CfgReadIniString(CfgGetPrinterName(ctx), record->side->name, u"", text, 32, path);
        const std::string held = U(text);
        char* end = nullptr;
        const long long raw = std::strtoll(held.c_str(), &end, 10);
        if (held.empty() || *end != 0 || raw == StgReadRaw(ctx, record)) {
            continue;
        }
        told.push_back(ValueWithWords(ctx, record) + " (" +
                       (shown.label.empty() ? SettingItemName(record) : shown.label) +
                       "): the preset's file holds " +
                       ValueWithWords(ctx, record, static_cast<LONG_PTR>(raw)) +
                       ", which a preset does not bring");
    }
    return told;
}

INT FindShownPreset(SettingContext* ctx, const std::string& preset, std::string* why) {
    const INT count = std::min<INT>(CfgGetPresetCount(ctx), kCfgPresetSlots);
    std::vector<INT> shown;
    for (INT n = 0; n < count; ++n) {
        if (CfgIsPresetShown(ctx, n)) {
            shown.push_back(n);
        }
    }
    // The name as stored, then in any letter case (as printer names are
    // matched), then a slot number as the list shows it.
    for (const INT n : shown) {
        if (Entry(ctx, n, kCfgPresetKeyName) == preset) {
            return n;
        }
    }
    INT found = -1;
    bool twice = false;
    std::vector<std::string> names;
    for (const INT n : shown) {
        const std::string name = Entry(ctx, n, kCfgPresetKeyName);
        names.push_back(name);
        if (lstrcmpiW(W(name).c_str(), W(preset).c_str()) == 0) {
            twice = found >= 0;
            found = n;
        }
    }
    const std::string printer = U(CfgGetPrinterName(ctx));
    if (twice) {
        *why = "printer \"" + printer + "\" has several presets named \"" + preset +
               "\" in other letter cases: give the name as preset list shows it";
        return -1;
    }
    if (found >= 0) {
        return found;
    }
    if (!preset.empty() && preset.size() <= 2 &&
        preset.find_first_not_of("0123456789") == std::string::npos) {
        const INT n = std::stoi(preset);
        if (std::find(shown.begin(), shown.end(), n) != shown.end()) {
            return n;
        }
    }
    *why = "printer \"" + printer + "\" has no preset \"" + preset + "\"" +
           DidYouMean(preset, names) + "; 'zelphost preset list \"" + printer +
           "\"' shows its presets";
    return -1;
}

const HostVerb kPresetListVerb = {
    "preset list",
    "NAME",
    1,
    1,
    kPresetListOptions,
    "list a printer's presets",
    "Lists the presets of printer NAME this user may see: slot, name, the\n"
    "settings file that holds it (and whether it is read-only), and its\n"
    "comment.  The presets another user who is no administrator saved are\n"
    "that user's and are left out.",
    ListRun};

const HostVerb kPresetSaveVerb = {
    "preset save",
    "NAME PRESET",
    2,
    2,
    kSaveOptions,
    "save a printer's current settings, or settings given, as a preset",
    "Saves the current settings of printer NAME as the preset PRESET: the\n"
    "preset of that name in any letter case this user sees is rewritten\n"
    "(unless it is read-only), keeps its name and is said to be replaced;\n"
    "otherwise a new preset is added with a settings file of its own (the\n"
    "presets another user keeps to themselves are that user's names).  With\n"
    "--set (one ITEM=VALUE each, repeatable) the preset keeps the printer's\n"
    "settings with those values, checked and followed by the rules as devmode\n"
    "--set does; with --devmode FILE it keeps the settings of that device mode,\n"
    "merged as an application's is.  So a user who is no administrator, who\n"
    "may not change the printer, keeps settings of their own.  A preset\n"
    "keeps no document's own setting (orientation, paper size, scale,\n"
    "copies): a --set of one is told on stderr and goes nowhere.  Nor does it\n"
    "keep the other choices of the document sheet outside the preset's group\n"
    "(colour, the print quality and its user qualities, ...): each one the\n"
    "settings hold away from what a new document starts with is told on\n"
    "stderr.  A name has\n"
    "1 to 36 characters of the machine's code page, a character outside\n"
    "ASCII counting as two on a Japanese machine; a name the code page\n"
    "cannot hold is refused with the character.  A printer keeps at most 16\n"
    "presets.  A user who is no administrator changes only the presets they\n"
    "made (exit status 1 for another's, nothing changed).",
    SaveRun};

const HostVerb kPresetLoadVerb = {
    "preset load",
    "NAME PRESET",
    2,
    2,
    {},
    "make a preset the printer's default settings",
    "Loads the preset PRESET of printer NAME and stores the result as the\n"
    "printer's default device mode (an administrator only; print --preset\n"
    "prints with a preset and leaves the printer as it is).  PRESET is a\n"
    "preset's name in any letter case or its slot number, as preset list\n"
    "shows them (so in rename and delete).  Says each setting the load\n"
    "changed, and the document's own settings (orientation, paper size,\n"
    "scale, copies) that a preset never brings, and each other choice the\n"
    "preset's file holds that a preset does not bring (colour, the print\n"
    "quality, ...).  When the preset's file cannot be\n"
    "read nothing is stored, with the driver's warning; the preset stays in\n"
    "the list.",
    LoadRun};

const HostVerb kPresetRenameVerb = {
    "preset rename",
    "NAME PRESET NEWNAME",
    3,
    3,
    {},
    "rename a preset",
    "Gives the preset PRESET of printer NAME the name NEWNAME (a name no other\n"
    "preset has).  A user who is no administrator renames only the presets\n"
    "they made.",
    RenameRun};

const HostVerb kPresetDeleteVerb = {
    "preset delete",
    "NAME PRESET",
    2,
    2,
    {},
    "remove a preset",
    "Removes the preset PRESET of printer NAME; the presets after it move up\n"
    "one slot.  The default preset (slot 0), read-only presets and, for a\n"
    "user who is no administrator, the presets other users made stay.",
    DeleteRun};

} // namespace zelp::host
