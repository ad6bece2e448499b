// The feature-module services the graphics library and the window-free
// settings code call, in their least forms until the feature modules are
// built: no chapter list.
// The chosen file-name offset is complete.
#include "graphics/gr_module_services.h"

#include "description/desc_memory.h"
#include "settings/context_open.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<INT> chosenFileNameOffset{0};
}

const ChapterEntry* FmGetChapterEntry(SettingContext*, INT) {
    return nullptr;
}

INT FmSetChosenFileNameOffset(INT offset) {
    chosenFileNameOffset = offset;
    return offset;
}

