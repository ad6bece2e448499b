// The handlers of each status item, joined into the status item table the
// first time the table is read.
#pragma once

#include "api/api_item_tables.h"

#include <span>

struct StatusHandlerRow {
    DWORD id;
    ApiStatusSetter setter;
    ApiStatusVerifier verifier;
    ApiStatusGetter getter;
};

// Every item's handlers, one row per item that has any.
std::span<const StatusHandlerRow> ApiGetStatusHandlerRows();
