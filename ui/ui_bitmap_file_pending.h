// Opening a bitmap file the user chose, until the interface's bitmap
// support is built.
#pragma once

#include "platform/types.h"

// 1 with the file open for reading in *file when it opens and its info
// header size (the 32-bit value at offset 14) is 40; else 0, nothing open.
BOOL UiOpenBitmapFile(const WCHAR* path, HANDLE* file);
