// UTF-16 text to the system code page, as the job stream carries it.
#pragma once

#include "platform/kernel/types.h"

constexpr ULONG kGrConvertMode = 0x80;

// Converts sourceBytes / 2 characters of source into destination, which must
// hold two bytes per character; writes no terminator.  Returns the bytes
// written.  Plain ASCII passes unchanged and U+0080 is the byte 0x80 in every
// code page; the engine converts every other character on its own.
ULONG GrUnicodeToMultiByte(char* destination, const WCHAR* source, ULONG sourceBytes,
                           ULONG mode = kGrConvertMode);
