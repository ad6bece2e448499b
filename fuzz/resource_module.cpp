// Arbitrary bytes as a resource module file lying in the driver folder:
// the table check in memory, then the file loaded as a library and as a
// data file, every entry looked up by type, name and language, every string
// of every string block loaded (with and without a buffer) and every dialog
// template read within its resource's size.
#include "fuzz/support/fuzz_machine.h"
#include "platform/resources/module_resource.h"
#include "platform/user/window_template.h"

#include <cstdio>
#include <cstdlib>

using namespace zelp::platform;

namespace {

WORD U16(const std::uint8_t* p) {
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

void Fail(const char* what) {
    std::fprintf(stderr, "resource_module: %s\n", what);
    std::abort();
}

void Walk(HMODULE module, const std::uint8_t* data, std::size_t size) {
    const DWORD count = static_cast<DWORD>(data[12] | (data[13] << 8) | (data[14] << 16) |
                                           (static_cast<DWORD>(data[15]) << 24));
    for (DWORD i = 0; i < count && 16 + 16 * std::size_t{i} + 16 <= size; ++i) {
        const std::uint8_t* e = data + 16 + 16 * i;
        const WORD type = U16(e), name = U16(e + 2), language = U16(e + 4);
        HRSRC found =
            FindResourceExW(module, MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(name), language);
        if (found == nullptr) {
            Fail("an entry of a checked table is not found");
        }
        const DWORD bytes = SizeofResource(module, found);
        const auto* resource = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
        if (resource == nullptr || bytes > size) {
            Fail("a found resource has no data or too much");
        }
        if (type == 5) {
            DialogSpec spec;
            std::string why;
            ReadDialogTemplate(resource, bytes, spec, &why);
        }
        if (type == 6 && name >= 1 && name <= 4096) {
            for (UINT id = (name - 1u) * 16u; id < name * 16u; ++id) {
                WCHAR text[8];
                const INT n = LoadStringW(module, id, text, 8);
                if (n < 0 || n > 7 || text[n] != 0) {
                    Fail("a loaded string is not cut and terminated");
                }
                const WCHAR* direct = nullptr;
                const INT length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&direct), 0);
                if (length > 0 && (direct == nullptr || reinterpret_cast<const BYTE*>(
                                                            direct + length) > resource + bytes)) {
                    Fail("a string pointer runs past its block");
                }
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    const bool valid = CheckResourceModule(data, size, &why);
    if (!valid && why.empty()) {
        Fail("a refusal without a reason");
    }
    static const std::u16string path = std::u16string(zelp::fuzz::kDriverDir) + u"ZLFUZZUS.DLL";
    zelp::fuzz::Plant(path, data, size);
    // Only files with the signature reach the library load: any other bytes
    // would go to the dynamic loader as a code library.
    const bool signed_ = HasResourceModuleSignature(data, size);
    HMODULE module = signed_ ? LoadLibraryW(path.c_str()) : nullptr;
    if (signed_ && (module != nullptr) != valid) {
        Fail("a library load disagrees with the table check");
    }
    if (module != nullptr) {
        Walk(module, data, size);
        FreeLibrary(module);
    }
    if (HMODULE file = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
        WCHAR text[4];
        LoadStringW(file, 1, text, 4);
        if (valid) {
            Walk(file, data, size);
        }
        FreeLibrary(file);
    }
    return 0;
}
