// The first test of a user's bitmap file, which every driver library makes
// before it reads one.
#pragma once

#include "platform/kernel/types.h"

// Opens a bitmap file for reading (wide-character name) when the 32-bit
// value at offset 14 is 40: 1 with the open file, else 0 (nothing open).
INT UiOpenBitmapFile(LPCWSTR path, HANDLE* file);
