# The item calls (reads, writes, value checks, validation, the common
# block's writes, the steps into a run of items, the length conversions,
# the run of an item's rules, the watermark lines' settings, the built-in
# conditions' readers and the calls of the configuration store
# and the feature modules that name an item) take a
# SettingItem and nothing else: each planted way of
# handing one a number must fail to compile with a diagnostic that names
# SettingItem, and the well-typed calls must compile (so that a broken
# include path or flag cannot pass for a refusal).
#
# cmake -DCOMPILER=<c++> -DSOURCE_DIR=<source> -DGENERATED_DIR=<build>/generated
#       -DWORK_DIR=<scratch folder> -P item_type_plants.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../type_plants.cmake)

# name|body of `void Plant(SettingContext* c, SettingItem item)`; a ; in a
# body is written as @.
set(plants
    "bare number|StgGetItem(c, 12)@"
    "bare number in a write|StgSetItem(c, 12, 1)@"
    "bare number in a lookup|StgFindItem(c, 12)@"
    "bare number in an option write|StgSetItemOption(c, 7, 2)@"
    "bare number in a baseline read|StgGetBaselineItem(c, 12)@"
    "unnamed enumerator|enum { kItemCopies = 12 }@ StgGetItem(c, kItemCopies)@"
    "macro|\n#define ITEM_COPIES 12\n StgGetItem(c, ITEM_COPIES)@"
    "local DWORD|DWORD id = 12@ StgGetItem(c, id)@"
    "named DWORD constant|constexpr DWORD kItemCopies = 12@ StgSetItem(c, kItemCopies, 1)@"
    "sum|StgGetItem(c, 10 + 2)@"
    "cast to DWORD|StgGetItem(c, (DWORD)12)@"
    "numeric id of an item|StgGetItem(c, ItemId(SettingItem::dmCopies))@"
    "item plus an offset|StgGetItem(c, SettingItem::dmCopies + 1)@"
    "array walked by range-for|constexpr DWORD kItems[] = {12, 7}@ for (DWORD id : kItems) { StgSetItem(c, id, 0)@ }"
    "case label on an item switch|switch (item) { case 12: break@ default: break@ }"
    "status item|StgGetItem(c, StatusItem::MediaType)@"
    "unchecked number from outside|StgGetItem(c, SettingItemFromNumber(12))@"
    "bare number in a validation|StgValidateItem(12, 1, c)@"
    "bare number in a plain validation|StgValidateItemPlain(12, 1, c)@"
    "bare number in an allowed check|StgIsItemValueAllowed(12, 1, c)@"
    "named DWORD constant in a value check|constexpr DWORD kItemCopies = 12@ StgCheckItemValue(nullptr, kItemCopies, 1, c, nullptr)@"
    "numeric id in a plain value check|StgCheckItemValuePlain(nullptr, ItemId(item), 1, c)@"
    "a record's raw id in a repair|ItemRecord* r = StgFindItem(c, item)@ StgClampOrResetItem(c, r, r->id, 1)@"
    "bare number in a common-block write|StgSetCommonItem(c, 19, 1)@"
    "item plus an offset in a common-block write|StgSetCommonItem(c, SettingItem::dmCopies + 1, 1)@"
    "bare numbers as a run|constexpr SettingItemRun kRun{1169, 1184}@ StgGetItem(c, *SettingItemAt(kRun, 1))@"
    "step from an item by a number|StgGetItem(c, *SettingItemAt(SettingItem::wdmSpecial1, 3))@"
    "bare numbers as a packed group's run|CfgReadPackedItemGroup(nullptr, c, nullptr, 0, 0, nullptr, {10418, 10425})@"
    "bare number in a sealed secret|CfgSealJobItem(c, 1114)@"
    "numeric id in an unsealed secret|CfgUnsealJobItem(c, ItemId(SettingItem::wdmAuthenticationPassword))@"
    "bare number in a public field's check|StgValidatePublicField(20, c)@"
    "bare number in a charset write|StgSetItemToSystemCharset(c, 17)@"
    "bare number in a custom function read|CfgGetCustomFuncItem(c, 1461)@"
    "bare number in a device value write|CfgSetDeviceItemValue(0, 1493, 5, c)@"
    "bare number in a locked item's check|CfgIsLockedItemKept(c, nullptr, nullptr, nullptr, 13)@"
    "bare number in a preset lock|FmApplyLockToPresetFiles(c, 13, TRUE, 1)@"
    "bare number in a cover media copy|FmSyncCoverMediaTypes(c, 404)@"
    "bare number in a status write|ApiWriteStatusSetting(c, 14, 1)@"
    "status table number in a status read|const WORD sw = 65@ ApiReadStatusSetting(c, sw)@"
    "numeric id in a status value check|ApiStatusValueAllowed(c, ItemId(SettingItem::dmCopies), 1)@"
    "bare number in a lock's holding check|CfgLockHoldingItem(c, 13)@"
    "numeric id in a locked value|CfgLockedItemValue(c, ItemId(item))@"
    "bare number as a lock row's item|LockRow row{}@ row.switchItem = 58@"
    "bare number as a tray's first item|FmPerTrayItem(10175, 3)@"
    "bare number in an option row's settings|constexpr OptionItemValue kOn[] = {{10049, 0}}@ (void)kOn@"
    "numeric id as an option row's item|OptionCheckRow row{}@ row.itemA = ItemId(item)@"
    "bare number in a gate item's mapping|DscMapGateItem(10014)@"
    "bare number as a lock's bit|StgFindLockRow(10419)@"
    "bare number in a paper option's size|DscGetPaperOptionDimensions(c, nullptr, nullptr, 46)@"
    "bare number in the source geometry|StgComputeSourceGeometry(9, 8, c, nullptr)@"
    "numeric id in the output geometry|StgComputeOutputGeometry(9, ItemId(item), c, nullptr)@"
    "bare numbers as a range to validate|InstValidateItemRange(c, 10001, 10434)@"
    "a tray's item kept as a number|const DWORD paperItem = InstTrayCodeToPaperItem(3)@ (void)paperItem@"
    "bare number in an ANSI text read|char t = 0@ ApiGetSettingAnsi(c, 202, &t, 1)@"
    "numeric id in an ANSI text write|ApiSetSettingAnsi(c, ItemId(SettingItem::zdmUserID), \"\")@"
    "named DWORD constant in an ANSI text check|constexpr DWORD kChapterPage = 1001@ ApiAnsiSettingEquals(c, kChapterPage, \"\")@"
    "bare number in an alert trial|ApiRaisesAlert(c, 15, 0, 0, FALSE)@"
    "bare number in a colour entry's lookup|FmGetCmmIndexOfItem(c, 133)@"
    "bare numbers in a locked value's text|FmLockedValueStringId(c, 13, 1202)@"
    "numeric id in a font combo's face|FmResetFontChoice(c, nullptr, ItemId(item), 0)@"
    "bare number in a length read|StgItemToDisplay(c, 40, 0)@"
    "none written as 0 in a length conversion|StgDisplayToItem(c, 0, 100)@"
    "numeric id in a length write|StgDisplayToItem(c, ItemId(item), 100)@"
    "bare number in a condition read|DscReadConditionItem(c, 10175)@"
    "list ended by 0 in a condition test|constexpr DWORD kUnits[] = {10049, 0}@ DscIsAnyItemSet(c, kUnits)@"
    "bare number in a lock byte read|BYTE b = 0@ CfgReadLockInfoBits(nullptr, &b, 10418)@"
    "bare number in an item's rule run|DscRunItemTransacts(c, 92)@"
    "numeric id in an item's rule run|DscRunItemTransacts(c, ItemId(SettingItem::wdmChapterTray))@"
    "bare number as a watermark line's setting|constexpr WatermarkLineRecord kLine{0, 0, 16, 929}@ (void)kLine@")
