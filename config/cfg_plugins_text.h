// Helpers shared by the two sources of the plug-in list: text conversion
// between the system code page and UTF-16, and growing the lists.
#pragma once

#include "config/cfg_plugins.h"

#include <cstddef>
#include <string>

// False when the text cannot be converted (null, or not of the code page).
bool CfgAnsiToWide(const char* text, std::u16string& wide);
bool CfgWideToAnsi(const WCHAR* wide, std::string& text);
// A global-memory copy of length bytes with a terminator, or null.
char* CfgCopyPluginText(const char* text, std::size_t length);
// Appends a copy of the id (creating the list); false when memory runs out,
// the list then stays as it was.
bool CfgAppendPluginId(PluginIdList** list, const char* id, std::size_t length);
// Moves the record into the list (the record is emptied); false when memory
// runs out, the record then stays with the caller.
bool CfgAppendPluginRecord(PluginList* list, PluginRecord* record);
