// The command engine: command bases and single updates applied to a
// session, resolved by the constraint engine, and the change list and the
// rewritten base built from the session's option slots.
#include "api/exc_engine.h"

#include "api/api_status_records.h"
#include "api/exc_command_line.h"
#include "api/exc_command_table.h"
#include "api/exc_engine_values.h"
#include "api/exc_session.h"
#include "api/exc_session_calls.h"
#include "api/exc_text_buffer.h"
#include "config/cfg_locks_admin.h"
#include "description/cond_orientation.h"
#include "description/desc_image.h"
#include "description/desc_records.h"
#include "description/item_validate.h"
#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/library_memory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ExcApplyCommand returns one of these and ExcBuildChangeList picks its resync steps by it. An
// ordinary update returns 0 as well, so it is handled like a base.
constexpr INT kChangeBase = 0;
constexpr INT kChangePunchHole = 2;
constexpr INT kChangePunch = 3;

// Both texts start zero-filled, so a line that was not parsed reads as an empty key and value.
// Only ParseFirst sets valid; the lines handed out by ForEachLine leave it false.
struct Line {
    char key[kExcTokenSize] = {};
    char value[kExcTokenSize] = {};
    bool valid = false;
};

Line ParseFirst(const char* text) {
    Line line;
    line.valid = text != nullptr && ExcParseCommandLine(text, line.key, line.value) > 0;
    return line;
}

// The value of key in a block of lines; empty when the block names no key.
std::string ValueIn(const char* block, const char* key) {
    char value[kExcTokenSize] = {};
    if (block == nullptr) {
        return {};
    }
    // The buffer stays empty when the key is not found, so callers can't tell a missing key from a
    // key with an empty value; both are treated as absent.
    ExcFindKeyInBlock(block, key, value);
    return value;
}

// Calls visit for the lines in order and stops at the end of the block or at the first line that
// does not parse. The caller isn't told which of the two it was, and what follows a bad line is
// not visited.
template <typename Visit> void ForEachLine(const char* block, Visit visit) {
    if (block == nullptr) {
        return;
    }
    for (const char* at = block;;) {
        Line line;
        const INT used = ExcParseCommandLine(at, line.key, line.value);
        if (used <= 0) {
            return;
        }
        visit(line);
        at += used;
    }
}

// The caller owns the copy. The length counts the terminating zero, so "AB" gives 3, and is left
// untouched when the allocation fails.
char* CopyText(const char* text, DWORD* length) {
    const std::size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(StgAllocZeroed(n));
    if (copy != nullptr) {
        std::memcpy(copy, text, n);
        *length = static_cast<DWORD>(n);
    }
    return copy;
}

// Codes that lie one above a base: 2, 18, 34 and 50 belong to the bases 1, 17, 33 and 49.
// ExcHoleKindFromPunch subtracts that 1 to get the base back.
bool SideOne(INT code) {
    return code == 2 || code == 18 || code == 34 || code == 50;
}
// The same bases plus two: 3, 19, 35 and 51. The two lists must stay in step with the subtraction
// in ExcHoleKindFromPunch.
bool SideTwo(INT code) {
    return code == 3 || code == 19 || code == 35 || code == 51;
}

void AppendExtraLines(TextBuffer* buffer, const CommandExtraLine* extra) {
    for (; extra != nullptr; extra = extra->next) {
        if (extra->key != nullptr && extra->value != nullptr) {
            ExcAppendSetLine(buffer, extra->key, extra->value);
        }
    }
}

// prefix, value and suffix of the node; nothing when the value has no text.
void AppendNodeLine(TextBuffer* buffer, ExcSession* session, const CommandRecord* command,
                    INT value) {
    SettingContext* ctx = session->context;
    const auto setting = static_cast<DWORD>(command->item);
    const ItemNode* node = ExcFindItemNode(ctx, setting, command->variant);
    if (node == nullptr) {
        return;
    }
    const DscNodeView view{reinterpret_cast<const BYTE*>(node)};
    // The prefix goes out before it is known whether the value has a text, so the position is kept
    // to take the prefix back.
    const DWORD mark = buffer->length;
    if (const char* prefix = view.prefix()) {
        ExcAppendText(buffer, prefix);
    }
    if (ExcAppendNodeValue(buffer, ctx, node, setting, static_cast<DWORD>(command->valueType),
                           value) <= 0) {
        // Cutting the length back is not enough: the zero at the mark ends the text there for
        // readers that go by the terminator.
        buffer->length = mark;
        buffer->text[mark] = 0;
        return;
    }
    if (const char* suffix = view.suffix()) {
        ExcAppendText(buffer, suffix);
    }
}

void FormatEnumCommand(TextBuffer* buffer, ExcSession* session, const CommandRecord* command,
                       INT value) {
    if ((command->flags & kExcCommandNodeValues) != 0) {
        AppendNodeLine(buffer, session, command, value);
        return;
    }
    // A command without a keyword of its own takes its key from the chosen value record, so the
    // record has to be found before the key is known.
    const CommandValueRecord* record = ExcFindValueText(session, command, value);
    const char* key = command->keyword != nullptr ? command->keyword
                      : record != nullptr         ? record->dependentKey
                                                  : nullptr;
    if (record == nullptr || key == nullptr || record->keyword == nullptr) {
        return;
    }
    // The extra lines follow the main one and are written only when the main one was, as an
    // incomplete record has already returned.
    ExcAppendSetLine(buffer, key, record->keyword);
    AppendExtraLines(buffer, record->extraLines);
}

void FormatPlainCommand(TextBuffer* buffer, ExcSession* session, const CommandRecord* command,
                        INT value) {
    if ((command->flags & kExcCommandNodeValues) != 0) {
        AppendNodeLine(buffer, session, command, value);
        return;
    }
    const NumberRangeRecord* range = command->range;
    // A zero on either side of the ratio leaves the command out of the text. ExcApplyCommand skips
    // the same ranges, so such a command is neither read nor written as a number.
    if (command->keyword == nullptr || range == nullptr || range->numerator == 0 ||
        range->denominator == 0) {
        return;
    }
    char text[24] = {};
    // Text = stored x numerator / denominator, the inverse of what ExcApplyCommand does. With a
    // ratio of 1 to 10 a stored 250 is written as 25, and 25 is read back as 250.
    std::snprintf(text, sizeof text, "%lld",
                  static_cast<long long>(ExcScaleNumber(static_cast<DWORD>(value), range->numerator,
                                                        range->denominator)));
    ExcAppendSetLine(buffer, command->keyword, text);
}