set(well_typed
    "StgSetItem(c, SettingItem::dmCopies, StgGetItem(c, item))@
     if (const auto read = SettingItemFromNumber(12)) { StgGetItemOption(c, *read)@ }
     for (const SettingItem field : ItemsOfSet(ItemSet::PublicFields)) { StgFindItem(c, field)@ }
     switch (item) { case SettingItem::dmCopies: break@ default: break@ }
     StgValidateItem(SettingItem::dmCopies, 1, c)@
     StgIsItemValueAllowed(item, 1, c)@
     StgCheckItemValue(StgFindItem(c, item), item, 1, c, nullptr)@
     StgSetCommonItem(c, SettingItem::dmCollate, 1)@
     constexpr SettingItemRun kRun{SettingItem::wdmSpecial1, SettingItem::wdmSpecial16}@
     if (const auto step = SettingItemAt(kRun, 3)) { StgGetItem(c, *step)@ }
     CfgReadPackedItemGroup(nullptr, c, nullptr, 0, 0, nullptr, kRun)@
     CfgSealJobItem(c, SettingItem::wdmAuthenticationNetworkKey)@
     StgValidatePublicField(SettingItem::dmFormName, c)@
     StgSetItemToSystemCharset(c, SettingItem::zdmCharSet)@
     CfgGetCustomFuncItem(c, SettingItem::wdmCustomFunc1)@
     CfgIsLockedItemKept(c, nullptr, nullptr, nullptr, SettingItem::dmDefaultSource)@
     FmApplyLockToPresetFiles(c, SettingItem::dmDefaultSource, TRUE, 1)@
     FmSyncCoverMediaTypes(c, SettingItem::zdmCoverMediaType)@
     ApiWriteStatusSetting(c, SettingItem::dmCopies, ApiReadStatusSetting(c, item))@
     ApiStatusValueAllowed(c, item, 1)@
     CfgLockHoldingItem(c, item)@ CfgLockedItemValue(c, SettingItem::dmDefaultSource)@
     if (const auto tray = FmPerTrayItem(kTrayPaperItems, 3)) { StgGetItemOption(c, *tray)@ }
     constexpr OptionItemValue kOn[] = {{SettingItem::zdmOutputOptionTypeFin1000, 0}}@ (void)kOn@
     if (const auto copy = DscMapGateItem(item)) { StgGetItem(c, *copy)@ }
     DscGetPaperOptionDimensions(c, nullptr, nullptr, SettingItem::zdmOutPaperSize)@
     StgComputeOutputGeometry(9, SettingItem::zdmOutPaperSize, c, nullptr)@
     InstValidateItemRange(c, kInstDeviceItems)@
     if (const auto paper = InstTrayCodeToPaperItem(3)) { StgGetItem(c, *paper)@ }
     char t = 0@ ApiGetSettingAnsi(c, SettingItem::wdmChapterPage, &t, 1)@
     ApiRaisesAlert(c, SettingItem::dmColor, 0, 0, FALSE)@
     FmGetCmmIndexOfItem(c, SettingItem::zdmColorMatchingMode)@
     FmLockedValueStringId(c, SettingItem::dmDefaultSource, SettingItem::wdmLock001Info)@
     for (const LockRow& lock : StgLockRows()) { StgGetItem(c, lock.keptIn)@ }
     StgFindLockRow(SettingItem::zdmLock000InfoBitTray)@
     StgDisplayToItem(c, SettingItem::zdmSrcPaperLengthDot, StgItemToDisplay(c, item, 0))@
     StgItemToDisplay(c, static_cast<LONG>(StgDisplayToItem(c, 100)))@
     constexpr SettingItem kUnits[] = {kDscItemOutputOptionTypeFin1000}@
     DscIsAnyItemSet(c, kUnits)@ DscReadConditionItem(c, kDscItemTray1Paper)@
     BYTE b = 0@ CfgReadLockInfoBits(nullptr, &b, SettingItem::zdmLock000InfoBitDefault)@
     DscRunItemTransacts(c, SettingItem::zdmNUPType)@
     constexpr WatermarkLineRecord kLine{0, 0, 16, SettingItem::wdmWmChar}@ (void)kLine@")

run_type_plants("#include \"settings/item_access.h\"
#include \"description/item_validate.h\"
#include \"settings/charset.h\"
#include \"settings/lock_table.h\"
#include \"description/paper_geometry.h\"
#include \"settings/public_devmode.h\"
#include \"config/cfg_public_devmode.h\"
#include \"settings/units.h\"
#include \"config/cfg_build_options.h\"
#include \"config/cfg_common_block.h\"
#include \"config/cfg_job_secrets.h\"
#include \"config/cfg_locks_admin.h\"
#include \"config/cfg_settings_file.h\"
#include \"config/cfg_stored_items.h\"
#include \"modules/cover_chapter.h\"
#include \"modules/limitation.h\"
#include \"modules/color_profile.h\"
#include \"modules/option_list.h\"
#include \"moduledialogs/module_dialogs.h\"
#include \"description/command_table.h\"
#include \"settings/option_gates.h\"
#include \"description/cond_readers.h\"
#include \"description/node_queries.h\"
#include \"description/rule_evaluator.h\"
#include \"install/inst_default_section.h\"
#include \"install/inst_device_query.h\"
#include \"api/api_status_records.h\"
#include \"api/api_support.h\"
#include \"api/exc_command_table.h\"
void Plant(SettingContext* c, SettingItem item) {
    (void)c@ (void)item@" "SettingItem" "${well_typed}" ${plants})
