// Stand-in for the resource functions of modules until they are built: no
// module holds resources yet, so every look-up finds nothing.
#include "platform/resource_image_load.h"

namespace zelp::platform {

bool ResourceBytes(HINSTANCE /*module*/, LPCWSTR /*name*/, LPCWSTR /*type*/, const BYTE*& data,
                   size_t& size) {
    data = nullptr;
    size = 0;
    return false;
}

} // namespace zelp::platform
