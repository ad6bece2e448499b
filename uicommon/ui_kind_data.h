// The kind data the build gives controls of the pages (generated from
// ui/data/kind_steps.tsv and ui/data/kind_lists.tsv): the step data of the
// auto-repeat buttons and the list data of the option lists.  The model
// fix-up points each listed control of a context at its record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "settings/page_ids.h"

// Kind data: the type word that opens a record, and the record layouts.
inline constexpr std::uint16_t kKindDataSlider = 3;
inline constexpr std::uint16_t kKindDataList = 4;
inline constexpr std::uint16_t kKindDataSteps = 5;
inline constexpr std::uint16_t kKindDataDualLabel = 9;

struct KindStepRecord {
    std::uint16_t targetId;
    std::int16_t step;
};
static_assert(sizeof(KindStepRecord) == 4);

// {u16 type 5; i16 count; pointer to count step records}.
struct KindStepData {
    std::uint16_t type;
    std::int16_t count;
    const KindStepRecord* steps;
};
static_assert(sizeof(KindStepData) == 16 && offsetof(KindStepData, steps) == 8);

// {u16 type 4; u32 greyed-option display; u32 mark image id; ...}.
struct KindListData {
    std::uint16_t type;
    std::uint32_t greyedDisplay;
    std::uint32_t markImageId;
};
static_assert(sizeof(KindListData) == 12 && offsetof(KindListData, greyedDisplay) == 4 &&
              offsetof(KindListData, markImageId) == 8);

// {u16 type 9; u16 first label; u16 second label; u32 separator}.
struct KindDualLabelData {
    std::uint16_t type;
    std::uint16_t firstLabel;
    std::uint16_t secondLabel;
    std::uint32_t separator;
};
static_assert(sizeof(KindDualLabelData) == 12 && offsetof(KindDualLabelData, separator) == 8);

struct UiKindDataRow {
    UiPage page;
    UiControl control;
    const std::uint16_t* record; // first word: the kind-data type
};

// Every row, in table order: the step buttons, then the lists.
std::span<const UiKindDataRow> UiKindDataTable();
