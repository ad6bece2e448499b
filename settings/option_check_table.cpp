// The installable-option check table of this build.
#include "settings/option_check_table.h"

#include "settings/item_ids.h"

namespace {

constexpr SettingItem kOptionListItem = SettingItem::ZPD_IDC_OPTION_CHOICE_OPTION;

// Items of the installable options.
constexpr SettingItem kMemory = SettingItem::zdmPrinterMemory;
constexpr SettingItem kDuplexUnit = SettingItem::zdmSourceOptionTypeDuplex;
constexpr SettingItem kLct = SettingItem::zdmSourceOptionTypeLCT1;
constexpr SettingItem kOutside = SettingItem::zdmOutputOptionTypeOutside;
constexpr SettingItem kFin1000 = SettingItem::zdmOutputOptionTypeFin1000;
constexpr SettingItem kFinBf = SettingItem::zdmOutputOptionTypeFinBF;
constexpr SettingItem kPunchUnit = SettingItem::zdmOutputOptionTypePunch;
constexpr SettingItem kFin50 = SettingItem::zdmOutputOption2TypeFin50;
constexpr SettingItem kFin100 = SettingItem::zdmOutputOption2TypeFin100;
constexpr SettingItem kFin3000 = SettingItem::zdmOutputOption2TypeFin3000NA2;
constexpr SettingItem kCoverFeeder = SettingItem::zdmOutputOption2TypeCvrFeeder;
constexpr SettingItem kFin2Na = SettingItem::zdmOutputOption2TypeFIN2NA;
constexpr SettingItem kFin2Eu = SettingItem::zdmOutputOption2TypeFIN2EU;
constexpr SettingItem kFin2Ne = SettingItem::zdmOutputOption2TypeFIN2NE;
constexpr SettingItem kFin2NoPunch = SettingItem::zdmOutputOption2TypeFIN2NoPunch;
constexpr SettingItem kFin3Na = SettingItem::zdmOutputOption2TypeFIN3NA;
constexpr SettingItem kFin3Eu = SettingItem::zdmOutputOption2TypeFIN3EU;
constexpr SettingItem kFin3Ne = SettingItem::zdmOutputOption2TypeFIN3NE;
constexpr SettingItem kFin3NoPunch = SettingItem::zdmOutputOption2TypeFIN3NoPunch;
constexpr SettingItem kFin4Na = SettingItem::zdmOutputOption2TypeFIN4NA2;
constexpr SettingItem kFin4Eu = SettingItem::zdmOutputOption2TypeFIN4EU;
constexpr SettingItem kFin4Ne = SettingItem::zdmOutputOption2TypeFIN4NE;
constexpr SettingItem kFin4NoPunch = SettingItem::zdmOutputOption2TypeFIN4NoPunch;
constexpr SettingItem kFinMultiFold = SettingItem::zdmOutputOption2TypeFin1Dom;
constexpr SettingItem kFolding = SettingItem::zdmOutputOption3TypeFoldingUnit;

constexpr OptionItemValue kOutsideOn[] = {
    {kFin1000, 0},     {kCoverFeeder, 0}, {kFolding, 0}, {kFin4Na, 0}, {kFin4Eu, 0},
    {kFin4Ne, 0},      {kFin4NoPunch, 0}, {kFin2Na, 0},  {kFin2Eu, 0}, {kFin2Ne, 0},
    {kFin2NoPunch, 0}, {kFin3Na, 0},      {kFin3Eu, 0},  {kFin3Ne, 0}, {kFin3NoPunch, 0},
    {kFin3000, 0},     {kFinBf, 0}};
constexpr OptionItemValue kOutsideOff[] = {{kOutside, 1}};
constexpr OptionItemValue kMountTopOn[] = {{kCoverFeeder, 0}, {kOutside, 0}, {kFin3Na, 0},
                                           {kFin3Eu, 0},      {kFin3Ne, 0},  {kFin3NoPunch, 0},
                                           {kFin3000, 0},     {kFinBf, 0}};
constexpr OptionItemValue kCoverFeederOn[] = {{kFin1000, 0}, {kOutside, 0}};
constexpr OptionItemValue kFoldingOn[] = {
    {kOutside, 0}, {kFin2Na, 0}, {kFin2Eu, 0}, {kFin2Ne, 0}, {kFin2NoPunch, 0}};
constexpr OptionItemValue kMemoryOff[] = {{kMemory, 617}};

// Booklet finishers (type 4).
constexpr OptionItemValue kFin4NoPunchOn[] = {
    {kOutside, 0}, {kFin4Na, 0},      {kFin4Eu, 0},      {kFin4Ne, 0}, {kFin2Na, 0},
    {kFin2Eu, 0},  {kFin2Ne, 0},      {kFin2NoPunch, 0}, {kFin3Na, 0}, {kFin3Eu, 0},
    {kFin3Ne, 0},  {kFin3NoPunch, 0}, {kFin3000, 0},     {kFinBf, 0}};
constexpr OptionItemValue kFin4NaOn[] = {
    {kOutside, 0}, {kFin4Eu, 0},      {kFin4Ne, 0},      {kFin4NoPunch, 0}, {kFin2Na, 0},
    {kFin2Eu, 0},  {kFin2Ne, 0},      {kFin2NoPunch, 0}, {kFin3Na, 0},      {kFin3Eu, 0},
    {kFin3Ne, 0},  {kFin3NoPunch, 0}, {kFin3000, 0},     {kFinBf, 0}};
constexpr OptionItemValue kFin4EuOn[] = {
    {kOutside, 0}, {kFin4Na, 0},      {kFin4Ne, 0},      {kFin4NoPunch, 0}, {kFin2Na, 0},
    {kFin2Eu, 0},  {kFin2Ne, 0},      {kFin2NoPunch, 0}, {kFin3Na, 0},      {kFin3Eu, 0},
    {kFin3Ne, 0},  {kFin3NoPunch, 0}, {kFin3000, 0},     {kFinBf, 0}};
constexpr OptionItemValue kFin4NeOn[] = {
    {kOutside, 0}, {kFin4Na, 0},      {kFin4Eu, 0},      {kFin4NoPunch, 0}, {kFin2Na, 0},
    {kFin2Eu, 0},  {kFin2Ne, 0},      {kFin2NoPunch, 0}, {kFin3Na, 0},      {kFin3Eu, 0},
    {kFin3Ne, 0},  {kFin3NoPunch, 0}, {kFin3000, 0},     {kFinBf, 0}};
constexpr OptionItemValue kFin4Off[] = {
    {kFin1000, 0}, {kOutside, 1}, {kCoverFeeder, 0}, {kFolding, 0}};

// Finishers without booklet (type 2).
constexpr OptionItemValue kFin2NoPunchOn[] = {
    {kOutside, 0}, {kFin4Na, 0},      {kFin4Eu, 0},  {kFin4Ne, 0},  {kFin4NoPunch, 0},
    {kFin2Na, 0},  {kFin2Eu, 0},      {kFin2Ne, 0},  {kFin3Na, 0},  {kFin3Eu, 0},
    {kFin3Ne, 0},  {kFin3NoPunch, 0}, {kFin3000, 0}, {kFolding, 0}, {kFinBf, 0}};
constexpr OptionItemValue kFin2NaOn[] = {
    {kOutside, 0}, {kFin4Na, 0},      {kFin4Eu, 0},      {kFin4Ne, 0},  {kFin4NoPunch, 0},
    {kFin2Eu, 0},  {kFin2Ne, 0},      {kFin2NoPunch, 0}, {kFin3Na, 0},  {kFin3Eu, 0},
    {kFin3Ne, 0},  {kFin3NoPunch, 0}, {kFin3000, 0},     {kFolding, 0}, {kFinBf, 0}};
constexpr OptionItemValue kFin2EuOn[] = {
    {kOutside, 0}, {kFin4Na, 0},      {kFin4Eu, 0},      {kFin4Ne, 0},  {kFin4NoPunch, 0},
    {kFin2Na, 0},  {kFin2Ne, 0},      {kFin2NoPunch, 0}, {kFin3Na, 0},  {kFin3Eu, 0},
    {kFin3Ne, 0},  {kFin3NoPunch, 0}, {kFin3000, 0},     {kFolding, 0}, {kFinBf, 0}};
constexpr OptionItemValue kFin2NeOn[] = {
    {kOutside, 0}, {kFin4Na, 0},      {kFin4Eu, 0},      {kFin4Ne, 0},  {kFin4NoPunch, 0},
    {kFin2Na, 0},  {kFin2Eu, 0},      {kFin2NoPunch, 0}, {kFin3Na, 0},  {kFin3Eu, 0},
    {kFin3Ne, 0},  {kFin3NoPunch, 0}, {kFin3000, 0},     {kFolding, 0}, {kFinBf, 0}};
constexpr OptionItemValue kFin2Off[] = {{kFin1000, 0}, {kOutside, 1}, {kCoverFeeder, 0}};

// Finishers of type 3.
constexpr OptionItemValue kFin3NoPunchOn[] = {
    {kOutside, 0}, {kFin4Na, 0}, {kFin4Eu, 0},  {kFin4Ne, 0},      {kFin4NoPunch, 0},
    {kFin2Na, 0},  {kFin2Eu, 0}, {kFin2Ne, 0},  {kFin2NoPunch, 0}, {kFin3Na, 0},
    {kFin3Eu, 0},  {kFin3Ne, 0}, {kFin3000, 0}, {kFin1000, 0}};
constexpr OptionItemValue kFin3NaOn[] = {
    {kOutside, 0}, {kFin4Na, 0},      {kFin4Eu, 0},  {kFin4Ne, 0},      {kFin4NoPunch, 0},
    {kFin2Na, 0},  {kFin2Eu, 0},      {kFin2Ne, 0},  {kFin2NoPunch, 0}, {kFin3Eu, 0},
    {kFin3Ne, 0},  {kFin3NoPunch, 0}, {kFin3000, 0}, {kFin1000, 0}};
constexpr OptionItemValue kFin3EuOn[] = {
    {kOutside, 0}, {kFin4Na, 0},      {kFin4Eu, 0},  {kFin4Ne, 0},      {kFin4NoPunch, 0},
    {kFin2Na, 0},  {kFin2Eu, 0},      {kFin2Ne, 0},  {kFin2NoPunch, 0}, {kFin3Na, 0},
    {kFin3Ne, 0},  {kFin3NoPunch, 0}, {kFin3000, 0}, {kFin1000, 0}};
constexpr OptionItemValue kFin3NeOn[] = {
    {kOutside, 0}, {kFin4Na, 0},      {kFin4Eu, 0},  {kFin4Ne, 0},      {kFin4NoPunch, 0},
    {kFin2Na, 0},  {kFin2Eu, 0},      {kFin2Ne, 0},  {kFin2NoPunch, 0}, {kFin3Na, 0},
    {kFin3Eu, 0},  {kFin3NoPunch, 0}, {kFin3000, 0}, {kFin1000, 0}};
constexpr OptionItemValue kFin3Off[] = {
    {kOutside, 1}, {kCoverFeeder, 0}, {kFolding, 0}, {kFinBf, 0}};

constexpr OptionItemValue kPunchLockOn[] = {
    {kOutside, 0},     {kFin1000, 0}, {kFin4Na, 0}, {kFin4Eu, 0}, {kFin4Ne, 0},
    {kFin4NoPunch, 0}, {kFin2Na, 0},  {kFin2Eu, 0}, {kFin2Ne, 0}, {kFin2NoPunch, 0}};

// The units the sample descriptions install: the duplex unit, the
// multi-folding finisher with its European punch kit (one finisher at a
// time: the others, and the kit-less finisher mark a device reports, are
// cleared) and the punch unit.
constexpr OptionItemValue kFinMultiFoldOn[] = {{kFin50, 0},       {kFin100, 0}, {kFinMultiFold, 0},
                                               {kFin4NoPunch, 0}, {kFin4Na, 0}, {kFin4Ne, 0}};

constexpr OptionRowRef kNeedsFinisher[] = {{kOptionListItem, 13597}, {kOptionListItem, 13598},
                                           {kOptionListItem, 13599}, {kOptionListItem, 13600},
                                           {kOptionListItem, 13593}, {kOptionListItem, 13594},
                                           {kOptionListItem, 13595}, {kOptionListItem, 13596}};
constexpr OptionRowRef kCoverFeederNeeds[] = {
    {kOptionListItem, 13597}, {kOptionListItem, 13598}, {kOptionListItem, 13599},
    {kOptionListItem, 13600}, {kOptionListItem, 13593}, {kOptionListItem, 13594},
    {kOptionListItem, 13595}, {kOptionListItem, 13596}, {kOptionListItem, 13601},
    {kOptionListItem, 13602}, {kOptionListItem, 13603}, {kOptionListItem, 13604},
    {kOptionListItem, 13605}};
constexpr OptionRowRef kFoldingNeeds[] = {
    {kOptionListItem, 13597}, {kOptionListItem, 13598}, {kOptionListItem, 13599},
    {kOptionListItem, 13600}, {kOptionListItem, 13601}, {kOptionListItem, 13602},
    {kOptionListItem, 13603}, {kOptionListItem, 13604}, {kOptionListItem, 13605}};
constexpr OptionRowRef kPunchLockNeeds[] = {{kOptionListItem, 13601},
                                            {kOptionListItem, 13602},
                                            {kOptionListItem, 13603},
                                            {kOptionListItem, 13604},
                                            {kOptionListItem, 13605}};

constexpr OptionCheckRow Row(WORD key, SettingItem item, LONG value,
                             std::span<const OptionItemValue> on,
                             std::span<const OptionItemValue> off,
                             std::span<const OptionRowRef> needs, DWORD refill) {
    return {key, item, value, std::nullopt, 0, nullptr, needs, on, off, refill, 1};
}

constexpr OptionCheckRow kTable[] = {
    Row(274, kLct, 1, {}, {}, {}, 1),
    Row(275, kOutside, 1, kOutsideOn, kOutsideOff, {}, 1),
    Row(810, kFin1000, 1, kMountTopOn, {}, kNeedsFinisher, 0),
    Row(811, kCoverFeeder, 1, kCoverFeederOn, {}, kCoverFeederNeeds, 1),
    Row(13096, kFolding, 1, kFoldingOn, {}, kFoldingNeeds, 0),
    Row(617, kMemory, 617, {}, kMemoryOff, {}, 0),
    Row(13597, kFin4NoPunch, 1, kFin4NoPunchOn, kFin4Off, {}, 0),
    Row(13598, kFin4Na, 1, kFin4NaOn, kFin4Off, {}, 0),
    Row(13599, kFin4Eu, 1, kFin4EuOn, kFin4Off, {}, 0),
    Row(13600, kFin4Ne, 1, kFin4NeOn, kFin4Off, {}, 0),
    Row(13593, kFin2NoPunch, 1, kFin2NoPunchOn, kFin2Off, {}, 0),
    Row(13594, kFin2Na, 1, kFin2NaOn, kFin2Off, {}, 0),
    Row(13595, kFin2Eu, 1, kFin2EuOn, kFin2Off, {}, 0),
    Row(13596, kFin2Ne, 1, kFin2NeOn, kFin2Off, {}, 0),
    Row(13601, kFin3NoPunch, 1, kFin3NoPunchOn, kFin3Off, {}, 0),
    Row(13602, kFin3Na, 1, kFin3NaOn, kFin3Off, {}, 0),
    Row(13603, kFin3Eu, 1, kFin3EuOn, kFin3Off, {}, 0),
    Row(13604, kFin3Ne, 1, kFin3NeOn, kFin3Off, {}, 0),
    Row(842, kFinBf, 1, kPunchLockOn, {}, kPunchLockNeeds, 0),
    Row(13606, kDuplexUnit, 1, {}, {}, {}, 0),
    Row(13607, kFin4Eu, 1, kFinMultiFoldOn, {}, {}, 0),
    Row(13608, kPunchUnit, 1, {}, {}, {}, 0),
};

} // namespace

std::span<const OptionCheckRow> StgGetOptionCheckTable(DWORD) {
    return kTable;
}
