// Records of a compiled printer description while it is being built.
//
// Every record has the byte layout of its copy in the description image: a
// reference is an 8-byte field that holds a pointer here, an offset in the
// image file and a pointer again in a loaded image.  Rule fields (Judge and
// list references of rule entries and of command blocks) hold a rule number
// while compiling; the image writer resolves them.
#pragma once

#include "platform/kernel/types.h"
#include "settings/item_table.h"

#include <cstddef>

// ---------------------------------------------------------------------------
// Item nodes and their option data

// Type word of an item node.
enum : WORD {
    kDscTypePickOne = 0x0001,
    kDscTypePickMany = 0x0002,
    kDscTypeBoolean = 0x0004,
    kDscTypeNumeric = 0x0008,
    kDscTypeString = 0x0010,
    kDscTypePickPage = 0x0101,
    kDscTypePickSlot = 0x0201,
    kDscTypeFontTbl = 0x0401,
    kDscTypeIdentity = 0x1000,
    kDscTypeUnknown = 0x2000,
    kDscTypeFlagBits = 0x3000, // Identity and TypeUnknown
};

struct PageAreaRecord;
struct ExclusiveRecord;

struct CommandAffixRecord {
    char* prefix;
    char* suffix;
};

// The fields common to every option record of a list.
struct OptionRecord {
    OptionRecord* next;
    ULONGLONG value; // 16 significant bits
    char* command;   // NUL-terminated ANSI text, or null
};

struct PaperOptionRecord {
    OptionRecord option;
    INT width;  // 0.1 mm
    INT length; // 0.1 mm
    PageAreaRecord* areas;
};

struct TrayOptionRecord {
    OptionRecord option;
    INT paperCount;
    INT zero;
    WORD* papers;
};

struct FontTableOptionRecord {
    OptionRecord option;
    INT pairCount;
    INT zero;
    char** firstNames;  // TrueType faces
    char** secondNames; // device fonts
};

struct PageAreaRecord {
    PageAreaRecord* next;
    WORD resolution;
    WORD orientation;
    WORD conditionSymbol; // 0: none
    WORD conditionValue;
    INT left;
    INT top;
    INT width;
    INT height;
    INT extentX;
    INT extentY;
};

struct BooleanRecord {
    LONGLONG defaultValue; // 1 True, 0 False
    char* onText;
    char* offText;
};

struct NumericRecord {
    WORD unitLabel;
    SHORT maxChars;
    SHORT scale;
    SHORT pageSize;
    SHORT multiplier;
    SHORT divisor;
    INT defaultValue;
    INT minimum;
    INT maximum;
};

// Kinds and modifiers of a String record.
enum : WORD {
    kDscStringMultiByte = 1,
    kDscStringAscii = 2,
    kDscStringNumeric = 4,
    kDscStringCapital = 8,
    kDscStringSmall = 16,
    kDscStringPassword = 0x100,
    kDscStringShowCapital = 0x200,
    kDscStringShowSmall = 0x400,
};

struct StringRecord {
    WORD defaultValue;
    WORD maxLength;
    WORD kind;
    WORD modifier;
};

// Compile-only marks of a node, kept beside it (DscNodeMarks) so that the
// node's own bytes stay as the image has them.
enum : DWORD {
    kDscNodeDefaultIsIndex = 0x01, // default copied from a base or target node
    kDscNodeOwnsOptions = 0x02,    // options created by this node (freed with it)
    kDscNodeOwnsAffix = 0x04,      // command affix created by this node
};

struct ItemNode {
    ItemNode* next;
    CommandAffixRecord* affix;
    ExclusiveRecord* exclusive; // set by the image writer
    void* options;              // option list or value record, by type
    WORD symbol;                // SymbolNumber of the item's name
    WORD variant;               // 0 base, variant number, or Identity target symbol
    WORD itemId;
    WORD type;
    WORD defaultValue; // PickOne family: option value while open, index after CloseUI
    BYTE reserved[6];
};

// A node as the compiler allocates it: the node and its compile-only marks.
struct DscNodeBox {
    ItemNode node;
    DWORD marks;
};

inline DWORD& DscNodeMarks(ItemNode* node) {
    return reinterpret_cast<DscNodeBox*>(node)->marks;
}

// ---------------------------------------------------------------------------
// Rules

struct RuleWord {
    WORD kind;
    WORD operand;
};

enum : WORD {
    kRuleWordItem = 1,
    kRuleWordConstant = 2,
    kRuleWordOperator = 3,
    kRuleWordClose = 4, // compile-only close mark of a sub-expression
};

