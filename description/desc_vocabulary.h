// The names a description may use: symbolic names (items, pages, controls,
// messages, buttons), option constants, messages, pages and controls.  The
// compiler asks through this table so that the system vocabulary and small
// test vocabularies serve alike.
#pragma once

#include "platform/kernel/types.h"

#include <string_view>

struct DscSymbolInfo {
    WORD itemId; // 0 when the name is not an item's
    WORD symbolNumber;
};

struct DscVocabulary {
    const void* user;
    // Each answers true and fills the output when the exact ANSI name exists.
    bool (*findSymbol)(const void* user, const char* name, DscSymbolInfo* out);
    bool (*findConstant)(const void* user, const char* name, INT* value);
    bool (*findMessage)(const void* user, const char* name, WORD* number);
    bool (*findPage)(const void* user, const char* name, WORD* pageId);
    bool (*findControl)(const void* user, const char* name, WORD* controlId);
};

// The vocabulary tables of the settings library.
const DscVocabulary* DscSystemVocabulary();

// Its symbol and constant lookups for a name that need not end in a NUL
// (the compiler's words), without copying the name.
bool DscFindSystemSymbol(std::string_view name, DscSymbolInfo* out);
bool DscFindSystemConstant(std::string_view name, INT* value);
