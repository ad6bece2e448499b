// Fuzz target: a settings file as any program may have written it, read
// through the ini image engine: sections found, keys read with the running
// offset, and the section text located for a rewrite.
#include "config/cfg_ini_image.h"
#include "platform/kernel/memory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    // The image as the engine reads a file: its bytes and a terminating zero.
    auto* image = static_cast<char*>(GlobalAlloc(GPTR, size + 1));
    if (image == nullptr) {
        return 0;
    }
    if (size != 0) {
        std::memcpy(image, data, size);
    }
    for (const WCHAR* section : {u"ZELP Sample 186", u"us", u"Header", u"Preset"}) {
        const char* body = CfgIniImageFindSection(section, image);
        if (body == nullptr) {
            continue;
        }
        DWORD offset = 0;
        WCHAR value[64];
        for (const WCHAR* key : {u"Count", u"Name", u"zdmMediaType", u"FileVersion"}) {
            (void)CfgIniImageGetString(key, u"none", value, 64, body, &offset);
            (void)CfgIniImageGetInt(key, -1, body, &offset);
        }
    }
    DWORD length = 0;
    (void)CfgLocateSectionText("ZELP Sample 186", image, static_cast<DWORD>(size), &length);
    (void)CfgLocateSectionText("us", image, static_cast<DWORD>(size), nullptr);
    CfgFreeIniImage(image);
    return 0;
}
