// The resources the loaders of bitmaps, icons and cursors read: found in the
// module with FindResourceW and handed over as LoadResource gives them.
#include "platform/resources/module_resource.h"
#include "platform/resources/resource_image_load.h"

namespace zelp::platform {

bool ResourceBytes(HINSTANCE module, LPCWSTR name, LPCWSTR type, const BYTE*& data, size_t& size) {
    data = nullptr;
    size = 0;
    HRSRC found = FindResourceW(module, name, type);
    if (found == nullptr)
        return false;
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr)
        return false;
    data = static_cast<const BYTE*>(bytes);
    size = SizeofResource(module, found);
    return true;
}

} // namespace zelp::platform