// The first record in table order whose condition holds now, whatever its text; null when the
// command has no values or none fits.
const CommandValueRecord* FindFittingHoleEntry(SettingContext* ctx, const CommandRecord* command) {
    if (command->values == nullptr) {
        return nullptr;
    }
    for (ULONGLONG n = 0; n < command->values->count; ++n) {
        const CommandValueRecord& record = command->values->values[n];
        if (DscTestConditionChain(ctx, record.condition)) {
            return &record;
        }
    }
    return nullptr;
}

// Returns the hole kind that ExcApplyCommand then stores in the command's own slot. A record whose
// condition does not hold gives way to the first fitting one; when none fits, the requested kind
// stands.
INT ApplyPunchHole(ExcSession* session, const CommandRecord* command,
                   const CommandValueRecord* record, BOOL update) {
    auto kind = static_cast<INT>(record->value);
    if (!DscTestConditionChain(session->context, record->condition)) {
        if (const CommandValueRecord* fitting = FindFittingHoleEntry(session->context, command)) {
            kind = static_cast<INT>(fitting->value);
        }
    }
    if (ExcIsOptionSet(session, ItemId(SettingItem::zdmPunchType))) {
        // The hole kind must be stored before the punch code is worked out, because
        // ExcPunchCodeForHole reads it from this slot. In the other order the code would be built
        // on the former kind's base.
        ExcSetOption(session, kExcSlotHoleKind, kind, update);
        ExcSetOption(session, ItemId(SettingItem::zdmPunchType),
                     ExcPunchCodeForHole(
                         session, ExcGetOptionValue(session, ItemId(SettingItem::zdmPunchType))),
                     update);
    }
    return kind;
}

// Works like ApplyPunchHole but without a fallback record: the booklet kind goes into its slot
// first, since ExcBindingCodeForBooklet reads it there to rebuild the duplex code.
INT ApplyBooklet(ExcSession* session, const CommandValueRecord* record, BOOL update) {
    const auto kind = static_cast<INT>(record->value);
    if (ExcIsOptionSet(session, ItemId(SettingItem::zdmDuplexType))) {
        ExcSetOption(session, kExcSlotBookletKind, kind, update);
        ExcSetOption(session, ItemId(SettingItem::zdmDuplexType),
                     ExcBindingCodeForBooklet(
                         session, ExcGetOptionValue(session, ItemId(SettingItem::zdmDuplexType))),
                     update);
    }
    return kind;
}

// The first pair of that kind, or null when the table has none; callers then keep the code they
// were given.
const KindBasePair* FindKind(const KindBaseTable* table, INT kind) {
    for (DWORD n = 0; n < table->count; ++n) {
        if (static_cast<INT>(table->pairs[n].kind) == kind) {
            return &table->pairs[n];
        }
    }
    return nullptr;
}

} // namespace

// --- Option slots ------------------------------------------------------------------------

BOOL ExcIsOptionSet(const ExcSession* session, DWORD slot) {
    // Slots count from 1 and the arrays from 0, hence slot - 1; slot 0 means no slot. A null
    // session answers FALSE, which lets ExcFindValueText run without one.
    return session != nullptr && slot != 0 && slot <= session->optionCount &&
                   session->setFlags != nullptr && session->setFlags[slot - 1] != 0
               ? TRUE
               : FALSE;
}

// A slot that can't be read gives 0, the same as a stored 0. Where the difference matters, ask
// ExcIsOptionSet first.
INT ExcGetOptionValue(const ExcSession* session, DWORD slot) {
    return session != nullptr && slot != 0 && slot <= session->optionCount &&
                   session->values != nullptr
               ? session->values[slot - 1]
               : 0;
}

// Writes the session's slot and marks it set, but leaves the setting itself alone. ExcSetOption is
// the call that writes both. A slot out of range gives -1 and changes nothing.
INT ExcSetOptionValue(ExcSession* session, DWORD slot, INT value) {
    if (slot == 0 || slot > session->optionCount || session->setFlags == nullptr ||
        session->values == nullptr) {
        return -1;
    }
    session->setFlags[slot - 1] = 1;
    session->values[slot - 1] = value;
    return 0;
}

// A slot not set yet counts as a change even when its stored value equals the new one, so a first
// write goes through. A slot out of range counts as unchanged.
INT ExcIsOptionChange(ExcSession* session, DWORD slot, INT value) {
    if (slot == 0 || slot > session->optionCount || session->setFlags == nullptr) {
        return 0;
    }
    return !ExcIsOptionSet(session, slot) || session->values[slot - 1] != value ? 1 : 0;
}

void ExcRunItemTransacts(SettingContext* ctx, DWORD setting) {
    if (const ItemNode* node = ExcFindItemNode(ctx, setting, 0)) {
        DscRunNodeTransacts(node, ctx);
    }
}

// Stores an option in the slot and, for a device mode slot, in the setting too. A base passes
// FALSE for update and leaves the follow-up work to ExcBuildChangeList; an update passes TRUE and
// resolves the consequences at once.
void ExcSetOption(ExcSession* session, DWORD slot, INT value, BOOL update) {
    // Skipping an unchanged value also spares the transacts, which would otherwise run again for
    // an option that already holds.
    if (update && !ExcIsOptionChange(session, slot, value)) {
        return;
    }
    // Slots above kExcDeviceModeSlots exist in the session alone, so for them the work ends with
    // the slot.
    if (ExcSetOptionValue(session, slot, value) != 0 || slot > kExcDeviceModeSlots) {
        return;
    }
    if (const std::optional<SettingItem> setting = ExcSlotSetting(slot)) {
        StgSetItem(session->context, *setting, value);
    }
    // The transacts can change other settings, so the slots are read again afterwards. FALSE keeps
    // the hole kind from being derived anew from the punch code in the middle of a command.
    if (update) {
        ExcRunItemTransacts(session->context, slot);
        ExcRefreshSessionValues(session, FALSE);
    }
}

