// zelphost devmode NAME: the printer's device mode as a settings context
// builds it (the stored one when the spooler holds one of this driver,
// else the defaults): the public fields and the stamp of the private part.
// zelphost devmode NAME --set ITEM=VALUE [--set ...]: writes the values through the
// validation, runs the rules, prints what they changed and stores the
// result as the printer's default device mode.  A refused value names the
// item, the value and the rule; nothing is stored then.
// zelphost devmode NAME --merge FILE [--out FILE]: merges a device mode
// read from a file as an application hands it in, prints the result and
// every item the merge changed with the reason, and writes the merged
// device mode on request.
#include "host/description_file.h"
#include "host/host.h"
#include "host/host_shell.h"
#include "host/item_range.h"
#include "host/set_replacements.h"
#include "host/sheet_settings.h"

#include "config/cfg_common_block.h"
#include "config/cfg_devmode_merge.h"
#include "config/cfg_locks.h"
#include "config/cfg_locks_admin.h"
#include "config/cfg_public_devmode.h"
#include "config/cfg_settings_build.h"
#include "config/cfg_settings_commit.h"
#include "context/context_open.h"
#include "description/condition_dispatch.h"
#include "description/desc_image.h"
#include "description/item_validate.h"
#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/private_devmode.h"
#include "settings/private_fields.h"
#include "settings/public_devmode.h"
#include "settings/vocab_lookup.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

DWORD U32(const BYTE* p, DWORD offset) {
    DWORD v = 0;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

// dm is a settings block: the whole device mode is there.
const char* Identity(const BYTE* dm) {
    constexpr std::size_t held = StgPublicDevmodeSize + StgPrivateDevmodeSize;
    if (StgIsDevmodeExact(dm, held)) {
        return "this driver's (exact)";
    }
    if (StgIsDevmodeSameLayout(dm, held)) {
        return "same layout, another version";
    }
    return StgIsDevmodeSameModel(dm, held) ? "same model, another layout" : "foreign";
}

bool HasStoredDevmode(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed == 0) {
        return false;
    }
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) {
        return false;
    }
    return reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pDevMode != nullptr;
}

void PrintDevmode(SettingContext* ctx, const char* builtFrom) {
    const BYTE* dm = ctx->settings->bytes;
    std::printf("printer:          %s\n", U(StgGetPrinterName(ctx)).c_str());
    std::printf("built from:       %s\n", builtFrom);
    std::printf("public fields:\n");
    for (DWORD id = 1; id <= ItemId(SettingItem::dmPanningHeight); ++id) {
        const std::optional<SettingItem> item = SettingItemFromNumber(id);
        const ItemRecord* record = item ? StgFindItem(ctx, *item) : nullptr;
        if (record != nullptr) {
            std::printf("  %-22s %s\n", ItemTableName(record).c_str(),
                        ItemValueText(ctx, record).c_str());
        }
    }
    const DWORD version = U32(dm, kDevmodeVersionOffset);
    std::printf("private part:\n");
    std::printf("  signature              \"%.4s\"\n",
                reinterpret_cast<const char*>(dm + kDevmodeSignatureOffset));
    std::printf("  tag                    0x%08X\n", U32(dm, kDevmodeTagOffset));
    std::printf("  private size           %u\n", U32(dm, kDevmodePrivSizeOffset));
    std::printf("  version                %u (%u.%02u)\n", version, version / 100, version % 100);
    std::printf("  area offsets           %u %u %u\n", StgReadU16(dm + kArea1OffsetWord),
                StgReadU16(dm + kArea2OffsetWord), StgReadU16(dm + kArea3OffsetWord));
    std::printf("  model code, variant    %u, %u\n", StgGetMachineIdOf(dm), StgGetDriverTypeOf(dm));
    std::printf("  identity               %s\n", Identity(dm));
}

std::string SymbolName(WORD symbol) {
    const SymbolRecord* s = StgFindSymbolById(SymbolFromNumber(symbol));
    return s != nullptr && s->name != nullptr ? s->name : "#" + std::to_string(symbol);
}

