# The calls that take a page or a control (the page and control lookups, the
# sub-dialog runners, the control texts, the measure table, the dialog
# buttons, the combo selection, the control binding's tables, the host's
# report, the colour profile entry's edits) take a UiPage or a UiControl,
# the feature modules' pages and controls are UiPage and UiControl
# constants, and the tray labels' table a
# DialogItem, and nothing else: each planted way of handing one a number, or
# a page where a control is taken, must fail to compile with a diagnostic
# that names UiPage, UiControl or DialogItem, and the well-typed calls must
# compile.
#
# cmake -DCOMPILER=<c++> -DSOURCE_DIR=<source> -DGENERATED_DIR=<build>/generated
#       -DWORK_DIR=<scratch folder> -P page_control_type_plants.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../type_plants.cmake)

# name|body of `void Plant(SettingContext* c, PageRecord* page, ControlRecord* control)`;
# a ; in a body is written as @.
set(plants
    "bare number as a sub-dialog|UiOpenSubDialogPage(c, 1011, nullptr)@"
    "bare number to the runner|UiRunSubDialog(c, 4, 1011, nullptr)@"
    "bare number to the window runner|UiRunSubDialogWindow(c, 4, 1011, nullptr)@"
    "bare number to the host's report|zelp::host::RunSubDialogAndReport(c, 4, 1011, nullptr)@"
    "local WORD page|WORD id = 1011@ UiOpenSubDialogPage(c, id, nullptr)@"
    "numeric id of a page|UiOpenSubDialogPage(c, PageId(UiPage::ZPD_IDD_EDIT), nullptr)@"
    "a record's page number|UiOpenSubDialogPage(c, page->pageId, nullptr)@"
    "unchecked number from outside as a page|UiOpenSubDialogPage(c, UiPageFromNumber(1011), nullptr)@"
    "macro page|\n#define PAGE_OPTIONS 1011\n UiOpenSubDialogPage(c, PAGE_OPTIONS, nullptr)@"
    "a control where a page is taken|UiOpenSubDialogPage(c, UiControl::ZPD_IDC_PRESET_ICONLIST, nullptr)@"
    "bare number in a measure lookup|UiFindMeasureEntry(2017)@"
    "unnamed enumerator as a control|enum { kPicture = 2039 }@ UiFindMeasureEntry(kPicture)@"
    "a record's control number|UiFindMeasureEntry(control->controlId)@"
    "numeric id of a control plus one|UiFindMeasureEntry(ControlId(UiControl::ZPD_IDC_PRESET_ICONLIST) + 1)@"
    "a page where a control is taken|UiFindMeasureEntry(UiPage::ZPD_IDD_EDIT)@"
    "bare number as a dialog button|UiIsDialogButton(1)@"
    "bare number as a combo|UiSelectComboItemByData(c, page, 2007, 0)@"
    "bare number in a control text read|WCHAR text[8]@ StgGetControlText(c, 2145, text)@"
    "named WORD constant in a control text write|constexpr WORD kName = 2145@ StgSetControlText(c, kName, u\"\")@"
    "bare numbers in the binding's table|UiPageOwnItem(1017, 2220)@"
    "control and page swapped in the binding's table|UiValueLabelItem(UiControl::ZPD_IDC_PRESET_ICONLIST, UiPage::ZPD_IDD_EDIT)@"
    "array of control numbers walked by range-for|constexpr WORD kButtons[] = {1, 2}@ for (WORD id : kButtons) { UiIsDialogButton(id)@ }"
    "bare number in a page lookup|StgFindPage(StgStaticPages(), 1020)@"
    "a record's page number in a page lookup|StgFindPage(StgStaticPages(), page->pageId)@"
    "numeric id of a page in a page lookup|StgFindPage(StgStaticPages(), PageId(UiPage::ZPD_IDD_EDIT))@"
    "a control where a page is looked up|StgFindPage(StgStaticPages(), UiControl::ZPD_IDC_PRESET_ICONLIST)@"
    "bare number in a control lookup|StgFindControl(StgStaticPages(), page, 2039)@"
    "a record's companion number in a control lookup|StgFindControl(StgStaticPages(), nullptr, control->buddyId)@"
    "a page where a control is looked up|StgFindControl(StgStaticPages(), page, UiPage::ZPD_IDD_EDIT)@"
    "bare number as a tray label|UiTrayLabelTray(2410)@"
    "a record's control number as a tray label|UiTrayLabelTray(control->controlId)@"
    "named WORD constant as a tray label|constexpr WORD kLabel = 2412@ UiTrayLabelTray(kLabel)@"
    "a control where a dialog item is taken|UiTrayLabelTray(UiControl::ZPD_IDC_INIT_STATIC_TRAY1)@"
    "a module's page kept as a number|const WORD chapter = kFmChapterPage@ (void)chapter@"
    "a record's page number against a module's page|(void)(page->pageId == kFmPrintTypePage)@"
    "a module's page plus an offset|(void)(kFmLimitationPage + 100)@"
    "a module's page as a control|UiFindMeasureEntry(kFmMarginPage)@"
    "a module's control kept as a number|const WORD combo = kFmCmmCombo@ (void)combo@"
    "bare number as a profile entry's edit|FmGetCmmEditText(c, 2823)@"
    "a record's control number as a profile entry's edit|FmSetCmmEditText(c, control->controlId, u\"\")@"
    "a chapter control kept as a number|const WORD list = kFmChapterListBox@ (void)list@"
    "a limitation control plus an offset|(void)(kFmLimitTrayText + 1)@"
    "a record's control number against a preset control|(void)(control->controlId == kFmMaintenanceList)@"
    "a stamp control as a case of a number|switch (control->controlId) { case kFmStampList: break@ default: break@ }")