// Brings the slots that are set back in line with the settings. Slots not set stay so: a command
// absent from the base does not appear just because its setting changed.
INT ExcRefreshSessionValues(ExcSession* session, BOOL withHole) {
    if (session == nullptr || session->setFlags == nullptr || session->context == nullptr) {
        return -1;
    }
    // The smaller of the two counts keeps the loop inside the session's arrays and inside the
    // slots that have settings.
    const DWORD last =
        session->optionCount < kExcDeviceModeSlots ? session->optionCount : kExcDeviceModeSlots;
    for (DWORD slot = 1; slot <= last; ++slot) {
        const std::optional<SettingItem> setting = ExcSlotSetting(slot);
        if (session->setFlags[slot - 1] != 0) {
            session->values[slot - 1] =
                setting ? static_cast<INT>(StgGetItem(session->context, *setting)) : 0;
        }
    }
    // The booklet kind is derived from the duplex slot, so this has to come after the loop that
    // refreshes that slot.
    ExcSyncBookletFromBinding(session);
    if (withHole) {
        ExcSyncHoleFromPunch(session);
    }
    return 0;
}

// Being set is enough here; the values are not looked at. The first required option that is
// missing ends the test with -1.
INT ExcCheckRequiredCommands(ExcSession* session) {
    const RequiredCommandList* required = ExcGetRequiredCommandList();
    for (DWORD n = 0; n < required->count; ++n) {
        if (!ExcIsOptionSet(session, required->optionIds[n])) {
            return -1;
        }
    }
    return 0;
}

// Tells whether the session's base has made the command available: its own slot and its linked
// slots must be set. A command without an item passes only with the special flag.
INT ExcIsCommandEnabled(ExcSession* session, const CommandRecord* command) {
    if (command->item == 0) {
        return (command->flags & kExcCommandSpecial) != 0 ? 1 : 0;
    }
    if (!ExcIsOptionSet(session, static_cast<DWORD>(command->item))) {
        return 0;
    }
    // The linked options need not hold the listed values, because ExcApplyCommand writes these
    // before the command's own value.
    for (const ConditionRecord* d = command->dependents; d != nullptr; d = d->next) {
        if (!ExcIsOptionSet(session, d->item)) {
            return 0;
        }
    }
    return 1;
}

// --- Values ----------------------------------------------------------------------------------

const CommandValueRecord* ExcFindValueRecord(SettingContext* ctx, const CommandRecord* command,
                                             const char* key, const char* text) {
    if (command->values == nullptr || text == nullptr) {
        return nullptr;
    }
    // A text can stand in several records under different conditions. The first match is
    // remembered as a fallback, so a known text whose conditions all fail still gives a record
    // instead of null.
    const CommandValueRecord* first = nullptr;
    for (ULONGLONG n = 0; n < command->values->count; ++n) {
        const CommandValueRecord& record = command->values->values[n];
        if (record.keyword == nullptr || std::strcmp(record.keyword, text) != 0) {
            continue;
        }
        // Without a keyword of its own the command is known by its records' keys, so the text
        // alone is not enough: the same text under another key is a different value.
        if (command->keyword == nullptr && (record.dependentKey == nullptr || key == nullptr ||
                                            std::strcmp(record.dependentKey, key) != 0)) {
            continue;
        }
        if (DscTestConditionChain(ctx, record.condition)) {
            return &record;
        }
        if (first == nullptr) {
            first = &record;
        }
    }
    return first;
}

// The reverse lookup, from a stored code to its record. It goes by the linked options in the
// session's slots, where ExcFindValueRecord goes by conditions on the settings.
const CommandValueRecord* ExcFindValueText(ExcSession* session, const CommandRecord* command,
                                           INT code) {
    if (command->values == nullptr) {
        return nullptr;
    }
    for (const ConditionRecord* d = command->dependents; d != nullptr; d = d->next) {
        // A linked option that is set to something else means the command does not apply, so it
        // has no text. One that is not set is no objection.
        if (ExcIsOptionSet(session, d->item) && ExcGetOptionValue(session, d->item) != d->value) {
            return nullptr;
        }
    }
    for (ULONGLONG n = 0; n < command->values->count; ++n) {
        const CommandValueRecord& record = command->values->values[n];
        // A switch-off record passes whatever the code is, and its linked options decide. Records
        // are tried in table order, so such a record wins over an exact match that stands after
        // it.
        if (static_cast<INT>(record.value) != code && (record.flags & kCommandValueOff) == 0) {
            continue;
        }
        bool agrees = true;
        for (const ConditionRecord* d = record.dependents; d != nullptr && agrees; d = d->next) {
            // Items from kExcOptionSlots on have no slot to compare with and count as agreeing.
            agrees = d->item >= kExcOptionSlots || !ExcIsOptionSet(session, d->item) ||
                     ExcGetOptionValue(session, d->item) == d->value;
        }
        if (agrees) {
            return &record;
        }
    }
    return nullptr;
}

// Turns a command text into the option value of the node. An unknown enum text gives 0, which an
// option may also have as its value; ExcJudgeUpdateValue therefore asks NodeNamesValue before it
// takes an update.
LONG_PTR ExcParseNodeValue(SettingContext* ctx, const ItemNode* node, DWORD setting,
                           DWORD valueType, const char* text) {
    const DscNodeView view{reinterpret_cast<const BYTE*>(node)};
    switch (valueType) {
    case kCommandTypeEnum:
        for (DscOptionView option = view.options(); option; option = option.next()) {
            if (option.command() != nullptr && std::strcmp(option.command(), text) == 0) {
                // The cast keeps the low 16 bits without a sign, so 0xFFFF is returned as 65535
                // and not as -1.
                return static_cast<WORD>(option.value());
            }
        }
        return 0;
    case kCommandTypeOnOff: {
        const DscBooleanView record = view.booleanRecord();
        // Any text other than the node's on text means off.
        return record && record.onText() != nullptr && std::strcmp(record.onText(), text) == 0 ? 1
                                                                                               : 0;
    }
    case kCommandTypeNumber: {
        const LONGLONG number = std::atol(text);
        LONGLONG times = 0;
        LONGLONG by = 0;
        // A node without a ratio stores the number as it was written.
        if (!ExcNodeNumberRatio(ctx, node, setting, &times, &by)) {
            return static_cast<LONG_PTR>(number);
        }
        // The inverse ratio: stored = text x by / times.
        return static_cast<LONG_PTR>(ExcScaleNumber(static_cast<DWORD>(number), by, times));
    }
    default:
        return 0;
    }
}