// Why the description or the built-in rule refuses the value stored in the
// item, or "" when it is accepted.
std::string RefusalRule(SettingContext* ctx, ItemRecord* record, LONG_PTR value) {
    const auto id = static_cast<DWORD>(record->id);
    if (record->symbolId == 0) {
        const ValidatorRecord* v = StgFindValidatorRecord(id);
        if (v == nullptr || v->validator == nullptr ||
            v->validator(id, value, record, v->defaultValue, kPassKeep, ctx) != 0) {
            return "";
        }
        return "the item's built-in rule (its default is " +
               std::to_string(StgReadRaw(ctx, record)) + ")";
    }
    const ItemNode* node = DscFindEffectiveItemNode(ctx, id);
    if (node == nullptr) {
        return ""; // the description does not govern the item
    }
    const std::string where = "the description's " +
                              SymbolName(DscNodeView{reinterpret_cast<const BYTE*>(node)}.symbol());
    switch (StgCheckItemValue(record, StgRecordItem(record), value, ctx, node)) {
    case kCheckRefused:
        return where + ": it takes " + ItemAllowedText(ctx, record);
    case kCheckExcluded:
        return ""; // the rules replace it, and the replacement is told with why
    default:
        return "";
    }
}

struct Assignment {
    ItemRecord* record;
    std::string text;
};

int WriteDevmodeBytes(const std::string& path, const BYTE* bytes, std::size_t size);

} // namespace

int ApplySetValues(SettingContext* ctx, const std::vector<std::string>& pairs,
                   const std::string& verb, std::string* report, bool (*shown)(const ItemRecord*)) {
    // lp's words are answered all at once, with this printer's settings.
    if (const std::string hint = CupsWordsHint(ctx, pairs); !hint.empty())
        return Fail(hint);
    std::vector<Assignment> assignments;
    for (const std::string& pair : pairs) {
        const size_t eq = pair.find('='); // the form was checked before the printer was opened
        const std::string name = pair.substr(0, eq);
        ItemRecord* record = FindSettingItem(ctx, name);
        if (record == nullptr) {
            return Fail(NoSettingItemText(ctx, name, pair.substr(eq + 1)));
        }
        if (const std::string apart = NotInDevmodeText(ctx, record, name); !apart.empty()) {
            return Fail("refused: " + apart + "; nothing stored");
        }
        if (!IsNumberItem(record)) {
            return Fail("item " + name + " holds a text; only number items can be set here");
        }
        assignments.push_back({record, pair.substr(eq + 1)});
    }
    SettingsBlock* block = ctx->settings;
    const auto saved = std::make_unique<SettingsBlock>(*block);
    WriteAskedValuesTogether(ctx, AskedValues(pairs));
    for (const Assignment& a : assignments) {
        const std::string name = ItemTableName(a.record);
        LONG_PTR value = 0;
        std::string why;
        if (!ParseItemValue(ctx, a.record, name, a.text, &value, &why)) {
            return Fail(why);
        }
        // A setting an administrator locked stays as it is for everybody else.
        const std::string lock = LockHolding(ctx, a.record);
        if (!lock.empty() && !platform::Facts().administrator) {
            *block = *saved;
            return Fail("refused: " + name + "=" + ShownBytes(a.text) + ": " + name +
                        " is locked by the administrator: " + lock + "; nothing stored");
        }
        // A binding of the other orientation's pages is refused for the page.
        const std::string page = BindingOrientationRefusal(ctx, a.record, a.text);
        if (!page.empty()) {
            *block = *saved;
            return Fail("refused: " + name + "=" + ShownBytes(a.text) + ": " + page +
                        "; nothing stored");
        }
        StgWriteRaw(ctx, a.record, value);
        const LONG_PTR stored = StgReadRaw(ctx, a.record);
        std::string rule = stored != value
                               ? "the item's storage (it would read " + std::to_string(stored) + ")"
                               : RefusalRule(ctx, a.record, stored);
        if (!rule.empty()) {
            *block = *saved;
            return Fail("refused: " + name + "=" + ShownBytes(a.text) + " breaks " + rule +
                        "; nothing stored");
        }
        const std::string range = PublicFieldRangeRefusal(ctx, a.record, stored);
        if (!range.empty()) {
            *block = *saved;
            return Fail("refused: " + name + "=" + a.text + ": " + range + "; nothing stored");
        }
    }
    // What the user set, then what the rules make of it.
    const auto asSet = std::make_unique<SettingsBlock>(*block);
    std::vector<ItemRecord*> written;
    for (const Assignment& a : assignments) {
        written.push_back(a.record);
    }
    FollowAskedValues(ctx, written);
    StgValidateAllItems(block, ctx, kPassKeep);
    DropExcludedValues(ctx, written);
    StgRefreshDerivedSettings(block, ctx, 1);
    // What was asked; a value the rules replaced is told on stderr.
    std::string lines;
    const auto line = [&lines](const char* format, auto... values) {
        const int size = std::snprintf(nullptr, 0, format, values...);
        std::string text(static_cast<std::size_t>(std::max(size, 0)) + 1, '\0');
        std::snprintf(text.data(), text.size(), format, values...);
        text.pop_back();
        lines += text;
    };
    ctx->settings = asSet.get();
    for (const Assignment& a : assignments) {
        if (shown != nullptr && !shown(a.record))
            continue;
        const std::string words = ItemValueWords(ctx, a.record);
        line("set      %-28s %s%s%s\n", ItemTableName(a.record).c_str(),
             ItemValueText(ctx, a.record).c_str(), words.empty() ? "" : " = ", words.c_str());
    }
    ctx->settings = block;
    ReportReplacedValues(verb, ctx, AskedValues(pairs));
    int changed = 0;
    for (WORD i = 0; i < ctx->items.count; ++i) {
        ItemRecord* record = &ctx->items.first[i];
        if (!IsNumberItem(record) || record->id > 722 || (shown != nullptr && !shown(record))) {
            continue; // the device mode's own items
        }
        ctx->settings = asSet.get();
        const std::string before = ItemValueText(ctx, record);
        ctx->settings = block;
        const std::string after = ItemValueText(ctx, record);
        if (before != after) {
            line("changed  %-28s %s -> %s\n", ItemTableName(record).c_str(), before.c_str(),
                 after.c_str());
            ++changed;
        }
    }
    if (changed == 0) {
        lines += "the rules changed nothing else\n";
    }
    if (report != nullptr)
        *report += lines;
    else
        std::fputs(lines.c_str(), stdout);
    return kExitOk;
}

