// Formatting of the job-start, page-start and page-end command lists.
#include "graphics/gr_job_text.h"

#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "graphics/gr_special_items.h"
#include "platform/gdi/gdi_engine.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/job_set_line.h"
#include "settings/text_convert.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr WORD kTypeValueTextWide = 13; // the wide text code of the stored items
constexpr std::size_t kFontNameBytes = 32;

// The snapshot of the last measure pass on this thread, for the fill pass of
// the same packet.
struct PendingPacket {
    SettingContext* ctx;
    int slot;
    BOOL held;
    GrCommandTextSnapshot snapshot;
};
thread_local PendingPacket pending{};

LONG BuildList(SettingContext* ctx, int slot, DWORD length, char* buffer, DWORD* outLength) {
    if (outLength != nullptr) {
        *outLength = 0;
    }
    const DescImage* image = DscContextImage(ctx);
    DscCommandBlockView block =
        image != nullptr ? DscImageCommands(image, slot) : DscCommandBlockView{};
    if (!block) {
        return 0;
    }
    const bool fill = length != 0 && buffer != nullptr;
    GrCommandTextSnapshot fresh{};
    GrCommandTextSnapshot* snapshot = &fresh;
    if (!fill) {
        pending = {ctx, slot, TRUE, {}};
        snapshot = &pending.snapshot;
    } else if (pending.held && pending.ctx == ctx && pending.slot == slot) {
        snapshot = &pending.snapshot;
    }
    const LONG result = GrFormatCommandList(ctx, block, length, buffer, outLength, snapshot);
    if (fill) {
        pending.held = FALSE;
    }
    return result;
}

// A UTF-16 font name (32 characters at most) in at most 31 bytes.
void AppendFontName(std::string& line, const WCHAR* name) {
    WCHAR bounded[33] = {};
    for (int i = 0; i < 32 && name[i] != 0; ++i) {
        bounded[i] = name[i];
    }
    char text[kFontNameBytes];
    GrCopySafeWideText(text, sizeof text, bounded);
    line += text;
}

// Ends a font line: its last character becomes a quote, then " \r\n".
void EndFontLine(std::string& line, GrTextCursor& cursor) {
    line.back() = '"';
    line += " \r\n";
    GrAppendBytes(cursor, line.data(), line.size());
}

} // namespace

// ---------------------------------------------------------------------------
// Appending

void GrAppendBytes(GrTextCursor& cursor, const char* text, std::size_t length) {
    if (length == 0) {
        return;
    }
    if (length > 0x7FFFFFFF - static_cast<std::size_t>(cursor.position)) {
        cursor.overflow = TRUE;
        return;
    }
    if (cursor.buffer != nullptr) {
        if (cursor.overflow || cursor.position + static_cast<LONG>(length) > cursor.capacity) {
            cursor.overflow = TRUE;
        } else {
            std::memcpy(cursor.buffer + cursor.position, text, length);
            cursor.buffer[cursor.position + length] = 0;
        }
    }
    cursor.position += static_cast<LONG>(length);
}

void GrAppendText(GrTextCursor& cursor, const char* text) {
    if (text != nullptr) {
        GrAppendBytes(cursor, text, std::strlen(text));
    }
}

void GrAppendCommandText(DscNodeView node, const char* text, GrTextCursor& cursor) {
    if (node) {
        GrAppendText(cursor, node.prefix());
    }
    GrAppendText(cursor, text);
    if (node) {
        GrAppendText(cursor, node.suffix());
    }
}

void GrAppendSetLine(const char* key, const char* value, GrTextCursor& cursor) {
    StgWriteJobSetLine(key, value, [&cursor](const char* piece) { GrAppendText(cursor, piece); });
}

void GrAppendDecimal(GrTextCursor& cursor, LONG value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    GrAppendText(cursor, text);
}

char* GrCopySafeWideText(char* out, std::size_t size, const WCHAR* text) {
    if (out == nullptr || size == 0) {
        return out;
    }
    std::memset(out, 0, size);
    if (text != nullptr && text[0] != 0) {
        StgWideToAnsi(out, text, static_cast<INT>(size));
        out[size - 1] = 0;
    }
    return StgMakeSafeCommandText(out);
}

const ENG_TIME_FIELDS& GrSnapshotTime(GrTextCursor& cursor) {
    static thread_local ENG_TIME_FIELDS scratch;
    GrCommandTextSnapshot* s = cursor.snapshot;
    if (s == nullptr) {
        EngQueryLocalTime(&scratch);
        return scratch;
    }
    if (!s->timeTaken) {
        EngQueryLocalTime(&s->time);
        s->timeTaken = TRUE;
    }
    return s->time;
}

// ---------------------------------------------------------------------------
// Lists

LONG GrBuildJobHeaderText(SettingContext* ctx, DWORD length, char* buffer, DWORD* outLength) {
    return BuildList(ctx, kDscCommandsJobStart, length, buffer, outLength);
}

LONG GrBuildPageHeaderText(SettingContext* ctx, DWORD length, char* buffer, DWORD* outLength) {
    return BuildList(ctx, kDscCommandsPageStart, length, buffer, outLength);
}

