// The pages of the document and device property sheets, handed to the
// common property-sheet host, and the host run by the library itself.
#pragma once

#include "platform/user/propsheet_host.h"
#include "settings/setting_context.h"

// Sheet masks of the page table's flags.
constexpr WORD kUiSheetDocument = 1;
constexpr WORD kUiSheetDevice = 2;

// Whether a page belongs to the sheet of mask: its flags name the sheet and
// the rules do not hide it.
bool UiIsSheetPage(SettingContext* ctx, const PageRecord& page, WORD mask);
// Creates the sheet's pages in table order and adds them through the host
// function of the context's sheet state; the number the host accepted, 0
// when the context or the host fields are missing.
INT UiAddPropertyPages(SettingContext* ctx, WORD mask);
