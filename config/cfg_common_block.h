// The common block "ZCOMMON" inside the private device mode: the summary of
// finishing and paper settings that drivers of the printer family exchange.
// A device mode that arrives with a valid member field carries instructions
// that this driver applies to its own settings (or a request to rebuild
// them); a device mode this driver hands out carries its own capabilities
// and an empty member field.
#pragma once

#include "platform/kernel/types.h"
#include "settings/item_ids.h"
#include "settings/setting_context.h"

#include <cstddef>

// The mark at the head of a common block.
inline constexpr char kCommonBlockMark[8] = "ZCOMMON";

constexpr DWORD kCommonMemberSize = 32;
constexpr DWORD kCommonCapsSize = 32;
constexpr BYTE kCommonBlockVersion = 5;

// Member byte 0: what the block asks for.
constexpr BYTE kCommonModeDefaults = 2;       // rebuild from the defaults
constexpr BYTE kCommonModeDevice = 3;         // refresh from the device
constexpr BYTE kCommonModeDefaultsStored = 4; // defaults, stored values, then the device

// The items a common block may set; position n is bit n of the change mask.
constexpr DWORD kCommonItemCount = 19;
extern const WORD kCommonItemList[kCommonItemCount + 1]; // ends with 0xFFFF

// Applies the member field of a working copy (a device mode of held bytes;
// the merge hands in its 1236-byte copy).  Nothing is read beyond the bytes
// the copy holds and its own sizes claim; a copy that is not a device mode
// of this layout with the mark "ZCOMMON", or whose valid byte is not 1, is
// left alone (result 1).  Instructions run on the context's block and their
// result lands in the working copy; the context's whole settings block is
// as it was afterwards.  The environment bytes, the access bytes and the
// administrator's print-type lock never come from the working copy.
// 1 done; 0 when memory runs out or the device query of modes 3 and 4 fails.
BOOL StgApplyCommonBlock(SettingContext* ctx, void* working, std::size_t held);

// Writes this driver's capabilities into zdmZcomCaps and clears
// zdmZcomMember in the context's device mode; 0 when memory runs out.
BOOL StgBuildCommonCaps(SettingContext* ctx);

// Sets the item and returns its bit in the change mask, or 0 (nothing set)
// for an item outside the list.
DWORD StgSetCommonItem(SettingContext* ctx, SettingItem item, LONG_PTR value);
// Runs the Transact rules of every item whose bit is set, in list order.
void StgRunCommonItemTransacts(SettingContext* ctx, DWORD mask);

// The public values of the options of a PickOne item that no constraint
// excludes, in option order, into buffer (null: only the count).  The count,
// or -1 when the item has no node, is not PickOne, nothing was counted or an
// option has no constant.
INT StgListAllowedPublicValues(SettingContext* ctx, WORD* buffer, DWORD item);
// The same for the output trays (item zdmOutputTrayID).
INT StgListOutputTrayValues(SettingContext* ctx, WORD* buffer);

// The capability bytes this driver writes (what StgBuildCommonCaps stores).
BOOL StgComputeCommonCaps(SettingContext* ctx, BYTE caps[kCommonCapsSize]);
