// The values a command takes, listed for an outside program: every value the
// command knows on this printer, or only those that the present command base
// allows, found by trying each value on the session and comparing the
// resolved state with the base.
#include "api/exc_command_values.h"

#include "api/exc_command_line.h"
#include "api/exc_command_table.h"
#include "api/exc_engine.h"
#include "api/exc_engine_values.h"
#include "api/exc_session.h"
#include "api/exc_session_calls.h"
#include "api/exc_text_buffer.h"
#include "description/desc_image.h"
#include "description/desc_records.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/library_memory.h"
#include "settings/settings_block.h"

#include <cstring>
#include <string>

namespace {

constexpr INT kPunchLeft = 3;
constexpr INT kPunchTop = 1;

// What a trial changes and puts back: the option slots and the settings.
class TrialCopies {
  public:
    explicit TrialCopies(ExcSession* session) : session_(session) {
        const DWORD n = session->optionCount;
        flags_ = static_cast<BYTE*>(StgAllocZeroed(n));
        values_ = static_cast<INT*>(StgAllocZeroed(std::size_t{n} * sizeof(INT)));
        block_ = static_cast<BYTE*>(StgAllocZeroed(StgSettingsBlockSize));
        if (ok()) {
            std::memcpy(flags_, session->setFlags, n);
            std::memcpy(values_, session->values, std::size_t{n} * sizeof(INT));
            std::memcpy(block_, session->context->settings->bytes, StgSettingsBlockSize);
        }
    }
    ~TrialCopies() {
        if (ok()) {
            const DWORD n = session_->optionCount;
            std::memcpy(session_->setFlags, flags_, n);
            std::memcpy(session_->values, values_, std::size_t{n} * sizeof(INT));
            std::memcpy(session_->context->settings->bytes, block_, StgSettingsBlockSize);
        }
        DscFreeMemory(flags_);
        DscFreeMemory(values_);
        DscFreeMemory(block_);
    }
    TrialCopies(const TrialCopies&) = delete;
    TrialCopies& operator=(const TrialCopies&) = delete;
    bool ok() const { return flags_ != nullptr && values_ != nullptr && block_ != nullptr; }

  private:
    ExcSession* session_;
    BYTE* flags_ = nullptr;
    INT* values_ = nullptr;
    BYTE* block_ = nullptr;
};

// A slot recorded in the session and, for a device-mode slot, written into
// the context.
void WriteSlot(ExcSession* session, DWORD slot, INT value) {
    const std::optional<SettingItem> setting = ExcSlotSetting(slot);
    if (ExcSetOptionValue(session, slot, value) == 0 && setting) {
        StgSetItem(session->context, *setting, value);
    }
}

void WriteLinked(ExcSession* session, const ConditionRecord* chain) {
    for (const ConditionRecord* d = chain; d != nullptr; d = d->next) {
        WriteSlot(session, d->item, d->value);
    }
}

// One value of a list: its text and the NUL that separates it.
void ListText(TextBuffer* buffer, const char* text, bool* listed) {
    if (text != nullptr && ExcAppendText(buffer, text) == 0 && ExcAppendChar(buffer, 0) == 0) {
        *listed = true;
    }
}

void EndList(TextBuffer* buffer, bool listed) {
    if (listed) {
        ExcAppendChar(buffer, 0);
    }
}

bool KeyFits(const CommandRecord* command, const CommandValueRecord& record, const char* key) {
    return command->keyword != nullptr || (record.dependentKey != nullptr && key != nullptr &&
                                           std::strcmp(record.dependentKey, key) == 0);
}

// The code a value record writes when it is applied: punch and binding
// codes follow the session's hole and booklet kinds.
INT AppliedCode(ExcSession* session, const CommandRecord* command,
                const CommandValueRecord& record) {
    const auto code = static_cast<INT>(record.value);
    if ((command->flags & kExcCommandSpecial) == 0) {
        return code;
    }
    if ((command->flags & kExcCommandPunch) != 0) {
        return ExcPunchCodeForHole(session, code);
    }
    if ((command->flags & kExcCommandBinding) != 0) {
        return ExcBindingCodeForBooklet(session, code);
    }
    return code;
}

// The trial of a value record with the code it writes when applied.
bool Allowed(ExcSession* session, const CommandRecord* command, const CommandValueRecord& record) {
    return ExcTestValueChange(session, command, &record, AppliedCode(session, command, record),
                              record.keyword) != 0;
}

// The texts of the value records, in table order, that offer accepts
// (keyless commands: of the records whose dependent key is key).
template <typename Offer>
void ListRecords(const CommandRecord* command, const char* key, TextBuffer* buffer, bool* listed,
                 Offer offer) {
    if (command->values == nullptr) {
        return;
    }
    for (ULONGLONG n = 0; n < command->values->count; ++n) {
        const CommandValueRecord& record = command->values->values[n];
        if (KeyFits(command, record, key) && offer(record)) {
            ListText(buffer, record.keyword, listed);
        }
    }
}

const ItemNode* NodeOf(ExcSession* session, const CommandRecord* command) {
    return ExcFindItemNode(session->context, static_cast<DWORD>(command->item), command->variant);
}

// The number as text by the node, listed.
void ListNodeNumber(TextBuffer* buffer, SettingContext* ctx, const ItemNode* node, DWORD setting,
                    LONG_PTR value, bool* listed) {
    char text[32] = {};
    const INT size = ExcFormatNodeValue(ctx, node, setting, static_cast<DWORD>(kCommandTypeNumber),
                                        value, text, sizeof text);
    if (size > 0 && size <= static_cast<INT>(sizeof text)) {
        ListText(buffer, text, listed);
    }
}

} // namespace

