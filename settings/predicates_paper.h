// Paper predicates: size groups of the model, custom paper codes and the
// regional paper list.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

constexpr SettingItem kMachineIdItem =
    SettingItem::zdmMachineID; // zdmMachineID: chooses the model tables

// The group (1, 2 or 3) of a paper code in the model's paper-group table;
// 0 when the paper is not listed or the model has no table.
DWORD StgGetPaperGroup(SettingContext* ctx, DWORD paper);
// 1 when the effective output paper is of the group (8-bit comparison).
BOOL StgIsEffectivePaperGroup(SettingContext* ctx, DWORD group);
// 1 for the custom paper codes 256, 384 to 393, 448 and 449.
DWORD StgClassifyCustomPaper(SettingContext* ctx, DWORD code);
// 1 for the stored custom paper codes 384 to 393 and 449.
DWORD StgClassifyStoredCustomPaper(SettingContext* ctx, DWORD code);
// 1 when the paper is in the part of the regional paper list that belongs
// to the regional default paper (empty in this build).
BOOL StgIsRegionalPaper(SettingContext* ctx, DWORD paper);
