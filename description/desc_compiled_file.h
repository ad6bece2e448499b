// The compiled description file: the flattened image of a description,
// byte for byte, beside the description file with the extension "BCS".
#pragma once

#include "platform/kernel/types.h"

#include <cstddef>

// Characters of a compiled file's name, its NUL included.
inline constexpr DWORD kDscBcsNameChars = 264;

// The compiled file's name: the description file's path with the text after
// the last "." of its file name replaced by "BCS", or ".BCS" appended when
// the file name has no "." (a "." in a folder name does not count).  FALSE
// and an empty name when it does not fit kDscBcsNameChars, or when it would
// name the description file itself.
BOOL DscGetBcsFileName(WCHAR* name, LPCWSTR dataPath);

// The compiled file's bytes as a heap block (8-byte aligned, freed with
// DscFreeMemory) when both files can be opened for reading, the compiled
// file is not older than the description file, and its size is above the
// header's and equal to the size its header states; else null.  The bytes
// are not checked further (DscCheckImage does that).  With probedVersion (15
// units, cleared by the caller) the description file's FileVersion is
// probed through the same open file when the compiled file was read.
void* DscReadBcsFile(LPCWSTR dataPath, DWORD* size = nullptr, WCHAR* probedVersion = nullptr);

// Writes the image's bytes (its header's size) as the compiled file.  The
// bytes go to a temporary file beside it that then replaces the compiled
// file in one step, so readers in other processes never see a part of it.
// FALSE when it could not be written (the caller goes on with its image).
BOOL DscWriteBcsFile(const void* image, LPCWSTR dataPath);

// Deletes the compiled file.
BOOL DscDeleteBcsFile(LPCWSTR dataPath);