namespace {

// While the default lock is on, the new documents of users who are no
// administrator start from the locked defaults, not from the printer's
// default device mode: each value set that the lock holds otherwise is told.
void TellDefaultLockHolds(SettingContext* ctx, const std::vector<std::string>& pairs) {
    for (const AskedValue& asked : AskedValues(pairs)) {
        ItemRecord* record = FindSettingItem(ctx, asked.name);
        LONG_PTR locked = 0;
        if (record == nullptr || !IsNumberItem(record) ||
            !CfgLockedDefaultDiffers(ctx, StgRecordItem(record), StgReadRaw(ctx, record), &locked))
            continue;
        SettingsBlock* own = ctx->settings;
        ctx->settings = ctx->work->lockDefaultBlock;
        const std::string lockedText = TypedValueText(ctx, record);
        ctx->settings = own;
        std::printf("note: the default lock holds %s at %s for the new documents of users who "
                    "are no administrator; they start from %s once the lock is taken again "
                    "(zelphost lock NAME default on)\n",
                    ItemTableName(record).c_str(), lockedText.c_str(),
                    TypedValueText(ctx, record).c_str());
    }
}

int SetValues(SettingContext* ctx, const std::vector<std::string>& pairs,
              const std::string& outPath) {
    if (const int rc = ApplySetValues(ctx, pairs, "devmode"); rc != kExitOk)
        return rc;
    SettingsBlock* block = ctx->settings;
    if (!outPath.empty()) {
        // An application's device mode: as it leaves the driver, with this
        // driver's capabilities in the common block; the printer keeps its own.
        StgBuildCommonCaps(ctx);
        StgCompleteHandedOutFields(ctx);
        const int written = WriteDevmodeBytes(outPath, block->bytes, StgDevmodeSize);
        if (written == kExitOk) {
            std::printf("written to %s (%u bytes); the printer's default is unchanged\n",
                        outPath.c_str(), StgDevmodeSize);
        }
        return written;
    }
    const int rc = StoreDefaultDevmode(ctx, block->bytes);
    if (rc == 0) {
        std::printf("stored as the printer's default device mode\n");
        TellDefaultLockHolds(ctx, pairs);
    }
    return rc;
}

// ---------------------------------------------------------------------------
// --merge FILE: a caller's device mode merged as an application's document
// properties call hands it in.

// The roads a device mode can be merged by, with the flag word of each.
struct MergeRoad {
    const char* name;
    DWORD flags;
    const char* what;
};
constexpr MergeRoad kMergeRoads[] = {
    {"document", kDocumentPropsMerge, "an application's document properties, no dialog"},
    {"dialog", kRoadDocSheets | 0xE, "the document property sheets (prompt)"},
    {"capabilities", kRoadDeviceCaps, "a device-capabilities query"},
    {"print-query", kRoadPrintQuery, "the spooler's print query"},
};

const MergeRoad* FindRoad(const std::string& name) {
    for (const MergeRoad& road : kMergeRoads) {
        if (name == road.name) {
            return &road;
        }
    }
    return nullptr;
}

const char* StepReason(StgMergeStep step, bool converted) {
    switch (step) {
    case kMergeStepPrompt:
        return "merge: the road's prompt flag";
    case kMergeStepInput:
        return converted ? "conversion rules (older device mode of this driver)"
                         : "the caller's device mode";
    case kMergeStepCommon:
        return "rule: the common block's instructions";
    case kMergeStepPrivate:
        return "kept: the printer's own value";
    case kMergeStepDescription:
        return "the description's defaults";
    case kMergeStepImageForm:
        return "image-form job";
    case kMergeStepServerLocks:
        return "lock: the print server's administrator locks";
    case kMergeStepPublic:
        return "public-field rules";
    case kMergeStepCompanions:
        return "environment: companion applications";
    case kMergeStepJobControl:
        return "job control";
    case kMergeStepStoredItems:
        return "stored item of the printer";
    case kMergeStepLocalLocks:
        return "lock: the administrator's locks of the printer";
    case kMergeStepValidate:
        return "validation";
    case kMergeStepFinish:
        return "merge: always set";
    case kMergeStepTransacts:
        return "rule: Transact";
    case kMergeStepDerived:
        return "derived from other settings";
    }
    return "merge";
}

// The items worth comparing: stored ones (built-in conditions are computed
// on every read).
bool IsStoredItem(const ItemRecord* record) {
    return !DscIsConditionItem(static_cast<DWORD>(record->id));
}

std::string ValueIn(SettingContext* ctx, SettingsBlock* block, const ItemRecord* record) {
    SettingsBlock* own = ctx->settings;
    ctx->settings = block;
    std::string text = ItemValueText(ctx, record);
    ctx->settings = own;
    return text;
}

// Follows the merge step by step: the last step that changed each item.
struct MergeTrace {
    std::unique_ptr<SettingsBlock> previous;
    std::vector<int> lastStep; // per item record, -1 when no step changed it