INT ExcTestValueChange(ExcSession* session, const CommandRecord* command,
                       const CommandValueRecord* record, INT code, const char* text) {
    if (session == nullptr || command == nullptr || session->baseLength == 0 ||
        session->baseText == nullptr || session->context == nullptr ||
        session->context->settings == nullptr || session->setFlags == nullptr ||
        session->values == nullptr) {
        return 0;
    }
    if (ExcIsValueAllowed(session->context, command, record) == 0) {
        return 0;
    }
    const char* key = command->keyword != nullptr ? command->keyword : record->dependentKey;
    const char* value = text != nullptr ? text : record->keyword;
    if (key == nullptr || value == nullptr) {
        return 0;
    }
    // A value an update would not take as it is is not allowed either: one
    // the printer's description does not offer keeps the present value,
    // which is allowed only when it is that value.
    char corrected[kExcTokenSize] = {};
    switch (ExcJudgeUpdateValue(session, command, key, value, corrected)) {
    case ExcUpdateVerdict::kTake:
        break;
    case ExcUpdateVerdict::kKeep: {
        const std::optional<SettingItem> setting =
            SettingItemFromNumber(static_cast<DWORD>(command->item));
        if ((setting ? static_cast<INT>(StgGetItem(session->context, *setting)) : 0) != code) {
            return 0;
        }
        break;
    }
    default:
        return 0;
    }
    TrialCopies copies(session);
    if (!copies.ok()) {
        return 0;
    }
    SettingContext* ctx = session->context;
    if ((record->flags & kCommandValueOff) == 0) {
        WriteSlot(session, static_cast<DWORD>(command->item), code);
    }
    WriteLinked(session, command->dependents);
    WriteLinked(session, record->dependents);
    if ((command->flags & kExcCommandSpecial) != 0) {
        if ((command->flags & kExcCommandBooklet) != 0 &&
            ExcIsOptionSet(session, ItemId(SettingItem::zdmDuplexType))) {
            StgSetItem(
                ctx, SettingItem::zdmDuplexType,
                ExcBindingCodeForBooklet(
                    session, ExcGetOptionValue(session, ItemId(SettingItem::zdmDuplexType))));
        } else if ((command->flags & kExcCommandPunchHole) != 0 &&
                   ExcIsOptionSet(session, ItemId(SettingItem::zdmPunchType))) {
            const INT left = ExcPunchCodeForHole(session, kPunchLeft);
            StgSetItem(ctx, SettingItem::zdmPunchType, left);
            ExcRunItemTransacts(ctx, ItemId(SettingItem::zdmPunchType));
            if (static_cast<INT>(StgGetItem(ctx, SettingItem::zdmPunchType)) != left) {
                StgSetItem(ctx, SettingItem::zdmPunchType, ExcPunchCodeForHole(session, kPunchTop));
            }
        }
    }
    DscResyncAfterChange(ctx);
    const bool holeSet = ExcIsOptionSet(session, kExcSlotHoleKind) &&
                         ExcIsOptionSet(session, ItemId(SettingItem::zdmPunchType)) &&
                         ExcIsOptionSet(session, ItemId(SettingItem::zdmFuncSelectPunch));
    ExcRefreshSessionValues(session, holeSet ? FALSE : TRUE);

    TextBuffer state{};
    TextBuffer changes{};
    INT result = 0;
    if (ExcInitTextBuffer(&state) == 0 && ExcInitTextBuffer(&changes) == 0 &&
        ExcFormatChangedCommands(&state, session) == 0) {
        TextBuffer line{};
        if (ExcInitTextBuffer(&line) == 0 && ExcAppendSetLine(&line, key, value) == 0) {
            ExcDiffCommandBlocks(&changes, session->baseText, state.text, line.text);
            result = changes.length == 0 ? 1 : 0;
        }
        ExcFreeTextBuffer(&line);
    }
    ExcFreeTextBuffer(&state);
    ExcFreeTextBuffer(&changes);
    return result;
}