LONG GrBuildPageTrailerText(SettingContext* ctx, DWORD length, char* buffer, DWORD* outLength) {
    return BuildList(ctx, kDscCommandsPageEnd, length, buffer, outLength);
}

LONG GrFormatCommandList(SettingContext* ctx, DscCommandBlockView block, DWORD length, char* buffer,
                         DWORD* outLength, GrCommandTextSnapshot* snapshot) {
    const bool fill = length != 0 && buffer != nullptr;
    if (fill && length > 0x7FFFFFFE) {
        return -1;
    }
    GrTextCursor cursor{0, fill ? buffer : nullptr, fill ? static_cast<LONG>(length) : 0, FALSE,
                        snapshot};
    if (fill) {
        buffer[0] = 0;
    }
    LONG result = GrFormatCommandBlock(ctx, block, cursor);
    if (cursor.overflow) {
        result = -1; // more text than measured (or than a 32-bit length holds)
    }
    if (result >= 0 && !fill && result == 0 && cursor.position > 0) {
        result = 1;
    }
    if (outLength != nullptr) {
        *outLength = result >= 0 ? static_cast<DWORD>(cursor.position) : 0;
    }
    return result;
}

LONG GrFormatCommandBlock(SettingContext* ctx, DscCommandBlockView block, GrTextCursor& cursor) {
    if (!block) {
        return 0;
    }
    const RuleWord* condition = block.condition();
    DscCommandNodeView list = condition == nullptr || DscEvalRuleCode(condition, ctx) != 0
                                  ? block.thenList()
                                  : block.elseList();
    return list ? GrFormatCommandNodes(ctx, list, cursor) : 0;
}

LONG GrFormatCommandNodes(SettingContext* ctx, DscCommandNodeView first, GrTextCursor& cursor) {
    LONG result = 0;
    for (DscCommandNodeView node = first; node; node = node.next()) {
        switch (node.kind()) {
        case kCommandNodeItem:
            result = GrFormatItemCommand(ctx, node, cursor);
            break;
        case kCommandNodeText: {
            const char* text = node.text();
            const ULONGLONG size = node.textLength();
            if (text != nullptr && size > 1) {
                GrAppendBytes(cursor, text, strnlen(text, static_cast<std::size_t>(size - 1)));
            }
            break;
        }
        case kCommandNodeConditional:
            result = GrFormatCommandBlock(ctx, node.block(), cursor);
            break;
        case kCommandNodeFonts:
            result = GrFormatDeviceFontIdLine(ctx, cursor);
            break;
        default:
            result = -1;
            break;
        }
        if (result == -1 || cursor.overflow) {
            return -1;
        }
    }
    return result;
}

DscNodeView GrFindCommandNode(SettingContext* ctx, WORD symbol, WORD variant) {
    const DescImage* image = DscContextImage(ctx);
    if (image == nullptr) {
        return {};
    }
    for (DscNodeView node = DscImageFirstNode(image); node; node = node.next()) {
        if (node.symbol() == symbol &&
            (node.variant() == variant || (node.type() & kDscTypeIdentity) != 0)) {
            return node;
        }
    }
    return {};
}