// --- Punch hole and booklet kinds -------------------------------------------------------------

INT ExcPunchCodeForHole(ExcSession* session, INT code) {
    // Moves a punch code to the base of the session's hole kind and keeps its side. Code 0 stays
    // 0, and without a hole kind in the session the code is returned as it is.
    if (code == 0 || !ExcIsOptionSet(session, kExcSlotHoleKind)) {
        return code;
    }
    const INT kind = ExcGetOptionValue(session, kExcSlotHoleKind);
    // Kind 6 has the single code 66, whatever side the old code had.
    if (kind == 6) {
        return 66;
    }
    // 66 carries no side and counts as side two. Leaving kind 6 for a kind with base 1 thus gives
    // 3, while code 2 moved to base 17 gives 18.
    const INT side = SideOne(code) ? 1 : SideTwo(code) || code == 66 ? 2 : 0;
    const KindBasePair* pair = FindKind(ExcGetPunchHoleBaseTable(), kind);
    return pair != nullptr ? side + static_cast<INT>(pair->base) : code;
}

// The inverse of ExcPunchCodeForHole: takes the side off and looks the base up, so 18 and 19 both
// lead to the kind with base 17. A base not in the table leaves the present kind.
INT ExcHoleKindFromPunch(ExcSession* session, INT code) {
    const INT base = SideOne(code) ? code - 1 : SideTwo(code) ? code - 2 : code;
    const INT present = ExcGetOptionValue(session, kExcSlotHoleKind);
    const KindBaseTable* table = ExcGetPunchHoleBaseTable();
    for (DWORD n = 0; n < table->count; ++n) {
        if (static_cast<INT>(table->pairs[n].base) == base) {
            // Base 1 does not settle the kind by itself: with 2 or 3 present the answer is 2,
            // otherwise the table's first pair with that base decides.
            if (base == 1 && (present == 2 || present == 3)) {
                return 2;
            }
            return static_cast<INT>(table->pairs[n].kind);
        }
    }
    return present;
}

// Lets the hole kind follow the punch code, in the session only. Both must already be set, so the
// sync does not add a hole command that the base did not name.
void ExcSyncHoleFromPunch(ExcSession* session) {
    if (ExcIsOptionSet(session, ItemId(SettingItem::zdmPunchType)) &&
        ExcIsOptionSet(session, kExcSlotHoleKind)) {
        ExcSetOptionValue(
            session, kExcSlotHoleKind,
            ExcHoleKindFromPunch(session,
                                 ExcGetOptionValue(session, ItemId(SettingItem::zdmPunchType))));
    }
}

// The opposite direction: the hole kind in the session wins and the punch setting is made to fit
// it.
void ExcSyncPunchFromHole(ExcSession* session) {
    if (!ExcIsOptionSet(session, kExcSlotHoleKind)) {
        return;
    }
    SettingContext* ctx = session->context;
    // The setting is read directly, as the slot may be out of date: ExcBuildChangeList calls this
    // after the resync but before the slots are refreshed.
    const auto punch = static_cast<INT>(StgGetItem(ctx, SettingItem::zdmPunchType));
    // Nothing is written while the punch code already belongs to the hole kind, so a code that
    // fits keeps its side and its function selection.
    if (ExcHoleKindFromPunch(session, punch) != ExcGetOptionValue(session, kExcSlotHoleKind)) {
        StgSetItem(ctx, SettingItem::zdmPunchType, ExcPunchCodeForHole(session, punch));
        StgSetItem(ctx, SettingItem::zdmFuncSelectPunch, 0);
    }
}

INT ExcBindingCodeForBooklet(ExcSession* session, INT code) {
    if (!ExcIsOptionSet(session, kExcSlotBookletKind)) {
        return code;
    }
    // Same scheme as the punch codes, with the booklet's own table: the side of the old code is
    // put on the new base. Code 3 moved to a base of 20 becomes 22; a code without a side becomes
    // the plain base.
    const KindBasePair* pair =
        FindKind(ExcGetBookletBaseTable(), ExcGetOptionValue(session, kExcSlotBookletKind));
    if (pair == nullptr) {
        return code;
    }
    const INT side = (code == 2 || code == 18 || code == 21)   ? 1
                     : (code == 3 || code == 19 || code == 22) ? 2
                                                               : 0;
    return side + static_cast<INT>(pair->base);
}

void ExcSyncBookletFromBinding(ExcSession* session) {
    if (!ExcIsOptionSet(session, ItemId(SettingItem::zdmDuplexType)) ||
        !ExcIsOptionSet(session, kExcSlotBookletKind)) {
        return;
    }
    // Takes the side off before the lookup: 21 and 22 both become 20. A code whose base is not in
    // the table leaves the booklet kind as it was.
    INT code = ExcGetOptionValue(session, ItemId(SettingItem::zdmDuplexType));
    if (code == 2 || code == 18 || code == 21) {
        code -= 1;
    } else if (code == 3 || code == 19 || code == 22) {
        code -= 2;
    }
    const KindBaseTable* table = ExcGetBookletBaseTable();
    for (DWORD n = 0; n < table->count; ++n) {
        if (static_cast<INT>(table->pairs[n].base) == code) {
            ExcSetOptionValue(session, kExcSlotBookletKind, static_cast<INT>(table->pairs[n].kind));
            return;
        }
    }
}

// --- Applying a command ---------------------------------------------------------------------

