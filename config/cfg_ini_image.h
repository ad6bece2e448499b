// The ini image engine: settings files read once into memory and looked up
// key by key with a running offset, and a section written whole with the
// rest of the file kept after it.  The text is ANSI in the system code page;
// a file read that starts with a UTF-8 or UTF-16LE byte-order mark is read
// in that encoding and its image holds the text in the system code page.
#pragma once

#include "settings/setting_context.h"

#include <string>

// Size of the section text buffer the settings-file engine allocates.
inline constexpr DWORD kCfgIniWriteBufferSize = 32768;

// The whole file plus a terminating zero byte (global memory), or null.  A
// file with a byte-order mark: its text without the mark in the system code
// page, each character the code page cannot hold its default character.
char* CfgOpenIniImage(const WCHAR* path, BOOL largeOnly);
char* CfgReadIniImageFile(const WCHAR* path, BOOL largeOnly);
BOOL CfgFreeIniImage(char* image);

// The first line after the section's header, or null.
const char* CfgIniImageFindSection(const WCHAR* section, const char* image);
BOOL CfgMatchSectionHeader(const char* name, const char** cursor);

// The value of a key of a section body, found from body + *offset onwards
// (wrapping once to the body start); the output holds the value or the
// default.  Result: the bytes of the value, or the characters of the default.
WORD CfgIniImageGetString(const WCHAR* key, const WCHAR* defaultValue, WCHAR* output, WORD capacity,
                          const char* body, DWORD* offset);
INT CfgIniImageGetInt(const WCHAR* key, INT defaultValue, const char* body, DWORD* offset);
BOOL CfgMatchKey(const char* key, const char** cursor);
WORD CfgCopyIniValue(char* output, const char* cursor, WORD capacity);
const char* CfgNextLine(const char* cursor);
const char* CfgNextLineCounted(const char* cursor, DWORD* count);

// Section text: a header line and key lines, each ending with CR LF,
// appended at buffer + *length (the buffer holds kCfgIniWriteBufferSize
// bytes; a line that does not fit is refused with 0 and nothing written).
BOOL CfgIniBufferAddSection(DWORD* length, const WCHAR* section, char* buffer);
BOOL CfgIniBufferAddKey(DWORD* length, const WCHAR* key, const WCHAR* value, char* buffer);

// The '[' of the header line of the section in text, or null; *length (when
// given) the bytes from there to the next header line or the end of text.
const char* CfgLocateSectionText(const char* name, const char* text, DWORD textLength,
                                 DWORD* length);

// The text of a section of a file, from its header line to the end of its
// last line that is not blank, as this thread's held writes leave it; FALSE
// when the file or the section cannot be read.
BOOL CfgReadIniSectionText(const WCHAR* path, const WCHAR* section, std::string* text);

// Writes the section text in place of the old section, where it stands (the
// blank lines that ended the old one stay after it); a section new to the
// file goes in front of the first section, after any lines that belong to
// none.  A section whose text is already the file's leaves the file as it
// is, byte for byte.  The new content goes to a temporary file beside
// the target that then replaces it, so a failure leaves the old file whole;
// inside a deferred-writes scope the new text is held with the thread's
// other writes of the file and replaces it once, at the end of the scope.
BOOL CfgRewriteIniSection(SettingContext* ctx, const WCHAR* path, const WCHAR* section,
                          const char* text, DWORD textLength);