    static void AfterStep(void* user, SettingContext* ctx, StgMergeStep step) {
        auto* trace = static_cast<MergeTrace*>(user);
        for (WORD i = 0; i < ctx->items.count; ++i) {
            const ItemRecord* record = &ctx->items.first[i];
            if (IsStoredItem(record) &&
                ValueIn(ctx, trace->previous.get(), record) != ItemValueText(ctx, record)) {
                trace->lastStep[i] = static_cast<int>(step);
            }
        }
        *trace->previous = *ctx->settings;
    }
};

std::string Reason(SettingContext* ctx, const ItemRecord* record, int step, bool converted) {
    const std::string lock = LockHolding(ctx, record);
    if (step < 0) {
        return lock.empty() ? "kept: the printer's own value"
                            : "lock: " + lock + " (the printer's own value kept)";
    }
    if (record->id == 689 && step == kMergeStepPrivate) { // zdmLockPrnMethod
        return "lock: the administrator's print-type lock";
    }
    if (step == kMergeStepStoredItems && !lock.empty()) {
        return "lock: " + lock;
    }
    return StepReason(static_cast<StgMergeStep>(step), converted);
}

const char* InputKind(const std::vector<BYTE>& input) {
    if (StgIsDevmodeExact(input.data(), input.size())) {
        return "this driver's device mode";
    }
    if (StgIsDevmodeSameModel(input.data(), input.size())) {
        return StgCompareDevmodeVersion(input.data(), input.size()) == 1
                   ? "an older device mode of this driver (converted)"
                   : "a device mode of this model it cannot use (its public part only)";
    }
    return "a foreign device mode (its public part only)";
}

int WriteDevmodeBytes(const std::string& path, const BYTE* bytes, std::size_t size) {
    std::string why;
    return WriteWholeFile(path, bytes, size, why) ? kExitOk : Fail(why);
}

// The public fields by their dmFields bits: offset and size in DEVMODEW.
struct PublicField {
    DWORD bit;
    DWORD offset;
    DWORD size;
};
#define ZELP_FIELD(bit, member)                                                                    \
    { bit, offsetof(DEVMODEW, member), sizeof(DEVMODEW::member) }
constexpr PublicField kPublicFields[] = {
    ZELP_FIELD(DM_ORIENTATION, dmOrientation),
    ZELP_FIELD(DM_PAPERSIZE, dmPaperSize),
    ZELP_FIELD(DM_PAPERLENGTH, dmPaperLength),
    ZELP_FIELD(DM_PAPERWIDTH, dmPaperWidth),
    ZELP_FIELD(DM_SCALE, dmScale),
    ZELP_FIELD(DM_COPIES, dmCopies),
    ZELP_FIELD(DM_DEFAULTSOURCE, dmDefaultSource),
    ZELP_FIELD(DM_PRINTQUALITY, dmPrintQuality),
    ZELP_FIELD(DM_COLOR, dmColor),
    ZELP_FIELD(DM_DUPLEX, dmDuplex),
    ZELP_FIELD(DM_YRESOLUTION, dmYResolution),
    ZELP_FIELD(DM_TTOPTION, dmTTOption),
    ZELP_FIELD(DM_COLLATE, dmCollate),
    ZELP_FIELD(DM_FORMNAME, dmFormName),
    ZELP_FIELD(DM_LOGPIXELS, dmLogPixels),
    ZELP_FIELD(DM_BITSPERPEL, dmBitsPerPel),
    ZELP_FIELD(DM_PELSWIDTH, dmPelsWidth),
    ZELP_FIELD(DM_PELSHEIGHT, dmPelsHeight),
    ZELP_FIELD(DM_DISPLAYFLAGS, dmNup),
    ZELP_FIELD(DM_DISPLAYFREQUENCY, dmDisplayFrequency),
    ZELP_FIELD(DM_ICMMETHOD, dmICMMethod),
    ZELP_FIELD(DM_ICMINTENT, dmICMIntent),
    ZELP_FIELD(DM_MEDIATYPE, dmMediaType),
    ZELP_FIELD(DM_DITHERTYPE, dmDitherType),
};
#undef ZELP_FIELD

// The item's name, its symbol for an item without one, else its id.
std::string ShownName(const ItemRecord* record) {
    std::string name = ItemTableName(record);
    if (name.empty() && record->symbolId != 0) {
        name = SymbolName(record->symbolId);
    }
    return name.empty() ? "item " + std::to_string(record->id) : name;
}

int MergeFile(SettingContext* ctx, const std::vector<BYTE>& input, const MergeRoad& road,
              const std::string& outPath) {
    // What the caller asked for: its device mode over the printer's, as far
    // as this driver can read it.
    auto asGiven = std::make_unique<SettingsBlock>(*ctx->settings);
    std::vector<BYTE> held(StgDevmodeSize, 0);
    std::memcpy(held.data(), ctx->settings->bytes, StgDevmodeSize);
    StgCopyInputDevmode(input.data(), input.size(), held.data(), held.size());
    const bool converted = StgIsDevmodeSameModel(input.data(), input.size()) &&
                           !StgIsDevmodeExact(input.data(), input.size()) &&
                           StgCompareDevmodeVersion(input.data(), input.size()) == 1;
    if (StgIsDevmodeExact(held.data(), held.size()) || converted) {
        std::memcpy(asGiven->bytes + StgPublicDevmodeSize, held.data() + StgPublicDevmodeSize,
                    StgDevmodeSize - StgPublicDevmodeSize);
        StgStampAreaOffsets(asGiven->bytes);
    }
    // Of the public part, the fields the caller flagged.
    const DWORD fields = StgReadU32(held.data() + offsetof(DEVMODEW, dmFields));
    for (const PublicField& field : kPublicFields) {
        if ((fields & field.bit) != 0) {
            std::memcpy(asGiven->bytes + field.offset, held.data() + field.offset, field.size);
        }
    }

    MergeTrace trace;
    trace.previous = std::make_unique<SettingsBlock>(*ctx->settings);
    trace.lastStep.assign(ctx->items.count, -1);
    const StgMergeObserver observer{&MergeTrace::AfterStep, &trace};
    if (!StgMergeDevmodeObserved(ctx, input.data(), input.size(), road.flags, &observer)) {
        return Fail("the merge ran out of memory; nothing was merged");
    }
    std::printf("merged:           %s (%zu bytes)\n", InputKind(input), input.size());
    std::printf("road:             %s: %s, flags 0x%08X\n", road.name, road.what, road.flags);
    PrintDevmode(ctx, "the printer's settings with the merged device mode");
    int changed = 0;
    for (WORD i = 0; i < ctx->items.count; ++i) {
        const ItemRecord* record = &ctx->items.first[i];
        if (!IsStoredItem(record)) {
            continue;
        }
        const std::string before = ValueIn(ctx, asGiven.get(), record);
        const std::string after = ItemValueText(ctx, record);
        if (before == after) {
            continue;
        }
        if (changed++ == 0) {
            std::printf("changed by the merge (as handed in -> merged: reason):\n");
        }
        std::printf("  %-32s %s -> %s: %s\n", ShownName(record).c_str(), before.c_str(),
                    after.c_str(), Reason(ctx, record, trace.lastStep[i], converted).c_str());
    }
    if (changed == 0) {
        std::printf("the merge changed nothing that was handed in\n");
    }
    // A job printed with it holds what the administrator locked, whatever
    // this road keeps: told here as a print tells it.
    ReportReplacedStoredValues("devmode", ctx->printer, input, true);
    if (outPath.empty()) {
        return kExitOk;
    }
    // As the device mode leaves the driver: with this driver's capabilities
    // in the common block.
    StgBuildCommonCaps(ctx);
    const int rc = WriteDevmodeBytes(outPath, ctx->settings->bytes, StgDevmodeSize);
    if (rc == kExitOk) {
        std::printf("written to %s (%u bytes)\n", outPath.c_str(), StgDevmodeSize);
    }
    return rc;
}

int DevmodeRun(const HostArgs& args) {
    const std::string& printer = args.operands[0];
    const std::vector<std::string> pairs = args.Values("--set");
    for (const std::string& pair : pairs) {
        const size_t eq = pair.find('=');
        if (eq == std::string::npos || eq == 0) {
            return UsageError(*args.verb, "--set takes ITEM=VALUE, not '" + pair + "'");
        }
    }
    const bool merge = args.Has("--merge");
    if (merge && !pairs.empty()) {
        return UsageError(*args.verb, "--merge and --set cannot be given together");
    }
    if (args.Has("--road") && !merge) {
        return UsageError(*args.verb, "--road goes with --merge FILE");
    }
    if (args.Has("--out") && !merge && pairs.empty()) {
        return UsageError(*args.verb, "--out goes with --merge FILE or --set ITEM=VALUE");
    }
    const MergeRoad* road = FindRoad(args.Value("--road", "document"));
    if (road == nullptr) {
        return UsageError(*args.verb, "--road is document, dialog, capabilities or print-query, "
                                      "not '" +
                                          args.Value("--road") + "'");
    }
    std::vector<BYTE> input;
    if (merge) {
        std::string why;
        if (!ReadDevmodeBytes(args.Value("--merge"), input, why)) {
            return Fail(why + "; nothing merged");
        }
    }
    HANDLE h = nullptr;
    int exitCode = kExitOk;
    if (merge) {
        // Loaded as an entry point loads it: the stored items too.
        SettingContext* ctx = OpenPrinterSettings(printer, &h, &exitCode);
        if (ctx == nullptr) {
            return exitCode;
        }
        const int rc = MergeFile(ctx, input, *road, args.Value("--out"));
        StgFreeContext(ctx, kCloseFreeNow);
        ClosePrinter(h);
        return rc;
    }
    // Setting values reads the stored device mode, changes it and writes it
    // back: under the settings mutex every process of the machine shares,
    // so that a change another process makes meanwhile is not lost.
    std::optional<StgGlobalMutexScope> changing;
    if (!pairs.empty())
        changing.emplace(nullptr);
    if (!OpenNamedPrinter(printer, &h, &exitCode)) {
        return exitCode;
    }
    const bool stored = HasStoredDevmode(h);
    // With the stored items, whose lock items say what may not change.
    SettingContext* ctx =
        StgOpenContextLoadMode(h, h, nullptr, kLoadSettings | kModeDeviceConfig, kKindGeneral);
    if (ctx == nullptr || ctx->settings == nullptr) {
        StgFreeContext(ctx, kCloseFreeNow);
        const std::string why = PrinterDescriptionTrouble(h);
        ClosePrinter(h);
        return Fail("cannot open the settings of printer \"" + printer + "\": " + why);
    }
    int rc = kExitOk;
    if (pairs.empty()) {
        PrintDevmode(ctx, stored ? "the printer's stored device mode (or the defaults it was "
                                   "refused for)"
                                 : "the defaults");
        // What a job replaces of it (a setting kept from before a unit was
        // removed) is told.
        ReportReplacedStoredValues("devmode", h, {});
    } else {
        rc = SetValues(ctx, pairs, args.Value("--out"));
    }
    StgFreeContext(ctx, kCloseFreeNow);
    ClosePrinter(h);
    return rc;
}

const HostOption kDevmodeOptions[] = {
    {"--set", "ITEM=VALUE",
     "set a number item (id, name or ZPD_ symbol) to a number or an option's word or text", false,
     true},
    {"--merge", "FILE", "merge the device mode in FILE as an application hands it in"},
    {"--out", "FILE",
     "write the merged device mode (--merge) or the set one (--set, the printer's default kept) "
     "to FILE"},
    {"--road", "ROAD", "with --merge: document (default), dialog, capabilities or print-query"},
};

} // namespace

