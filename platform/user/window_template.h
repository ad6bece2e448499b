// The reader of in-memory dialog templates, in both layouts Windows
// accepts: the classic DLGTEMPLATE and the extended DLGTEMPLATEEX.
#pragma once

#include "platform/kernel/types.h"

#include <string>
#include <vector>

namespace zelp::platform {

// A name that is either text or a 16-bit ordinal (0 and empty: none).
struct TemplateName {
    std::u16string text;
    WORD ordinal = 0;
    bool isOrdinal = false;
};

struct DialogItemSpec {
    DWORD helpId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    TemplateName className;
    TemplateName title;
    std::vector<BYTE> creationData;
};

struct DialogSpec {
    bool extended = false;
    DWORD helpId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    TemplateName menu;
    TemplateName className;
    std::u16string title;
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::u16string typeface;
    std::vector<DialogItemSpec> items;
};

// Reads a template of at most `size` bytes; false with the offset and reason
// in `why` when it is cut short or malformed.  Items start on DWORD
// boundaries counted from the start of the template.
ZELP_PLATFORM_API bool ReadDialogTemplate(const BYTE* data, size_t size, DialogSpec& out,
                                          std::string* why);

} // namespace zelp::platform
