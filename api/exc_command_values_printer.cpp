// Printer values of the command interface: a setting of the printer's
// configuration (a tray's paper, media and orientation, the memory size,
// the user code) as the text of its command, reported while the command's
// linked settings hold.
#include "api/exc_command_values.h"

#include "api/exc_command_table.h"
#include "api/exc_engine.h"
#include "api/exc_engine_values.h"
#include "api/exc_session.h"
#include "api/exc_session_calls.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The stored value as the text of the command's value records or number
// range; empty when none fits.
std::string TableText(SettingContext* context, const CommandRecord* command) {
    // A command number without a matching setting reads as stored 0, so the lookup below still
    // runs and may find a record for code 0.
    const std::optional<SettingItem> setting =
        SettingItemFromNumber(static_cast<DWORD>(command->item));
    const LONG_PTR stored = setting ? StgGetItem(context, *setting) : 0;
    if (command->valueType == kCommandTypeEnum || command->valueType == kCommandTypeOnOff) {
        // With a null session no option counts as set, so the linked options can't reject a
        // record: the stored code, or a switch-off record, decides alone.
        const CommandValueRecord* record =
            ExcFindValueText(nullptr, command, static_cast<INT>(stored));
        return record != nullptr && record->keyword != nullptr ? record->keyword : "";
    }
    const NumberRangeRecord* range = command->range;
    if (command->valueType != kCommandTypeNumber || range == nullptr) {
        return "";
    }
    // A zero value or a range without a usable ratio answers "0", not an empty text, so the
    // command is still reported; this also keeps a zero denominator out of the scaling.
    if (stored == 0 || range->numerator == 0 || range->denominator == 0) {
        return "0";
    }
    char text[24] = {};
    std::snprintf(text, sizeof text, "%lld",
                  static_cast<long long>(ExcScaleNumber(static_cast<DWORD>(stored),
                                                        range->numerator, range->denominator)));
    return text;
}

// The setting's option value as text by its description node.
std::string NodeText(SettingContext* context, const CommandRecord* command) {
    const auto setting = static_cast<DWORD>(command->item);
    const ItemNode* node = ExcFindItemNode(context, setting, command->variant);
    const auto type = static_cast<DWORD>(command->valueType);
    const std::optional<SettingItem> item = SettingItemFromNumber(setting);
    const LONG_PTR option = item ? StgGetItemOption(context, *item) : 0;
    // The first call has no buffer and only measures. The size it gives counts the terminating
    // zero, so a one-digit value measures 2.
    const INT size = ExcFormatNodeValue(context, node, setting, type, option, nullptr, 0);
    if (size <= 0) {
        return "";
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    // A second pass of another length means that the text does not match the measured one, so it
    // is dropped whole.
    if (ExcFormatNodeValue(context, node, setting, type, option, text.data(), size) != size) {
        return "";
    }
    // The terminating zero was written inside the string; without this step it would count as a
    // character of the value.
    text.pop_back();
    return text;
}

} // namespace

INT ExcFormatPrinterValue(SettingContext* context, const CommandRecord* command, INT size,
                          char* buffer, INT* needed) {
    if (needed != nullptr) {
        *needed = 0;
    }
    // A setting whose linked conditions don't hold gives 0 with *needed at 0, the same answer as a
    // value without text.
    if (context == nullptr || command == nullptr || command->item == 0 ||
        DscTestConditionChain(context, command->dependents) == 0) {
        return 0;
    }
    const std::string text = (command->flags & kExcCommandNodeValues) != 0
                                 ? NodeText(context, command)
                                 : TableText(context, command);
    if (text.empty()) {
        return 0;
    }
    // The length handed on includes the terminating zero, as the caller's buffer has to hold it
    // too.
    return ExcHandOutText(text.c_str(), static_cast<DWORD>(text.size() + 1), size, buffer, needed);
}

INT ExcReadPrinterValue(ExcSession* session, const char* key, INT size, char* buffer, INT* needed) {
    // The session is tested before *needed is cleared, so after -1 the caller's number is
    // unchanged.
    if (!ExcIsLiveSession(session)) {
        return -1;
    }
    if (needed != nullptr) {
        *needed = 0;
    }
    const CommandRecord* command = ExcFindCommand(session, key, kExcAccessPrinterValue);
    if (command == nullptr) {
        return 0;
    }
    return ExcFormatPrinterValue(session->context, command, size, buffer, needed);
}