void ExcListEnumValues(ExcSession* session, const CommandRecord* command, const char* key,
                       BOOL onlyAllowed, TextBuffer* buffer) {
    if (session == nullptr || command == nullptr || buffer == nullptr) {
        return;
    }
    bool listed = false;
    if ((command->flags & kExcCommandNodeValues) != 0) {
        const ItemNode* node = NodeOf(session, command);
        if (node == nullptr) {
            return;
        }
        const DscNodeView view{reinterpret_cast<const BYTE*>(node)};
        for (DscOptionView option = view.options(); option; option = option.next()) {
            // Allowed: the options the rules neither exclude nor hide now.
            if (onlyAllowed &&
                (DscIsOptionExcluded(node, static_cast<WORD>(option.value()), session->context) ||
                 DscIsOptionHidden(node, static_cast<WORD>(option.value()), session->context))) {
                continue;
            }
            ListText(buffer, option.command(), &listed);
        }
    } else if ((command->flags & kExcCommandForceFeed) != 0 &&
               (command->flags & kExcCommandSpecial) != 0) {
        for (DWORD index = 0; index < kExcForceFeedValueCount; ++index) {
            if (!onlyAllowed || ExcTestForceFeedValue(session, index) != 0) {
                ListText(buffer, kExcForceFeedValues[index], &listed);
            }
        }
    } else {
        ListRecords(command, key, buffer, &listed, [&](const CommandValueRecord& record) {
            const bool hidden = (record.flags & kCommandValueHidden) != 0;
            if (onlyAllowed) {
                return (!hidden || record.condition != nullptr) &&
                       Allowed(session, command, record);
            }
            return !hidden &&
                   ((command->accessMask & kExcAccessPrinterOption) == 0 ||
                    DscTestMappedConditionChain(session->context, record.condition) != 0);
        });
    }
    EndList(buffer, listed);
}

void ExcListOnOffValues(ExcSession* session, const CommandRecord* command, const char* key,
                        BOOL onlyAllowed, TextBuffer* buffer) {
    if (session == nullptr || command == nullptr || buffer == nullptr) {
        return;
    }
    bool listed = false;
    if ((command->flags & kExcCommandNodeValues) != 0) {
        const ItemNode* node = NodeOf(session, command);
        const DscBooleanView record =
            node != nullptr ? DscNodeView{reinterpret_cast<const BYTE*>(node)}.booleanRecord()
                            : DscBooleanView{};
        if (record) {
            ListText(buffer, record.offText(), &listed);
            ListText(buffer, record.onText(), &listed);
        }
    } else {
        ListRecords(command, key, buffer, &listed, [&](const CommandValueRecord& record) {
            return !onlyAllowed || Allowed(session, command, record);
        });
    }
    EndList(buffer, listed);
}

void ExcListNumberRange(ExcSession* session, const CommandRecord* command, BOOL onlyAllowed,
                        TextBuffer* buffer) {
    if (session == nullptr || command == nullptr || buffer == nullptr) {
        return;
    }
    SettingContext* ctx = session->context;
    if (onlyAllowed && command->range != nullptr &&
        DscTestConditionChain(ctx, command->range->condition) == 0) {
        return;
    }
    const auto setting = static_cast<DWORD>(command->item);
    const ItemNode* node = NodeOf(session, command);
    NumericRecord numeric{};
    if (node == nullptr ||
        !DscNodeView{reinterpret_cast<const BYTE*>(node)}.numericRecord(&numeric)) {
        return;
    }
    LONG_PTR minimum = numeric.minimum;
    LONG_PTR maximum = numeric.maximum;
    if (onlyAllowed) {
        minimum = ExcClampNumber(ctx, command, minimum);
        maximum = ExcClampNumber(ctx, command, maximum);
    }
    bool listed = false;
    ListNodeNumber(buffer, ctx, node, setting, minimum, &listed);
    ListNodeNumber(buffer, ctx, node, setting, maximum, &listed);
    ListNodeNumber(buffer, ctx, node, setting, numeric.pageSize, &listed);
    EndList(buffer, listed);
}

INT ExcReadCommandValue(ExcSession* session, const char* key, INT onlyAllowed, INT size,
                        char* buffer, INT* needed) {
    if (!ExcIsLiveSession(session)) {
        return -1;
    }
    if (needed != nullptr) {
        *needed = 0;
    }
    const CommandRecord* command = ExcFindCommand(session, key, kExcAccessCommand);
    if (command == nullptr || session->context == nullptr) {
        return 0;
    }
    if (onlyAllowed != 0 && ExcIsCommandEnabled(session, command) == 0) {
        return 0;
    }
    TextBuffer list{};
    if (ExcInitTextBuffer(&list) != 0) {
        return -1;
    }
    const BOOL allowed = onlyAllowed != 0 ? TRUE : FALSE;
    switch (command->valueType) {
    case kCommandTypeEnum:
        ExcListEnumValues(session, command, key, allowed, &list);
        break;
    case kCommandTypeOnOff:
        ExcListOnOffValues(session, command, key, allowed, &list);
        break;
    case kCommandTypeNumber:
        ExcListNumberRange(session, command, allowed, &list);
        break;
    default:
        break;
    }
    // The list's length counts every NUL of it, the final one too.
    const INT r = ExcHandOutText(list.text, list.length, size, buffer, needed);
    ExcFreeTextBuffer(&list);
    return r;
}