INT ExcApplyCommand(ExcSession* session, const CommandRecord* command, const char* key,
                    const char* value, BOOL update) {
    SettingContext* ctx = session->context;
    // The linked options go in first, because the conditions tested when the value record is
    // looked up depend on the settings as they stand then.
    for (const ConditionRecord* d = command->dependents; d != nullptr; d = d->next) {
        ExcSetOption(session, d->item, d->value, update);
    }
    const auto slot = static_cast<DWORD>(command->item);
    // The command's setting; a command whose number no setting has changes
    // only the session's slot.
    const std::optional<SettingItem> setting = SettingItemFromNumber(slot);
    if ((command->flags & kExcCommandNodeValues) != 0) {
        const ItemNode* node = ExcFindItemNode(ctx, slot, command->variant);
        if (node == nullptr) {
            return 0;
        }
        const LONG_PTR option =
            ExcParseNodeValue(ctx, node, slot, static_cast<DWORD>(command->valueType), value);
        if (setting) {
            StgSetItemOption(ctx, *setting, option);
        }
        // The slot takes what the setting reads after the write and not the option value, since
        // the two need not be the same number.
        ExcSetOptionValue(session, slot, setting ? static_cast<INT>(StgGetItem(ctx, *setting)) : 0);
        return 0;
    }
    if (slot == 0) {
        return 0;
    }
    if (command->valueType != kCommandTypeEnum && command->valueType != kCommandTypeOnOff) {
        const NumberRangeRecord* range = command->range;
        if (range != nullptr && range->numerator != 0 && range->denominator != 0) {
            const LONGLONG number = std::atol(value);
            // Stored = number x denominator / numerator, the ratio of FormatPlainCommand turned
            // round.
            ExcSetOption(session, slot,
                         static_cast<INT>(ExcScaleNumber(static_cast<DWORD>(number),
                                                         range->denominator, range->numerator)),
                         update);
        }
        return 0;
    }
    const CommandValueRecord* record = ExcFindValueRecord(ctx, command, key, value);
    // A text the command does not name is passed over. For a base this means the line has no
    // effect on the command's own slot; an update with such a text is refused earlier by
    // ExcJudgeUpdateValue.
    if (record == nullptr) {
        return 0;
    }
    // The record's own linked options also precede the value, so that their transacts have run
    // before it is stored and can't undo it afterwards.
    for (const ConditionRecord* d = record->dependents; d != nullptr; d = d->next) {
        ExcSetOption(session, d->item, d->value, update);
    }
    if ((record->flags & kCommandValueOff) != 0) {
        // The switch-off record leaves the command's own setting as it is.
        INT present = ExcGetOptionValue(session, slot);
        // The setting is read again here because the linked options just written may have changed
        // it; the slot could still hold the former value.
        if (slot <= kExcDeviceModeSlots) {
            present = setting ? static_cast<INT>(StgGetItem(ctx, *setting)) : 0;
        }
        // The slot is still marked as set, so the command counts as named and appears in the state
        // text.
        ExcSetOptionValue(session, slot, present);
        return 0;
    }
    const ULONGLONG flags = command->flags;
    INT result = 0;
    auto code = static_cast<INT>(record->value);
    // Punch and hole commands depend on each other, so their codes are adapted before the common
    // store below, and the result tells ExcBuildChangeList which of the two was the command.
    if ((flags & kExcCommandPunch) != 0) {
        code = ExcPunchCodeForHole(session, code);
        result = kChangePunch;
    } else if ((flags & kExcCommandPunchHole) != 0) {
        code = ApplyPunchHole(session, command, record, update);
        // ApplyPunchHole has already fitted the punch code to the new kind. The result makes
        // ExcBuildChangeList leave out its resync and refresh.
        result = kChangePunchHole;
    } else if ((flags & kExcCommandBinding) != 0 && (flags & kExcCommandSpecial) != 0) {
        code = ExcBindingCodeForBooklet(session, code);
    } else if ((flags & kExcCommandBooklet) != 0 && (flags & kExcCommandSpecial) != 0) {
        code = ApplyBooklet(session, record, update);
    }
    ExcSetOption(session, slot, code, update);
    return result;
}

namespace {

// A decimal number and nothing else, as a setting takes it.
bool ReadDecimal(const char* text, DWORD* out) {
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(text, &end, 10);
    // An empty text needs its own test, since strtoll stops at its terminator and would pass as 0.
    // "12a" stops at the a and fails, and 4294967296 is one above the largest DWORD.
    if (text[0] == 0 || end == nullptr || *end != 0 || errno != 0 || number < 0 ||
        number > 0xFFFFFFFFLL) {
        return false;
    }
    *out = static_cast<DWORD>(number);
    return true;
}

// Whether one of a node's options carries the command text.
bool NodeNamesValue(const ItemNode* node, const char* text) {
    const DscNodeView view{reinterpret_cast<const BYTE*>(node)};
    for (DscOptionView option = view.options(); option; option = option.next()) {
        if (option.command() != nullptr && std::strcmp(option.command(), text) == 0) {
            return true;
        }
    }
    // This answer separates an unknown text from an option whose value is 0, which
    // ExcParseNodeValue can't do.
    return false;
}

} // namespace

namespace {

// A stored number brought into [minimum, maximum].
LONGLONG ClampNumber(LONGLONG stored, LONGLONG minimum, LONGLONG maximum) {
    return stored < minimum ? minimum : stored > maximum ? maximum : stored;
}

// A setting the printer's description has a node for judges the value;
// one it has no node for takes what the command writes.  A value an
// administrator's lock holds back from this user is not taken: the locked
// one stays.
bool SettingTakes(SettingContext* ctx, DWORD slot, DWORD value) {
    const std::optional<SettingItem> item = SettingItemFromNumber(slot);
    if (!item) {
        return true; // no setting has the number: nothing judges the value
    }
    const LONG_PTR signedValue = ApiSignedStatusValue(value);
    // Under a lock the locked value itself still goes on to the normal check, so a command that
    // repeats it is not held back.
    if (CfgLockHoldingItem(ctx, *item) != nullptr &&
        CfgLockedItemValue(ctx, *item) != signedValue) {
        return false;
    }
    // Any verdict other than a plain refusal counts as taken.
    return StgIsItemValueAllowed(*item, signedValue, ctx) != kValidateRefused;
}

void WriteNumberText(char* out, LONGLONG number) {
    // The target must have room for kExcTokenSize characters, as the buffer in ExcApplyUpdateLine
    // has.
    std::snprintf(out, kExcTokenSize, "%lld", static_cast<long long>(number));
}

} // namespace

