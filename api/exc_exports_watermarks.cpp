// The stored watermarks of a printer as blocks of command lines, one block
// per stamp of the asked kind.
#include "api/exc_command_line.h"
#include "api/exc_command_table.h"
#include "api/exc_engine_values.h"
#include "api/exc_session.h"
#include "api/exc_session_calls.h"

#include "api/exc_text_buffer.h"
#include "config/cfg_stamp_list.h"
#include "description/desc_image.h"
#include "platform/kernel/memory.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/library_memory.h"
#include "settings/settings_block.h"

#include <cstring>

namespace {

constexpr DWORD kBothKinds = 0xF0;

// The prefix of the node's command pair, without a closing double quote
// (the value brings its own quotes).
void AppendPrefix(TextBuffer* buffer, DscNodeView node) {
    const char* prefix = node.prefix();
    if (prefix == nullptr || prefix[0] == 0) {
        return;
    }
    ExcAppendText(buffer, prefix);
    if (buffer->length > 0 && buffer->text[buffer->length - 1] == '"') {
        buffer->text[--buffer->length] = 0;
    }
}

void AppendSuffix(TextBuffer* buffer, DscNodeView node) {
    const char* suffix = node.suffix();
    if (suffix == nullptr || suffix[0] == 0) {
        return;
    }
    ExcAppendText(buffer, suffix[0] == '"' ? suffix + 1 : suffix);
}

} // namespace

void ExcListWatermarks(TextBuffer* buffer, SettingContext* ctx, DWORD kind) {
    const WatermarkLineTable* table = ExcGetWatermarkLineTable();
    const DWORD start = buffer->length;
    for (DWORD i = 0; i < table->count; ++i) {
        const WatermarkLineRecord& record = table->records[i];
        if (record.kind != kind && (record.kind & kBothKinds) == 0) {
            continue;
        }
        if (record.valueType == kExcWatermarkFixedLine) {
            ExcAppendSetLine(buffer, kExcWatermarkOrderKey, kExcWatermarkOrderValue);
            continue;
        }
        if (!record.setting) {
            continue;
        }
        const DWORD setting = ItemId(*record.setting);
        const ItemNode* node = ExcFindItemNode(ctx, setting, 0);
        if (node == nullptr) {
            continue;
        }
        const DscNodeView view{reinterpret_cast<const BYTE*>(node)};
        const DWORD mark = buffer->length;
        AppendPrefix(buffer, view);
        const LONG_PTR value = StgGetItemOption(ctx, *record.setting);
        if (ExcAppendNodeValue(buffer, ctx, node, setting, record.valueType, value) <= 0) {
            buffer->length = mark;
            if (buffer->text != nullptr) {
                buffer->text[mark] = 0;
            }
            continue;
        }
        AppendSuffix(buffer, view);
        // A page setting of 0 passes over the start and end page lines.
        if (record.skip != 0 && record.setting == SettingItem::wdmWmPage && value == 0) {
            if (i + static_cast<DWORD>(record.skip) >= table->count) {
                break;
            }
            i += static_cast<DWORD>(record.skip);
        }
    }
    if (buffer->length != start) {
        ExcAppendChar(buffer, 0);
    }
}

INT ExcReadWaterMarkList(ExcSession* session, INT kind, INT size, char* out, INT* needed) {
    if (!ExcIsLiveSession(session) || session->context == nullptr) {
        return -1;
    }
    if (needed != nullptr) {
        *needed = 0;
    }
    SettingContext* ctx = session->context;
    SettingsBlock* block = StgGetSettingsBlock(ctx);
    TextBuffer buffer{};
    if (block == nullptr || ExcInitTextBuffer(&buffer) != 0) {
        return -1;
    }
    auto* copy = static_cast<BYTE*>(StgAllocZeroed(StgDevmodeSize));
    if (copy == nullptr) {
        ExcFreeTextBuffer(&buffer);
        return -1;
    }
    std::memcpy(copy, block->bytes, StgDevmodeSize);
    const INT count = CfgGetStampCount(ctx);
    for (INT i = 0; i < count; ++i) {
        CfgLoadStamp(ctx, i);
        const LONG_PTR stampKind = StgGetItem(ctx, SettingItem::zdmWmKind);
        if ((stampKind == 1 && kind == 0) || (stampKind == 2 && kind != 0)) {
            ExcListWatermarks(&buffer, ctx, static_cast<DWORD>(kind));
        }
    }
    std::memcpy(StgGetSettingsBlock(ctx)->bytes, copy, StgDevmodeSize);
    DscFreeMemory(copy);
    INT r = 0;
    if (buffer.length != 0) {
        ExcAppendChar(&buffer, 0);
        const DWORD length = buffer.length; // the NULs counted, the last one too
        if (needed != nullptr) {
            *needed = static_cast<INT>(length);
        }
        if (out == nullptr || size < 0 || static_cast<DWORD>(size) < length) {
            r = 1;
        } else {
            std::memcpy(out, buffer.text, length);
        }
    }
    ExcFreeTextBuffer(&buffer);
    return r;
}
