// The feature-module services the graphics library and the window-free
// settings code call: the chosen file-name offset.
#include "graphics/gr_module_services.h"

#include "settings/library_memory.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<INT> chosenFileNameOffset{0};
}

INT FmSetChosenFileNameOffset(INT offset) {
    chosenFileNameOffset = offset;
    return offset;
}