// Decides about an update before anything is written, following the branches of ExcApplyCommand.
// The corrected text is filled in for kCorrect alone; with the other verdicts the caller must not
// use it.
ExcUpdateVerdict ExcJudgeUpdateValue(ExcSession* session, const CommandRecord* command,
                                     const char* key, const char* value, char* corrected) {
    SettingContext* ctx = session->context;
    const auto slot = static_cast<DWORD>(command->item);
    // Such a command has no value of its own to judge; ExcApplyCommand writes at most its linked
    // options.
    if (slot == 0) {
        return ExcUpdateVerdict::kTake;
    }
    // Only slots that are settings have a value check of their own.
    const bool setting = slot <= kExcDeviceModeSlots;
    const auto type = static_cast<DWORD>(command->valueType);
    DWORD number = 0;
    if ((command->flags & kExcCommandNodeValues) != 0) {
        const ItemNode* node = ExcFindItemNode(ctx, slot, command->variant);
        if (node == nullptr) {
            return ExcUpdateVerdict::kTake; // the line changes nothing
        }
        if (type == kCommandTypeNumber) {
            if (!ReadDecimal(value, &number)) {
                return ExcUpdateVerdict::kIgnore;
            }
            // The inner cast makes the number unsigned, so a large one compares as above the
            // maximum and not as a negative below the minimum.
            const auto stored = static_cast<LONGLONG>(
                static_cast<DWORD>(ExcParseNodeValue(ctx, node, slot, type, value)));
            if (!setting || SettingTakes(ctx, slot, static_cast<DWORD>(stored))) {
                return ExcUpdateVerdict::kTake;
            }
            INT minimum = 0;
            INT maximum = 0;
            LONGLONG times = 0;
            LONGLONG by = 0;
            // Without limits or a ratio there is no nearest value to offer, so the present one is
            // kept.
            if (!DscGetNodeNumericRecord(node, nullptr, &minimum, &maximum) ||
                !ExcNodeNumberRatio(ctx, node, slot, &times, &by)) {
                return ExcUpdateVerdict::kKeep;
            }
            const LONGLONG nearest = ClampNumber(stored, minimum, maximum);
            // If clamping changes nothing, the number was within the limits and refused for
            // another reason, such as a lock. A limit can be refused as well, so it is judged
            // again.
            if (nearest == stored || !SettingTakes(ctx, slot, static_cast<DWORD>(nearest))) {
                return ExcUpdateVerdict::kKeep;
            }
            // The limit goes back into command units, because ExcApplyCommand parses it like any
            // text. With times 1, by 10 and a maximum of 1000, the text 150 is stored as 1500,
            // clamped to 1000 and written as "100".
            WriteNumberText(corrected, ExcScaleNumber(nearest, times, by));
            return ExcUpdateVerdict::kCorrect;
        }
        // An on/off node is not tested here, as ExcParseNodeValue gives every text a meaning: on
        // for the on text, off for the rest.
        if (type == kCommandTypeEnum && !NodeNamesValue(node, value)) {
            return ExcUpdateVerdict::kIgnore;
        }
        return ExcUpdateVerdict::kTake;
    }
    if (type != kCommandTypeEnum && type != kCommandTypeOnOff) {
        const NumberRangeRecord* range = command->range;
        // ExcApplyCommand writes no number for such a range, so there is nothing to refuse.
        if (range == nullptr || range->numerator == 0 || range->denominator == 0) {
            return ExcUpdateVerdict::kTake;
        }
        if (!ReadDecimal(value, &number)) {
            return ExcUpdateVerdict::kIgnore;
        }
        const LONGLONG stored = ExcScaleNumber(number, range->denominator, range->numerator);
        if (!setting || SettingTakes(ctx, slot, static_cast<DWORD>(stored))) {
            return ExcUpdateVerdict::kTake;
        }
        // The range limits are compared with the stored number and not with the number in the
        // command text.
        const LONGLONG nearest = ClampNumber(stored, range->minimum, range->maximum);
        if (nearest == stored || !SettingTakes(ctx, slot, static_cast<DWORD>(nearest))) {
            return ExcUpdateVerdict::kKeep;
        }
        WriteNumberText(corrected, ExcScaleNumber(nearest, range->numerator, range->denominator));
        return ExcUpdateVerdict::kCorrect;
    }
    const CommandValueRecord* record = ExcFindValueRecord(ctx, command, key, value);
    if (record == nullptr) {
        return ExcUpdateVerdict::kIgnore; // a value the command does not name
    }
    const ULONGLONG special =
        kExcCommandPunch | kExcCommandPunchHole | kExcCommandBinding | kExcCommandBooklet;
    // For punch and booklet commands the record's value may not be the code that gets stored, and
    // a switch-off record stores none, so judging the value here would test the wrong number.
    if (!setting || (record->flags & kCommandValueOff) != 0 || (command->flags & special) != 0) {
        return ExcUpdateVerdict::kTake;
    }
    return SettingTakes(ctx, slot, static_cast<DWORD>(record->value)) ? ExcUpdateVerdict::kTake
                                                                      : ExcUpdateVerdict::kKeep;
}

// --- Texts -------------------------------------------------------------------------------------

INT ExcFormatChangedCommands(TextBuffer* buffer, ExcSession* session) {
    if (session->setFlags == nullptr || session->values == nullptr) {
        return -1;
    }
    // One entry more than there are options, so that the slot number can be used as the index;
    // entry 0 is unused.
    std::vector<bool> done(session->optionCount + 1, false);
    for (DWORD n = 1; n <= session->optionCount; ++n) {
        if (!ExcIsOptionSet(session, n)) {
            continue;
        }
        DWORD m = n;
        const CommandRecord* command = ExcFindCommandById(n, kExcAccessCommand, session->context);
        // A slot may have no command of its own and be reported through another one, which
        // ExcMapCommandId names.
        if (command == nullptr) {
            m = ExcMapCommandId(n);
            command = m != 0 ? ExcFindCommandById(m, kExcAccessCommand, session->context) : nullptr;
        }
        // Two slots can lead to the same command; the mark keeps its line from being written
        // twice.
        if (command == nullptr || m > session->optionCount || done[m]) {
            continue;
        }
        done[m] = true;
        // The value comes from the command's slot m, which differs from n when the number was
        // mapped.
        const INT value = ExcGetOptionValue(session, m);
        if (command->valueType == kCommandTypeEnum || command->valueType == kCommandTypeOnOff) {
            FormatEnumCommand(buffer, session, command, value);
        } else {
            FormatPlainCommand(buffer, session, command, value);
        }
    }
    // The final zero counts in the buffer's length. ExcApplyForceFeedLine takes it off again
    // before it adds a line.
    return ExcAppendChar(buffer, 0) == 0 ? 0 : -1;
}

