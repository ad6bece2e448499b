# The string calls take a string id (TextId) and nothing else: each planted
# way of handing one a number (a literal, a named constant, a record's 16-bit
# field, an option value) must fail to compile
# with a diagnostic that names TextId, and the well-typed calls, a named id
# and a number through the checked edge, must compile.
#
# cmake -DCOMPILER=<c++> -DSOURCE_DIR=<source> -DGENERATED_DIR=<build>/generated
#       -DWORK_DIR=<scratch folder> -P text_type_plants.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../type_plants.cmake)

# name|body of `void Plant(SettingContext* ctx, const ControlRecord* control,
# LONG_PTR option, WCHAR* text)`; a ; in a body is written as @.
set(plants
    "bare number in a string load|UiLoadString(ctx, 153, text, 16, TRUE)@"
    "named WORD constant in a string load|constexpr WORD kUnit = 153@ UiLoadString(ctx, kUnit, text, 16, TRUE)@"
    "named DWORD constant in a string load|constexpr DWORD kUnit = 153@ UiLoadString(ctx, kUnit, text, 16, TRUE)@"
    "unnamed enumerator as a string|enum { kUnit = 153 }@ UiLoadString(ctx, kUnit, text, 16, TRUE)@"
    "macro string id|\n#define STRING_UNIT 153\n UiLoadString(ctx, STRING_UNIT, text, 16, TRUE)@"
    "a record's reason number|UiLoadString(ctx, control->reasonId, text, 16, TRUE)@"
    "an option value as a string|UiLoadString(ctx, option, text, 16, TRUE)@"
    "an option value cast to DWORD|UiLoadString(ctx, static_cast<DWORD>(option), text, 16, TRUE)@"
    "arithmetic on string numbers|UiLoadString(ctx, 100 + 53, text, 16, TRUE)@"
    "array of string numbers walked by range-for|constexpr WORD kTexts[] = {370, 371}@ for (WORD n : kTexts) { UiLoadString(ctx, n, text, 16, TRUE)@ }"
    "bare number in a decoration|UiDecorateString(ctx, 752, text, 16)@"
    "bare number in a string load beneath the interface|StgLoadString(ctx, 153, text, 16, TRUE)@"
    "bare number in the wait dialog beneath the interface|StgShowWaitDialog(ctx, 7001)@"
    "bare number in the wait dialog|UiShowWaitDialog(ctx, nullptr, 7001)@"
    "a string loader taking a number|StgLanguageTexts t{}@ t.loadString = [](SettingContext*, DWORD, WCHAR*, INT, BOOL) {}@"
    "bare number in a warning box|UiShowWarning(ctx, nullptr, 10031)@"
    "named WORD constant in a warning box|constexpr WORD kEmpty = 10031@ UiShowWarning(ctx, nullptr, kEmpty)@"
    "named DWORD constant in a warning box with a text|constexpr DWORD kBad = 10043@ UiShowWarningWithText(ctx, nullptr, kBad, text)@"
    "a record's reason number in a message box|UiShowMessage(ctx, nullptr, control->reasonId, 0, 0)@"
    "bare number in a warning box beneath the interface|StgShowWarning(ctx, nullptr, 10031)@"
    "named WORD constant in a question beneath the interface|constexpr WORD kAsk = 10017@ StgAskWarningOkCancel(ctx, nullptr, kAsk)@"
    "bare number in a box request|MessageBoxRequest r{}@ r.message = 10031@"
    "bare number as a box request's caption|MessageBoxRequest r{}@ r.caption = 10031@"
    "a box hook taking a number|StgLanguageTexts t{}@ t.showMessage = [](SettingContext*, HWND, WORD, WORD, WORD) { return 0@ }@"
    "bare number in a notice tooltip|UiShowNoticeTooltip(ctx, nullptr, nullptr, 10084)@")
set(well_typed
    "UiLoadString(ctx, TextId::MetricUnit, text, 16, TRUE)@
     UiLoadString(ctx, TextIdFromNumber(control->reasonId), text, 16, TRUE)@
     UiLoadString(ctx, TextIdFromOption(option), text, 16, TRUE)@
     UiDecorateString(ctx, TextId::MetricUnit, text, 16)@
     StgLoadString(ctx, TextIdFromNumber(153), text, 16, TRUE)@
     StgShowWaitDialog(ctx, TextId::DeviceQueryProgress)@
     UiShowWaitDialog(ctx, nullptr, TextId::DeviceQueryProgress)@
     UiShowWarning(ctx, nullptr, TextId::PresetNameEmpty)@
     UiShowMessage(ctx, nullptr, TextIdFromNumber(control->reasonId), 0, 0)@
     StgAskWarningOkCancel(ctx, nullptr, TextId::DropPresetsQuestion)@
     MessageBoxRequest r{}@ r.message = TextId::PresetNameEmpty@
     UiShowNoticeTooltip(ctx, nullptr, nullptr, TextId::NoticeDigitsOnly)@
     StgLanguageTexts t{}@ t.loadString = UiLoadString@")

run_type_plants("#include \"settings/language_texts.h\"
#include \"settings/ui_records.h\"
#include \"uicommon/ui_message_box.h\"
#include \"uicommon/ui_strings.h\"
#include \"ui/ui_tooltip.h\"
void Plant(SettingContext* ctx, const ControlRecord* control, LONG_PTR option, WCHAR* text) {
    (void)ctx@ (void)control@ (void)option@ (void)text@" "TextId" "${well_typed}" ${plants})
