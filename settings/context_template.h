// The static context template and the supported-driver table of the model
// record.
#pragma once

#include "settings/setting_context.h"

// The template every context is cloned from: handles and page id 0, the
// static symbol, constant and message tables, one shared copy of the item
// records (in their run-time form), of the pages and of the model record, a
// zeroed placeholder settings block (every item reads 0), no description, an
// all-zero work area and no resource DLLs.  Lookups that need only the
// static tables use it when no context is at hand.  Nothing may write
// through it.
SettingContext* StgGetContextTemplate();
// Frees the template at process detach (a later use makes it again).
void StgFreeContextTemplate();

// The supported-driver rows of the context's model record (the template's
// when ctx is null).
WORD StgSupportedDriverCount(SettingContext* ctx);
const SupportedDriverRow* StgGetSupportedDriverRow(SettingContext* ctx, DWORD n);
// The row whose name equals the name exactly (case-sensitive), else null.
const SupportedDriverRow* StgFindSupportedDriverName(SettingContext* ctx, const WCHAR* name);
