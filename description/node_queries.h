// Queries on the item nodes of a context's description image: which node
// describes an item, its type, options and default, which of several nodes
// applies under the current settings, printable areas and dimensions of
// papers, the nearest stored paper for a size, and the font lists.
//
// The queries only read.  The two that look at the settings with a value
// changed for the time of the call (items 1019 and 8) put back the value,
// its change mark, the dirty flag and the change word before they return.
#pragma once

#include "description/desc_image.h"
#include "settings/item_ids.h"
#include "settings/setting_context.h"

#include <optional>

// One entry of a device-font or font-cartridge list (68 bytes).
struct DeviceFontRecord {
    INT fontId;
    WCHAR name[32];
};
static_assert(sizeof(DeviceFontRecord) == 68);

// One TrueType face and the device font that replaces it (128 bytes).
struct FontSubstitutionRecord {
    WCHAR trueTypeFace[32];
    WCHAR deviceFont[32];
};
static_assert(sizeof(FontSubstitutionRecord) == 128);

// Flags of DscFindUnblockedItemNode.
constexpr DWORD kDscSkipConstrained = 1;
constexpr DWORD kDscSkipHidden = 2;

// The context's description image, or null.
const DescImage* DscContextImage(SettingContext* ctx);

// --- Nodes ------------------------------------------------------------------------
// The item's node: from its slot for ids 1 to 1542 and 10001 to 10434 (an
// empty slot gives none), from the node list for other ids; none for id 0.
const ItemNode* DscFindItemNode(SettingContext* ctx, DWORD itemId);
// The type word without the Identity and TypeUnknown bits; 0 without node.
WORD DscGetItemType(SettingContext* ctx, DWORD itemId);
// The full type word; 0 without node.
WORD DscGetItemTypeWord(SettingContext* ctx, DWORD itemId);
// The item's default value (PickOne family: the low 16 bits of the option
// at the default index; Boolean, Numeric, String: the record's default);
// 0 without node or options.
INT DscGetItemDefault(SettingContext* ctx, DWORD itemId);
// The node's options field (the option list, or the value record of a
// Boolean, Numeric or String node); null without node.  For the PickOne
// family *defaultIndex (optional) receives the default option index.
const void* DscGetItemOptions(SettingContext* ctx, DWORD itemId, WORD* defaultIndex);
// Option records of the item's node; 0 for Boolean, Numeric and String
// nodes; -1 without node.
INT DscCountItemOptions(SettingContext* ctx, DWORD itemId);
// The node that applies: for items 340 and 341 the first node not
// excluded while item 1019 is 1, for other items DscFindItemNode.
const ItemNode* DscFindEffectiveItemNode(SettingContext* ctx, DWORD itemId);
// The item's node when it is not blocked by the tested conditions
// (kDscSkipConstrained, kDscSkipHidden), else the first base node of the
// item in the node list that is not blocked; none when every one is.
const ItemNode* DscFindUnblockedItemNode(SettingContext* ctx, DWORD itemId, DWORD flags);
// DscFindEffectiveItemNode of the item at an index of the context's table.
const ItemNode* DscGetItemNodeAt(SettingContext* ctx, DWORD index);
// The first node of the node list with the SymbolNumber, or none.
const ItemNode* DscFindNodeBySeq(SettingContext* ctx, WORD symbol);
const ItemNode* DscGetNodeBySeq(SettingContext* ctx, WORD symbol);
// Records of a singly linked list of the image (next at offset 0).
INT DscCountList(const void* head);

// Readers of one node; 0 / FALSE for null.
WORD DscGetNodeTypeWord(const ItemNode* node);
// The node's type without the Identity and TypeUnknown flag bits.
inline WORD DscGetNodeBaseType(const ItemNode* node) {
    return static_cast<WORD>(DscGetNodeTypeWord(node) & ~kDscTypeFlagBits);
}
// The unit label, minimum and maximum of a Numeric node's record.
BOOL DscGetNodeNumericRecord(const ItemNode* node, WORD* unitLabel, INT* minimum, INT* maximum);

// --- Papers -----------------------------------------------------------------------
// The printable area (left, top, right, bottom) and the two extents of a
// paper at the current resolution (item 38) and orientation (item 7);
// a paper with areas only for the other orientation gives them turned by a
// quarter.  FALSE (outputs untouched) when there is none.
BOOL DscGetPaperPrintArea(SettingContext* ctx, RECT* area, SIZE* extents, WORD paperId);
// Width and length in 0.1 mm of the source paper (item 8), exchanged in
// landscape.
BOOL DscGetPaperDimensions(SettingContext* ctx, LONG* width, LONG* length);
// The same for the output paper (item 46).
BOOL DscGetOutputPaperDimensions(SettingContext* ctx, LONG* width, LONG* length);
// The stored size of the paper option that is the option value of the
// item (none: the paper size through its node), exchanged in landscape.
BOOL DscGetPaperOptionDimensions(SettingContext* ctx, LONG* width, LONG* length,
                                 std::optional<SettingItem> item);
// The size of a custom paper (256, 384 to 393, 448) in 0.1 mm, in the
// source form (sourceForm TRUE) or the output form.  Always TRUE.
BOOL DscGetCustomPaperDimensions(SettingContext* ctx, LONG* width, LONG* length, DWORD paperId,
                                 BOOL sourceForm);
// The stored value of item 8 of the first paper whose size matches (either
// way round, within 17 units above the stored size when tolerant), that
// the output paper admits and that is not a custom size; 0 for none.
LONG_PTR DscMatchPaperSize(SettingContext* ctx, SHORT width, SHORT length, BOOL tolerant);

// --- Font lists (freed with DscFreeMemory) ----------------------------------------------
// The DeviceFonts / FontCartridge list: count records and *count := count;
// null and *count := 0 for an empty list or without memory; null and
// *count untouched without an image.
DeviceFontRecord* DscListDeviceFonts(SettingContext* ctx, DWORD* count);
DeviceFontRecord* DscListFontCartridges(SettingContext* ctx, DWORD* count);
// The pairs of the first FontTbl node's first option that has any; null
// (and *count untouched) when that node has none or there is no such node.
FontSubstitutionRecord* DscListFontSubstitutions(SettingContext* ctx, DWORD* count);