set(well_typed
    "UiOpenSubDialogPage(c, UiPage::ZPD_IDD_DIALOG_OPTION, nullptr)@
     UiRunSubDialog(c, 4, PageOf(*page), nullptr)@
     if (const auto read = UiPageFromNumber(1011)) { zelp::host::RunSubDialogAndReport(c, 4, *read, nullptr)@ }
     UiFindMeasureEntry(ControlOf(*control))@
     if (const auto read = UiControlFromNumber(2017)) { UiFindMeasureEntry(*read)@ }
     UiIsDialogButton(UiControl::ZPD_IDD_DIALOG_INIT_OK)@
     UiSelectComboItemByData(c, page, UiControl::ZPD_IDC_PRESET_CHOICE_SOURCETRAY, 0)@
     WCHAR text[8]@ StgGetControlText(c, UiControl::ZPD_IDC_MAINTENANCE_EDIT_PRESETNAME, text)@
     UiPageOwnItem(PageOf(*page), ControlOf(*control))@
     StgFindControl(StgStaticPages(), StgFindPage(StgStaticPages(), UiPage::ZPD_IDD_EDIT),
                    UiControl::ZPD_IDC_PRESET_ICONLIST)@
     StgFindControl(StgStaticPages(), page, UiControlFromNumber(control->buddyId))@
     UiTrayLabelTray(DialogItemOf(*control))@
     UiTrayLabelTray(DialogItemOf(UiControl::ZPD_IDC_INIT_STATIC_TRAY1))@
     (void)(PageOf(*page) == kFmPrintTypePage)@ UiOpenSubDialogPage(c, kFmChapterPage, nullptr)@
     StgFindPage(StgStaticPages(), kFmLimitationPage)@
     FmSetCmmEditText(c, ControlOf(*control), FmGetCmmEditText(c, kFmCmmFileEdit))@
     UiFindMeasureEntry(kFmCmmCombo)@
     (void)(ControlOf(*control) == kFmChapterListBox)@ UiFindMeasureEntry(kFmLimitStatusList)@
     StgFindControl(StgStaticPages(), page, kFmMaintenanceList)@
     switch (ControlOf(*control)) { case kFmStampList: break@ default: break@ }")

run_type_plants("#include \"host/ui_subdialog_command.h\"
#include \"modules/color_profile.h\"
#include \"modules/cover_chapter.h\"
#include \"modules/limitation.h\"
#include \"modules/preset.h\"
#include \"modules/print_type.h\"
#include \"modules/watermark.h\"
#include \"settings/item_access.h\"
#include \"settings/neighbour_services.h\"
#include \"settings/vocab_lookup.h\"
#include \"ui/ui_control_change.h\"
#include \"ui/ui_control_dispatch.h\"
#include \"ui/ui_draw.h\"
#include \"ui/ui_page_refresh.h\"
#include \"ui/ui_sub_dialog.h\"
#include \"ui/ui_tray_labels.h\"
#include \"uicommon/ui_control_binding.h\"
void Plant(SettingContext* c, PageRecord* page, ControlRecord* control) {
    (void)c@ (void)page@ (void)control@" "UiPage|UiControl|DialogItem" "${well_typed}" ${plants})