// Writes a line for what the caller doesn't know yet: a value that differs from the base, or a
// request that was not met. If the base has 1 and the update asks for 2, a current 2 writes
// nothing, while a current 1 or 3 is written.
INT ExcDiffCommandBlocks(TextBuffer* buffer, const char* base, const char* current,
                         const char* line) {
    if (base == nullptr) {
        return 0;
    }
    const Line update = ParseFirst(line);
    ForEachLine(current, [&](const Line& now) {
        const std::string was = ValueIn(base, now.key);
        const bool named = update.valid && std::strcmp(update.key, now.key) == 0;
        if (was.empty()) {
            // The update's own key answers with what it holds when the value
            // asked was not taken, whether or not the base names it.
            if (named && std::strcmp(update.value, now.value) != 0) {
                ExcAppendSetLine(buffer, now.key, now.value);
            }
            // A key that the base does not name and the update did not ask for is not reported.
            return;
        }
        if (was != now.value) {
            if (!(named && std::strcmp(update.value, now.value) == 0)) {
                ExcAppendSetLine(buffer, now.key, now.value);
            }
        } else if (named && std::strcmp(update.value, now.value) != 0) {
            // The value did not move from the base although the update asked for another one, so
            // the present value is the answer.
            ExcAppendSetLine(buffer, now.key, now.value);
        }
    });
    return 0;
}

// Rewrites the base with the current values, in the base's own order. Keys found only in the
// current text are not added, so the set of commands stays the one the base named.
void ExcMergeCommandBase(TextBuffer* buffer, ExcSession* session, const char* base,
                         const char* current, const char* line) {
    const Line update = ParseFirst(line);
    ForEachLine(base, [&](const Line& old) {
        const std::string now = ValueIn(current, old.key);
        if (!now.empty()) {
            // While a command is temporarily without a current value, an update keeps its line,
            // with the new text if the update names it. When a base is applied there is no line,
            // and such entries are dropped.
            ExcAppendSetLine(buffer, old.key, now.c_str());
        } else if (line != nullptr && ExcFindCommand(session, old.key, kExcAccessCommand)) {
            const bool named = update.valid && std::strcmp(update.key, old.key) == 0;
            ExcAppendSetLine(buffer, old.key, named ? update.value : old.value);
        }
    });
}

// Index 0 stands for the port condition, 1 for the land condition and 2 for neither. Both can hold
// together; ExcApplyForceFeedLine then takes index 0, since it stops at the first hit.
INT ExcTestForceFeedValue(ExcSession* session, DWORD index) {
    if (!ExcIsOptionSet(session, ItemId(SettingItem::zdmFuncSelectStaple)) &&
        !ExcIsOptionSet(session, ItemId(SettingItem::zdmFuncSelectPunch))) {
        return 0;
    }
    const bool port = DscCondForceFeedPort(session->context) != FALSE;
    const bool land = DscCondForceFeedLand(session->context) != FALSE;
    switch (index) {
    case 0:
        return port ? 1 : 0;
    case 1:
        return land ? 1 : 0;
    case 2:
        return !port && !land ? 1 : 0;
    default:
        return 0;
    }
}

// Used twice for one change: with append it adds the force feed line to the state text, without it
// the refusal to the change text. It returns 0 when the update itself names the force feed key,
// and ExcBuildChangeList then leaves the base as it is.
INT ExcApplyForceFeedLine(TextBuffer* buffer, ExcSession* session, const char* line, BOOL append) {
    if (!ExcIsOptionSet(session, ItemId(SettingItem::zdmFuncSelectStaple)) &&
        !ExcIsOptionSet(session, ItemId(SettingItem::zdmFuncSelectPunch))) {
        return 1;
    }
    const std::string inBase = ValueIn(session->baseText, kExcForceFeedKey);
    if (inBase.empty()) {
        return 1;
    }
    const Line update = ParseFirst(line);
    if (update.valid && std::strcmp(update.key, kExcForceFeedKey) == 0) {
        // The force feed value follows from other options and can't be set by an update, so a
        // request for another value is answered with the one in the base.
        if (!append && inBase != update.value) {
            ExcAppendSetLine(buffer, kExcForceFeedKey, inBase.c_str());
        }
        return 0;
    }
    for (DWORD index = 0; index < kExcForceFeedValueCount; ++index) {
        if (ExcTestForceFeedValue(session, index)) {
            if (append) {
                // The state text already ends in a counted zero; a line added after it would lie
                // beyond the end for anyone reading up to the terminator.
                if (buffer->length > 0 && buffer->text[buffer->length - 1] == 0) {
                    --buffer->length;
                }
                ExcAppendSetLine(buffer, kExcForceFeedKey, kExcForceFeedValues[index]);
            }
            break;
        }
    }
    return 1;
}

