// Where the loaders of bitmaps, icons and cursors find a module's resources.
#pragma once

#include "platform/kernel/types.h"

#include <cstddef>

namespace zelp::platform {

// The bytes of a resource of a module (name and type as FindResourceW takes
// them); false when the module holds no such resource.
bool ResourceBytes(HINSTANCE module, LPCWSTR name, LPCWSTR type, const BYTE*& data, size_t& size);

} // namespace zelp::platform