std::string ItemTableName(const ItemRecord* record) {
    return U(record->side != nullptr ? record->side->name : nullptr);
}

int StoreDefaultDevmode(SettingContext* ctx, const BYTE* devmode) {
    // Through a handle that may change the printer (the spooler refuses it
    // to a user who may not).
    const WCHAR* printerName = StgGetPrinterName(ctx);
    std::u16string name = printerName != nullptr ? printerName : u"";
    PRINTER_DEFAULTSW access{};
    access.DesiredAccess = PRINTER_ALL_ACCESS;
    HANDLE admin = nullptr;
    if (!OpenPrinterW(name.data(), &admin, &access)) {
        return Fail("cannot change printer \"" + U(name) + "\": " + ErrorText(GetLastError()) +
                    "; nothing stored");
    }
    DWORD needed = 0;
    GetPrinterW(admin, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    int rc = kExitOk;
    if (needed == 0 || !GetPrinterW(admin, 2, info.data(), needed, &needed)) {
        rc = Fail("cannot read the printer's information: " + ErrorText(GetLastError()));
    } else {
        std::vector<BYTE> copy(devmode, devmode + StgDevmodeSize);
        reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode =
            reinterpret_cast<DEVMODEW*>(copy.data());
        if (!SetPrinterW(admin, 2, info.data(), 0)) {
            rc = Fail("cannot store the device mode: " + ErrorText(GetLastError()));
        } else if (!CfgStorePrintersPrintType(ctx)) {
            // The printer's print type is kept in the driver ini, where
            // every user's documents start from it.
            rc =
                Fail("cannot store the print type in the driver ini: " + ErrorText(GetLastError()));
        }
    }
    ClosePrinter(admin);
    return rc;
}

const HostVerb kDevmodeVerb = {
    "devmode",
    "NAME",
    1,
    1,
    kDevmodeOptions,
    "show a printer's device mode, set values in it, or merge one into it",
    "Builds the device mode of printer NAME as a settings context does (from\n"
    "the printer's stored device mode when it holds one of this driver, else\n"
    "from the defaults) and shows its public fields and the stamp of its\n"
    "private part.  With --set, writes each value through the validation,\n"
    "runs the rules, shows what they changed and stores the result as the\n"
    "printer's default device mode.  A value the description or an item's\n"
    "built-in rule refuses is named with its item, value and rule, and\n"
    "nothing is stored then (exit status 1); so is a setting an administrator\n"
    "locked (see lock), for every user but an administrator.  With --set and\n"
    "--out FILE, the device mode is written to FILE as an application would\n"
    "hand it in (print --devmode FILE prints with it) and the printer's\n"
    "default is left as it was.\n"
    "With --merge FILE, reads a device mode from FILE as an application hands\n"
    "it to the driver (public part, and the private part when it is this\n"
    "driver's), merges and validates it by the flag word of a calling road\n"
    "(--road: document properties without a dialog, the document property\n"
    "sheets, a device-capabilities query or the spooler's print query),\n"
    "shows the result and every item the merge changed against what was\n"
    "handed in, with the reason (a rule, a lock, the validation, a value the\n"
    "printer keeps).  --out FILE writes the merged device mode (1236 bytes).\n"
    "A file that cannot be a device mode is refused with the reason.",
    DevmodeRun};

} // namespace zelp::host