// Settles the settings after a command, then compares the new state with the base and stores both
// the changes and the new base. Returns 1 with a change list, 0 without changes and -1 on failure.
INT ExcBuildChangeList(ExcSession* session, const char* line, INT kind) {
    SettingContext* ctx = session->context;
    if (kind != kChangePunchHole) {
        // The order matters: the resync may alter the punch setting, the hole sync then corrects
        // it, and the refresh copies the outcome into the slots. An earlier refresh would report
        // values that no longer hold.
        DscResyncAfterChange(ctx);
        if (kind == kChangePunch) {
            ExcSyncPunchFromHole(session);
        }
        ExcRefreshSessionValues(session, TRUE);
    }
    TextBuffer state{};
    TextBuffer changes{};
    TextBuffer merged{};
    INT result = 0;
    if (ExcInitTextBuffer(&state) != 0 || ExcInitTextBuffer(&changes) != 0 ||
        ExcInitTextBuffer(&merged) != 0 || ExcFormatChangedCommands(&state, session) != 0) {
        result = -1;
    }
    if (result == 0) {
        // Added before the comparison, so that a force feed value that follows from this change is
        // reported and merged like the others.
        ExcApplyForceFeedLine(&state, session, line, TRUE);
        // The length is taken from the terminator, as the buffer's own length may count the final
        // zero. The copy serves both the comparison and the merge.
        const std::string current(state.text, std::strlen(state.text));
        ExcDiffCommandBlocks(&changes, session->baseText, current.c_str(), line);
        const INT forceOk = ExcApplyForceFeedLine(&changes, session, line, FALSE);
        if (changes.length != 0) {
            DWORD length = 0;
            char* copy = CopyText(changes.text, &length);
            if (copy == nullptr) {
                result = -1;
            } else {
                // The old list is released only once the new copy exists, so a failed allocation
                // leaves it in place.
                ExcFreeChangeList(session);
                session->changeText = copy;
                session->changeLength = length;
                result = 1;
            }
        }
        if (forceOk != 0 && result != -1) {
            ExcMergeCommandBase(&merged, session, session->baseText, current.c_str(), line);
            // The merge reads the old base, so it can't be released any earlier.
            DscFreeMemory(session->baseText);
            session->baseText = nullptr;
            session->baseLength = 0;
            if (merged.length != 0) {
                DWORD length = 0;
                session->baseText = CopyText(merged.text, &length);
                session->baseLength = session->baseText != nullptr ? length : 0;
            }
        }
    }
    // The buffers start zeroed and are released on the failure path too, even if one of them was
    // not initialised.
    ExcFreeTextBuffer(&state);
    ExcFreeTextBuffer(&changes);
    ExcFreeTextBuffer(&merged);
    return result;
}

// --- Exports --------------------------------------------------------------------------------

INT ExcApplyCommandBase(ExcSession* session, const char* text, INT* changeLength) {
    if (!ExcIsLiveSession(session)) {
        return -1;
    }
    if (changeLength != nullptr) {
        *changeLength = 0;
    }
    // The reset comes before the text is looked at, so a null text also leaves the session without
    // its former base.
    if (ExcResetSession(session, TRUE) != 0) {
        return -1;
    }
    if (text == nullptr) {
        return -2;
    }
    for (const char* at = text;;) {
        Line line;
        const INT used = ExcParseCommandLine(at, line.key, line.value);
        if (used < 0) {
            return -1;
        }
        if (used == 0) {
            break;
        }
        // A base may name printer options besides the commands, while an update line is looked up
        // among the commands alone. Unknown keys are passed over here and do not fail the base.
        if (const CommandRecord* command =
                ExcFindCommand(session, line.key, kExcAccessCommand | kExcAccessPrinterOption)) {
            // FALSE keeps the lines from influencing one another through transacts; conflicts are
            // settled once, after all of them are in.
            ExcApplyCommand(session, command, line.key, line.value, FALSE);
        }
        at += used;
    }
    // An empty text or a base without its required commands is unusable, so the second reset
    // removes what the loop has applied.
    if (ExcCheckRequiredCommands(session) != 0 || text[0] == 0) {
        ExcResetSession(session, TRUE);
        return -2;
    }
    DWORD length = 0;
    // The copy must be in place before the change list is built, because the comparison and the
    // merge both read it from the session.
    session->baseText = CopyText(text, &length);
    if (session->baseText == nullptr) {
        return -1;
    }
    session->baseLength = length;
    // Without an update line no key counts as asked for, so what is listed is where the resolved
    // settings differ from the given text.
    const INT r = ExcBuildChangeList(session, nullptr, kChangeBase);
    if (changeLength != nullptr) {
        *changeLength = static_cast<INT>(session->changeLength);
    }
    return r;
}

// Applies one command to a session that has its base. Returns -1 for a refused line, 0 when there
// is nothing to report and 1 when a change list is ready.
INT ExcApplyUpdateLine(ExcSession* session, const char* line, INT* changeLength) {
    if (!ExcIsLiveSession(session)) {
        return -1;
    }
    if (line == nullptr) {
        return 0;
    }
    if (changeLength != nullptr) {
        *changeLength = 0;
    }
    // The old list goes before the line is parsed, so a refused line does not leave the previous
    // answer behind.
    ExcFreeChangeList(session);
    Line parsed;
    const INT used = ExcParseCommandLine(line, parsed.key, parsed.value);
    if (used < 0) {
        return -1;
    }
    if (used == 0) {
        return 0;
    }
    // A key no command knows, a command the base does not name and a value
    // text the command does not know are refused: nothing is written and the
    // answer is an error, never "taken".  A number beyond its setting's range
    // is taken at the nearest limit; a value the setting refuses keeps the
    // present one.  The last two come back as change lines, so nothing the
    // settings refuse reaches the session or the base.
    const CommandRecord* command = ExcFindCommand(session, parsed.key, kExcAccessCommand);
    if (command == nullptr || !ExcIsCommandEnabled(session, command)) {
        return -1;
    }
    char corrected[kExcTokenSize] = {};
    INT kind = 0;
    switch (ExcJudgeUpdateValue(session, command, parsed.key, parsed.value, corrected)) {
    case ExcUpdateVerdict::kIgnore:
        return -1;
    // Nothing is applied, but the list is still built: the asked value differs from the one held,
    // and that produces the line with the present value.
    case ExcUpdateVerdict::kKeep:
        break;
    case ExcUpdateVerdict::kCorrect:
        kind = ExcApplyCommand(session, command, parsed.key, corrected, TRUE);
        break;
    case ExcUpdateVerdict::kTake:
        kind = ExcApplyCommand(session, command, parsed.key, parsed.value, TRUE);
        break;
    }
    // The line is passed as it was asked, even after a correction. If 150 was asked and 100
    // stored, the comparison sees the difference and reports 100.
    const INT r = ExcBuildChangeList(session, line, kind);
    if (changeLength != nullptr) {
        *changeLength = static_cast<INT>(session->changeLength);
    }
    return r;
}
