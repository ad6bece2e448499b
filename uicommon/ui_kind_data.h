// The kind data the build gives controls of the pages (generated from
// ui/data/kind_steps.tsv and ui/data/kind_lists.tsv): the step data of the
// auto-repeat buttons and the list data of the option lists.  The model
// fix-up points each listed control of a context at its record.
#pragma once

#include <cstdint>
#include <span>

#include "ui/ui_control_kinds.h"

struct UiKindDataRow {
    std::uint16_t page;
    std::uint16_t control;
    const std::uint16_t* record; // first word: the kind-data type
};

// Every row, in table order: the step buttons, then the lists.
std::span<const UiKindDataRow> UiKindDataTable();
