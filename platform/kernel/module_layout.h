// The layout of a resource module file: the loader checks it before it maps
// a file as a resource-only library, and the resource functions
// (platform/resources/module_resource.h) read their entries through it.
//
// Layout of a resource module file (every number little-endian):
//
//   offset  size  field
//        0     8  signature "ZELPRSRC"
//        8     4  version, 1
//       12     4  entry count N (at most 65535)
//       16  16*N  entries, strictly ascending by (type, name, language):
//                   +0  u16 type (ordinal: RT_STRING, RT_DIALOG, ...)
//                   +2  u16 name (ordinal, 1 to 65535)
//                   +4  u16 language (LANGID; 0 = neutral)
//                   +6  u16 flags, 0
//                   +8  u32 offset of the data from the file start, a
//                       multiple of 4, at or after the entry table
//                  +12  u32 size of the data in bytes
//   then the data of every entry, each starting on a 4-byte boundary.
//
// The data of an entry is what Windows keeps for that resource type: a
// string-table block (RT_STRING name n holds strings 16(n-1) to 16n-1, each
// a u16 length followed by that many UTF-16 units, a missing string having
// length 0), a DLGTEMPLATE or DLGTEMPLATEEX (RT_DIALOG), a bitmap without its
// file header (RT_BITMAP: BITMAPINFOHEADER, colours, bits), an icon or
// cursor image (RT_ICON, RT_CURSOR) and the group directories that list them
// (RT_GROUP_ICON, RT_GROUP_CURSOR).  Names and types are ordinals only; a
// text name "#123" means ordinal 123, any other text is not found.
#pragma once

#include "platform/kernel/types.h"

#include <cstddef>
#include <string>

namespace zelp::platform {

inline constexpr char kResourceModuleSignature[8] = {'Z', 'E', 'L', 'P', 'R', 'S', 'R', 'C'};
inline constexpr DWORD kResourceModuleVersion = 1;
inline constexpr std::size_t kResourceHeaderSize = 16;
inline constexpr std::size_t kResourceEntrySize = 16;

// Checks a whole resource module file of `size` bytes (any length, any
// bytes): false with the offset and reason in `why` when it is not one.
ZELP_PLATFORM_API bool CheckResourceModule(const BYTE* data, std::size_t size, std::string* why);

// True when the file starts with the resource-module signature.
ZELP_PLATFORM_API bool HasResourceModuleSignature(const BYTE* data, std::size_t size);

namespace resource_layout {

// The little-endian fields of a resource module.
WORD ReadU16(const BYTE* p);
DWORD ReadU32(const BYTE* p);
// False, with "offset N: reason" in why when why is given.
bool Fail(std::string* why, std::size_t offset, const std::string& reason);

} // namespace resource_layout

} // namespace zelp::platform
