// Item checks that the public device-mode fields and the paper geometry
// need before the item validation is part of the library.  Each keeps the
// name and arguments of the validation operation it stands for and gives
// the answer that operation gives for a description-governed item without
// the item-specific rules; this file goes when the validation lands.
#pragma once

#include "settings/item_record.h"
#include "settings/setting_context.h"

// 1 allowed, 0 refused: the value against the item's node (Boolean 0 or 1,
// Numeric within the record's range, the PickOne family one of the options
// and not excluded by a rule); other types are allowed.
INT StgCheckItemValuePlain(ItemRecord* record, DWORD item, LONG_PTR value, SettingContext* ctx);
// 1 allowed, 0 refused, 2 no record or no symbol, 3 no node (or a node of
// unknown type).
INT StgIsItemValueAllowedPlain(DWORD item, LONG_PTR value, SettingContext* ctx);
// The same check; a refused value is repaired (reset to the description
// default), except a mapped list value, which stays (1 when the map knows
// it, else 0).
INT StgValidateItemPlain(DWORD item, LONG_PTR value, SettingContext* ctx);
// The description default as the item's option value.
void StgResetItemToDefault(SettingContext* ctx, ItemRecord* record);

// Public-value tests: the description's answer for the public field, else
// the built-in rule.
BOOL StgIsDefaultSourceValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsOrientationValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsPaperSizeValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsPrintQualityValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsDuplexValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsColorValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsTTOptionValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsICMMethodValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsICMIntentValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsMediaTypeValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsDitherTypeValue(LONG_PTR value, SettingContext* ctx);
// 384 to 393, 448 or 256.
BOOL StgIsCustomPaperId(LONG_PTR value, SettingContext* ctx);
// A non-zero code of the custom paper slot table.
BOOL StgIsListedCustomPaper(LONG_PTR value, SettingContext* ctx);
