// zelphost devmode NAME: the printer's device mode as a settings context
// builds it (the stored one when the spooler holds one of this driver,
// else the defaults): the public fields and the stamp of the private part.
// zelphost devmode NAME --set ITEM=VALUE [--set ...]: writes the values through the
// validation, runs the rules, prints what they changed and stores the
// result as the printer's default device mode.  A refused value names the
// item, the value and the rule; nothing is stored then.
#include "host/description_file.h"
#include "host/host.h"

#include "description/desc_image.h"
#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "platform/errors.h"
#include "platform/machine.h"
#include "platform/spooler.h"
#include "settings/context_open.h"
#include "settings/item_access.h"
#include "settings/item_validate.h"
#include "settings/private_devmode.h"
#include "settings/private_fields.h"
#include "settings/settings_build.h"
#include "settings/vocab_lookup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

constexpr DWORD kLastPublicItem = 34;

std::string ItemName(const ItemRecord* record) {
    return U(record->side != nullptr ? record->side->name : nullptr);
}

bool IsNumberItem(const ItemRecord* record) {
    const DWORD type = StgDescriptorType(StgItemDescriptor(record));
    return StgIsBitType(type) || StgIsIntegerType(type);
}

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

void PrintDevmode(SettingContext* ctx, bool stored) {
    const BYTE* dm = ctx->settings->bytes;
    std::printf("printer:          %s\n", U(StgGetPrinterName(ctx)).c_str());
    std::printf("built from:       %s\n",
                stored ? "the printer's stored device mode (or the defaults it was refused for)"
                       : "the defaults");
    std::printf("public fields:\n");
    for (DWORD id = 1; id <= kLastPublicItem; ++id) {
        const ItemRecord* record = StgFindItem(ctx, id);
        if (record != nullptr) {
            std::printf("  %-22s %s\n", ItemName(record).c_str(),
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

ItemRecord* FindByName(SettingContext* ctx, const std::string& name) {
    for (WORD i = 0; i < ctx->items.count; ++i) {
        ItemRecord* record = &ctx->items.first[i];
        if (!name.empty() && ItemName(record) == name) {
            return record;
        }
    }
    return nullptr;
}

// A number, or the name of one of the item's option constants (its stored
// value through the item's map).
bool ParseValue(SettingContext* ctx, ItemRecord* record, const std::string& text, LONG_PTR* value) {
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(text.c_str(), &end, 0);
    if (!text.empty() && end != nullptr && *end == 0 && errno == 0) {
        *value = static_cast<LONG_PTR>(n);
        return true;
    }
    const ConstantRecord* constant = StgFindConstantByName(text.c_str());
    if (constant == nullptr || constant->itemId != record->id) {
        return false;
    }
    *value = StgOptionToRaw(ctx, record, constant->value);
    return true;
}

std::string SymbolName(WORD symbol) {
    const SymbolRecord* s = StgFindSymbolById(symbol);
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
    const WORD type = static_cast<WORD>(DscGetNodeTypeWord(node) & ~kDscTypeFlagBits);
    switch (StgCheckItemValue(record, id, value, ctx, node)) {
    case kCheckRefused:
        if (type == kDscTypeBoolean) {
            return where + ": a Boolean is 0 or 1";
        }
        if (type == kDscTypeNumeric) {
            INT minimum = 0;
            INT maximum = 0;
            DscGetNodeNumericRecord(node, nullptr, &minimum, &maximum);
            return where + ": outside " + std::to_string(minimum) + " to " +
                   std::to_string(maximum);
        }
        return where + ": not one of its options";
    case kCheckExcluded:
        return where + ": excluded by a constraint under the current settings";
    default:
        return "";
    }
}

struct Assignment {
    ItemRecord* record;
    std::string text;
};

int SetValues(SettingContext* ctx, const std::vector<std::string>& pairs) {
    std::vector<Assignment> assignments;
    for (const std::string& pair : pairs) {
        const size_t eq = pair.find('='); // the form was checked before the printer was opened
        const std::string name = pair.substr(0, eq);
        ItemRecord* record = FindByName(ctx, name);
        if (record == nullptr) {
            return Fail("no setting item \"" + name + "\"");
        }
        if (!IsNumberItem(record)) {
            return Fail("item " + name + " holds a text; only number items can be set here");
        }
        assignments.push_back({record, pair.substr(eq + 1)});
    }
    SettingsBlock* block = ctx->settings;
    const auto saved = std::make_unique<SettingsBlock>(*block);
    for (const Assignment& a : assignments) {
        const std::string name = ItemName(a.record);
        LONG_PTR value = 0;
        if (!ParseValue(ctx, a.record, a.text, &value)) {
            return Fail("value \"" + a.text + "\" of " + name +
                        " is neither a number nor one of its option names");
        }
        // A setting an administrator locked stays as it is for everybody else.
        const std::string lock = LockHolding(ctx, a.record);
        if (!lock.empty() && !platform::Facts().administrator) {
            *block = *saved;
            return Fail("refused: " + name + "=" + a.text + ": " + name +
                        " is locked by the administrator: " + lock + "; nothing stored");
        }
        StgWriteRaw(ctx, a.record, value);
        const LONG_PTR stored = StgReadRaw(ctx, a.record);
        std::string rule = stored != value
                               ? "the item's storage (it would read " + std::to_string(stored) + ")"
                               : RefusalRule(ctx, a.record, stored);
        if (!rule.empty()) {
            *block = *saved;
            return Fail("refused: " + name + "=" + a.text + " breaks " + rule + "; nothing stored");
        }
    }
    // What the user set, then what the rules make of it.
    const auto asSet = std::make_unique<SettingsBlock>(*block);
    for (const Assignment& a : assignments) {
        DscRunNodeTransacts(DscFindEffectiveItemNode(ctx, static_cast<DWORD>(a.record->id)), ctx);
    }
    StgValidateAllItems(block, ctx, kPassKeep);
    StgRefreshDerivedSettings(block, ctx, 1);
    for (const Assignment& a : assignments) {
        std::printf("set      %-28s %s\n", ItemName(a.record).c_str(),
                    ItemValueText(ctx, a.record).c_str());
    }
    int changed = 0;
    for (WORD i = 0; i < ctx->items.count; ++i) {
        ItemRecord* record = &ctx->items.first[i];
        if (!IsNumberItem(record) || record->id > 722) {
            continue; // the device mode's own items
        }
        ctx->settings = asSet.get();
        const std::string before = ItemValueText(ctx, record);
        ctx->settings = block;
        const std::string after = ItemValueText(ctx, record);
        if (before != after) {
            std::printf("changed  %-28s %s -> %s\n", ItemName(record).c_str(), before.c_str(),
                        after.c_str());
            ++changed;
        }
    }
    if (changed == 0) {
        std::printf("the rules changed nothing else\n");
    }
    // Stored as the printer's default device mode, through a handle that
    // may change the printer (the spooler refuses it to a user who may not).
    const WCHAR* printerName = StgGetPrinterName(ctx);
    std::u16string name = printerName != nullptr ? printerName : u"";
    PRINTER_DEFAULTSW access{};
    access.DesiredAccess = PRINTER_ALL_ACCESS;
    HANDLE admin = nullptr;
    if (!OpenPrinterW(name.data(), &admin, &access)) {
        return Fail("cannot change printer \"" + U(name) + "\": " + ErrorText(GetLastError()) +
                    "; nothing stored");
    }
    const int rc = StoreDevmode(admin, block);
    ClosePrinter(admin);
    if (rc == 0) {
        std::printf("stored as the printer's default device mode\n");
    }
    return rc;
}

} // namespace

int StoreDevmode(HANDLE printer, const SettingsBlock* block) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    if (needed == 0 || !GetPrinterW(printer, 2, info.data(), needed, &needed)) {
        return Fail("cannot read the printer's information: " + ErrorText(GetLastError()));
    }
    std::vector<BYTE> devmode(block->bytes, block->bytes + StgDevmodeSize);
    reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode =
        reinterpret_cast<DEVMODEW*>(devmode.data());
    if (!SetPrinterW(printer, 2, info.data(), 0)) {
        return Fail("cannot store the device mode: " + ErrorText(GetLastError()));
    }
    return 0;
}

namespace {

int DevmodeRun(const HostArgs& args) {
    const std::string& printer = args.operands[0];
    const std::vector<std::string> pairs = args.Values("--set");
    for (const std::string& pair : pairs) {
        const size_t eq = pair.find('=');
        if (eq == std::string::npos || eq == 0) {
            return UsageError(*args.verb, "--set takes ITEM=VALUE, not '" + pair + "'");
        }
    }
    HANDLE h = nullptr;
    int exitCode = kExitOk;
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
        PrintDevmode(ctx, stored);
    } else {
        rc = SetValues(ctx, pairs);
    }
    StgFreeContext(ctx, kCloseFreeNow);
    ClosePrinter(h);
    return rc;
}

const HostOption kDevmodeOptions[] = {
    {"--set", "ITEM=VALUE", "set a number item (by name) to a number or an option name", false,
     true},
};

} // namespace

const HostVerb kDevmodeVerb = {
    "devmode",
    "NAME",
    1,
    1,
    kDevmodeOptions,
    "show a printer's device mode, or set values in it through validation",
    "Builds the device mode of printer NAME as a settings context does (from\n"
    "the printer's stored device mode when it holds one of this driver, else\n"
    "from the defaults) and shows its public fields and the stamp of its\n"
    "private part.  With --set, writes each value through the validation,\n"
    "runs the rules, shows what they changed and stores the result as the\n"
    "printer's default device mode.  A value the description or an item's\n"
    "built-in rule refuses is named with its item, value and rule, and\n"
    "nothing is stored then (exit status 1); so is a setting an administrator\n"
    "locked (see lock), for every user but an administrator.",
    DevmodeRun};

} // namespace zelp::host