LONG GrFormatItemCommand(SettingContext* ctx, DscCommandNodeView command, GrTextCursor& cursor) {
    const ItemRecord* record = StgFindItemBySymbol(ctx, SymbolFromNumber(command.symbol()));
    DscNodeView node = GrFindCommandNode(ctx, command.symbol(), command.variant());
    if (record == nullptr || !node) {
        return -1;
    }
    const LONG_PTR option = StgReadOption(ctx, record);
    if (record->jobCommandKind != 0 &&
        GrFormatSpecialItem(ctx, record, option, node, cursor) != 0) {
        return 0;
    }
    const WORD type = node.type() & static_cast<WORD>(~kDscTypeIdentity);
    if ((type & kDscTypeUnknown) != 0) {
        return 0;
    }
    using Formatter =
        LONG (*)(SettingContext*, LONG_PTR, DscNodeView, const ItemRecord*, GrTextCursor&);
    static constexpr struct {
        WORD type;
        Formatter format;
    } kFormatters[] = {
        {kDscTypePickOne, GrFormatSelectValue},  {kDscTypeBoolean, GrFormatOnOffValue},
        {kDscTypeNumeric, GrFormatScaledNumber}, {kDscTypeString, GrFormatStringValue},
        {kDscTypePickPage, GrFormatSelectValue}, {kDscTypePickSlot, GrFormatSelectValue},
        {kDscTypeFontTbl, GrFormatSelectValue},  {0, nullptr},
    };
    LONG result = 0;
    for (const auto& entry : kFormatters) {
        if (entry.format == nullptr) {
            break;
        }
        if (entry.type == type) {
            result = entry.format(ctx, option, node, record, cursor);
            break;
        }
    }
    if (type == kDscTypeFontTbl) {
        GrFormatSubFontTableLine(ctx, option, node, cursor);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Value formatters

DscOptionView GrFindCommandOption(DscNodeView node, LONG_PTR option) {
    const ULONGLONG wanted = static_cast<ULONGLONG>(option) & 0xFFFF;
    for (DscOptionView o = node.options(); o; o = o.next()) {
        if (o.value() == wanted) {
            return o;
        }
    }
    return {};
}

LONG GrFormatSelectValue(SettingContext*, LONG_PTR option, DscNodeView node, const ItemRecord*,
                         GrTextCursor& cursor) {
    DscOptionView chosen = GrFindCommandOption(node, option);
    if (chosen && chosen.command() != nullptr) {
        GrAppendCommandText(node, chosen.command(), cursor);
    }
    return 0;
}

LONG GrFormatOnOffValue(SettingContext*, LONG_PTR option, DscNodeView node, const ItemRecord*,
                        GrTextCursor& cursor) {
    DscBooleanView record = node.booleanRecord();
    if (!record) {
        return 0;
    }
    const char* text = option != 0 ? record.onText() : record.offText();
    if (text != nullptr) {
        GrAppendCommandText(node, text, cursor);
    }
    return 0;
}

LONG GrFormatScaledNumber(SettingContext*, LONG_PTR option, DscNodeView node, const ItemRecord*,
                          GrTextCursor& cursor) {
    NumericRecord numeric{};
    if (!node.numericRecord(&numeric)) {
        return 0;
    }
    const auto multiplier = static_cast<WORD>(numeric.multiplier);
    const auto divisor = static_cast<WORD>(numeric.divisor);
    if (divisor == 0) {
        return 0; // a NumericValue without its divisor: nothing to scale by
    }
    // Signed: a negative setting stays negative.
    const LONGLONG scaled = static_cast<LONGLONG>(option) * multiplier / divisor;
    char text[16];
    std::snprintf(text, sizeof text, "%d",
                  static_cast<int>(static_cast<DWORD>(static_cast<ULONGLONG>(scaled))));
    GrAppendCommandText(node, text, cursor);
    return 0;
}

LONG GrFormatStringValue(SettingContext* ctx, LONG_PTR, DscNodeView node, const ItemRecord* record,
                         GrTextCursor& cursor) {
    const BYTE* storage = StgItemStorage(ctx, record);
    if (storage == nullptr) {
        return -1;
    }
    const ValueDescriptor d = StgItemDescriptor(record);
    const DWORD size = StgDescriptorSize(d);
    const DWORD type = StgDescriptorType(d);
    std::unique_ptr<char[]> text;
    if (StgIsWideType(type) || type == kTypeValueTextWide) {
        const DWORD chars = size / 2;
        std::unique_ptr<WCHAR[]> wide(new (std::nothrow) WCHAR[chars + 1]());
        text.reset(new (std::nothrow) char[2 * chars + 2]());
        if (!wide || !text) {
            return 0;
        }
        std::memcpy(wide.get(), storage, 2 * chars);
        GrCopySafeWideText(text.get(), 2 * chars + 2, wide.get());
    } else {
        text.reset(new (std::nothrow) char[size + 1]());
        if (!text) {
            return 0;
        }
        std::memcpy(text.get(), storage, size);
        StgMakeSafeCommandText(text.get());
    }
    if (text[0] != 0) {
        GrAppendCommandText(node, text.get(), cursor);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Built-in font lines

LONG GrFormatDeviceFontIdLine(SettingContext* ctx, GrTextCursor& cursor) {
    const auto count = static_cast<SHORT>(StgGetItem(ctx, SettingItem::zdmDeviceFontNum));
    const auto* table = reinterpret_cast<const DeviceFontRecord*>(StgGetItem(ctx, kDeviceFontItem));
    if (table == nullptr || count <= 0) {
        return 0;
    }
    std::string line = "@PJL SET DEVFONTID = \"";
    for (SHORT i = 0; i < count; ++i) {
        const DWORD id = static_cast<DWORD>(table[i].fontId) & 0xFFFF;
        if (id == 0xFFFF) {
            continue;
        }
        char digits[8];
        std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(id));
        line += digits;
        line += '+';
        AppendFontName(line, table[i].name);
        line += '/';
    }
    EndFontLine(line, cursor);
    return 0;
}

LONG GrFormatSubFontTableLine(SettingContext* ctx, LONG_PTR option, DscNodeView node,
                              GrTextCursor& cursor) {
    DscOptionView chosen = GrFindCommandOption(node, option);
    if (!chosen || node.layout() != kDscOptionsFonts || chosen.pairCount() == 0) {
        return 0;
    }
    const auto count = static_cast<SHORT>(StgGetItem(ctx, SettingItem::zdmFontTableNum));
    const auto* table =
        reinterpret_cast<const FontSubstitutionRecord*>(StgGetItem(ctx, kFontTableItem));
    if (table == nullptr || count <= 0) {
        return 0;
    }
    std::string line = "@PJL SET SUBFONTTABLE = \"";
    for (SHORT i = 0; i < count; ++i) {
        AppendFontName(line, table[i].trueTypeFace);
        line += '+';
        AppendFontName(line, table[i].deviceFont);
        line += '/';
    }
    EndFontLine(line, cursor);
    return 0;
}