enum : WORD {
    kRuleOpEqual = 1,
    kRuleOpNotEqual = 2,
    kRuleOpAnd = 3,
    kRuleOpOr = 4,
    kRuleOpNot = 5,
    kRuleOpGreater = 6,
    kRuleOpLess = 7,
    kRuleOpGreaterEqual = 8,
    kRuleOpLessEqual = 9,
    kRuleOpEnd = 10,
};

// 32-bit rule reference: kind << 16 | number.
using RuleRef = DWORD;
enum : DWORD {
    kRuleRefJudge = 0x10000,
    kRuleRefItem = 0x20000,
    kRuleRefAction = 0x30000,
    kRuleRefTransact = 0x40000,
    kRuleRefAlert = 0x50000,
    kRuleRefAlertAction = 0x60000,
    kRuleRefName = 0x70000, // a word that names a defined rule
};

struct JudgeRecord {
    JudgeRecord* next;
    INT number;
    DWORD codeSize; // bytes up to and including the end word
    RuleWord* code;
};

// One Item, Action, Transact, Alert or AlertAction statement.
struct RuleListHead {
    RuleListHead* next;
    INT number;
    INT zero;
    void* entries; // first entry of the statement's kind
};

struct OptionRuleRecord {
    OptionRuleRecord* next;
    ULONGLONG constraintJudge;
    ULONGLONG hiddenJudge;
    ULONGLONG thirdJudge;
    WORD optionValue;
    BYTE zero[6];
};

struct ActionRecord {
    ActionRecord* next;
    WORD target;
    WORD targetKind; // 0 item, 1 page
    DWORD zero;
    INT value;
    DWORD zero2;
};

struct TransactRecord {
    TransactRecord* next;
    ULONGLONG judge;
    ULONGLONG actions;
};

struct AlertRecord {
    AlertRecord* next;
    ULONGLONG judge;
    WORD message;
    WORD icon;
    WORD buttons;
    WORD timing;
    ULONGLONG alertActions;
};

struct AlertActionRecord {
    AlertActionRecord* next;
    WORD button; // SymbolNumber of a message-box button (1 to 9)
    BYTE zero[6];
    ULONGLONG transacts;
    WORD pageId;
    WORD controlId;
    DWORD zero2;
};

struct ExclusiveRecord {
    ExclusiveRecord* next;
    ULONGLONG constraintJudge;
    ULONGLONG hiddenJudge;
    ULONGLONG items;
    ULONGLONG alerts;
    ULONGLONG transacts;
    ULONGLONG transacts2;
    ULONGLONG thirdJudge;
    WORD symbol;
    BYTE zero[6];
};

// ---------------------------------------------------------------------------
// Command groups, command strings and font lists

// Sequence points as the CommandGroup statement names them.
enum : int {
    kDscSeqJobStart = 1,
    kDscSeqJobEnd = 2,
    kDscSeqPageStart = 3,
    kDscSeqPageEnd = 4,
    kDscSeqDocReset = 5,
};

// Header slots of the five command trees, in header order.
enum : int {
    kDscCommandsJobStart = 0,
    kDscCommandsJobEnd = 1,
    kDscCommandsDocReset = 2,
    kDscCommandsPageStart = 3,
    kDscCommandsPageEnd = 4,
    kDscCommandsCount = 5,
};

struct CommandNode;

struct CommandBlock {
    ULONGLONG condition; // 0 always; else the Judge number
    CommandNode* thenList;
    CommandNode* elseList;
};

enum : ULONGLONG {
    kCommandNodeItem = 1,
    kCommandNodeText = 2,
    kCommandNodeConditional = 3,
    kCommandNodeFonts = 4,
};

struct CommandNode {
    CommandNode* next;
    ULONGLONG kind;
};

struct ItemCommandNode {
    CommandNode node;
    WORD symbol;
    WORD variant;
    BYTE zero[4];
};

struct TextCommandNode {
    CommandNode node;
    ULONGLONG number; // command-string number (the text length in the image)
    char* text;       // set by the image writer
};

struct ConditionalCommandNode {
    CommandNode node;
    CommandBlock* block;
};

struct CommandStringNode {
    CommandStringNode* next;
    INT number;
    INT length; // text length including its NUL
    char* text;
};

struct DeviceFontEntry {
    INT fontId;
    DWORD zero;
    char* name;
};

// ---------------------------------------------------------------------------
// Image header

inline constexpr int kDscSlotsLow = 696;                                      // ids 1 to 696
inline constexpr int kDscSlotsHigh = kItemLastId - kItemSecondRunFirstId + 1; // ids 10001 to 10434
inline constexpr int kDscSlotsMid = 846;                                      // ids 697 to 1542
inline constexpr int kDscVersionChars = 16; // 14 characters, a NUL, padding

struct DescImageHeader {
    WCHAR fileVersion[kDscVersionChars];
    DWORD imageSize;
    DWORD zero;
    ItemNode* nodeList;
    ItemNode* slotsLow[kDscSlotsLow];
    ItemNode* slotsHigh[kDscSlotsHigh];
    ItemNode* slotsMid[kDscSlotsMid];
    WCHAR* uiResDllName;
    WCHAR* excDepDllName;
    CommandBlock* commands[kDscCommandsCount]; // JobStart JobEnd DocReset PageStart PageEnd
    DeviceFontEntry** deviceFonts;
    DeviceFontEntry** fontCartridges;
    ExclusiveRecord* exclusiveList; // set by the image writer
    DWORD deviceFontCount;
    DWORD fontCartridgeCount;
};

// The slot of an item id in the header, or null for ids without one.
inline ItemNode** DscItemSlot(DescImageHeader* header, DWORD itemId) {
    if (itemId >= 1 && itemId <= 696)
        return &header->slotsLow[itemId - 1];
    if (itemId >= kItemSecondRunFirstId && itemId <= kItemLastId)
        return &header->slotsHigh[itemId - kItemSecondRunFirstId];
    if (itemId >= 697 && itemId <= 1542)
        return &header->slotsMid[itemId - 697];
    return nullptr;
}

// Layouts the image writer and every reader of the image rely on.
static_assert(sizeof(void*) == 8);
static_assert(sizeof(CommandAffixRecord) == 16);
static_assert(sizeof(OptionRecord) == 24);
static_assert(sizeof(PaperOptionRecord) == 40 && offsetof(PaperOptionRecord, areas) == 32);
static_assert(sizeof(TrayOptionRecord) == 40 && offsetof(TrayOptionRecord, papers) == 32);
static_assert(sizeof(FontTableOptionRecord) == 48 &&
              offsetof(FontTableOptionRecord, secondNames) == 40);
static_assert(sizeof(PageAreaRecord) == 40 && offsetof(PageAreaRecord, left) == 16 &&
              offsetof(PageAreaRecord, extentY) == 36);
static_assert(sizeof(BooleanRecord) == 24);
static_assert(sizeof(NumericRecord) == 24 && offsetof(NumericRecord, defaultValue) == 12 &&
              offsetof(NumericRecord, maximum) == 20);
static_assert(sizeof(StringRecord) == 8);
static_assert(sizeof(ItemNode) == 48 && offsetof(ItemNode, symbol) == 32 &&
              offsetof(ItemNode, variant) == 34 && offsetof(ItemNode, itemId) == 36 &&
              offsetof(ItemNode, type) == 38 && offsetof(ItemNode, defaultValue) == 40);
static_assert(sizeof(RuleWord) == 4);
static_assert(sizeof(JudgeRecord) == 24 && sizeof(RuleListHead) == 24);
static_assert(sizeof(OptionRuleRecord) == 40 && offsetof(OptionRuleRecord, optionValue) == 32);
static_assert(sizeof(ActionRecord) == 24 && offsetof(ActionRecord, value) == 16);
static_assert(sizeof(TransactRecord) == 24);
static_assert(sizeof(AlertRecord) == 32 && offsetof(AlertRecord, timing) == 22 &&
              offsetof(AlertRecord, alertActions) == 24);
static_assert(sizeof(AlertActionRecord) == 32 && offsetof(AlertActionRecord, transacts) == 16 &&
              offsetof(AlertActionRecord, controlId) == 26);
static_assert(sizeof(ExclusiveRecord) == 72 && offsetof(ExclusiveRecord, thirdJudge) == 56 &&
              offsetof(ExclusiveRecord, symbol) == 64);
static_assert(sizeof(CommandBlock) == 24);
static_assert(sizeof(ItemCommandNode) == 24 && sizeof(TextCommandNode) == 32 &&
              sizeof(ConditionalCommandNode) == 24 && sizeof(CommandNode) == 16);
static_assert(sizeof(CommandStringNode) == 24 && sizeof(DeviceFontEntry) == 16);
static_assert(sizeof(DescImageHeader) == 15944);
static_assert(offsetof(DescImageHeader, imageSize) == 32);
static_assert(offsetof(DescImageHeader, nodeList) == 40);
static_assert(offsetof(DescImageHeader, slotsLow) == 48);
static_assert(offsetof(DescImageHeader, slotsHigh) == 5616);
static_assert(offsetof(DescImageHeader, slotsMid) == 9088);
static_assert(offsetof(DescImageHeader, uiResDllName) == 15856);
static_assert(offsetof(DescImageHeader, commands) == 15872);
static_assert(offsetof(DescImageHeader, deviceFonts) == 15912);
static_assert(offsetof(DescImageHeader, exclusiveList) == 15928);
static_assert(offsetof(DescImageHeader, deviceFontCount) == 15936);
