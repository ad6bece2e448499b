// Fuzz target: the settings interface's session calls with what a program
// hands in: a printer name (NUL-terminated ANSI text of any length), the
// init record, handles and item ids, and caps buffers exactly as large as
// the same call answered without one (count times the element of a list);
// and the driver's model ini text that gives the offered version.
//
// Input: byte 0 bit 0 plants the rest as the model ini (else it is the
// printer name), bit 1 uses a handle from the input instead of the open
// session's; bytes 1-4 the init flag's client version, bytes 5-8 the caps
// item, bytes 9-12 the handle; the rest as byte 0 says.
#include "api/api_caps.h"
#include "api/api_caps_aggregate.h"
#include "api/api_item_tables.h"
#include "api/api_session.h"
#include "fuzz/support/fuzz_machine.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

DWORD Read32(const std::uint8_t* p) {
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 |
           static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[3]) << 24;
}

constexpr const char* kPrinter = "Office";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (zelp::fuzz::SampleDescriptionPrinter() == nullptr || size < 13) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    const ApiInitRecord record{0, static_cast<INT>(Read32(data + 1))};
    const DWORD item = Read32(data + 5);
    const DWORD given = Read32(data + 9);
    const std::size_t n = size - 13;
    std::unique_ptr<char[]> text(new char[n + 1]);
    std::memcpy(text.get(), data + 13, n);
    text[n] = 0;

    if ((flags & 1) != 0) {
        zelp::fuzz::Plant(std::u16string(zelp::fuzz::kDriverDir) + u"ZLMODEL1.ini", data + 13, n);
        const INT version = ApiCheckApiVersion(kPrinter);
        if (version < 0 || version > kApiNewestVersion) {
            __builtin_trap();
        }
    } else {
        ApiCheckApiVersion(text.get());
    }
    static DWORD session = ApiEnable(kPrinter);
    ApiInit(1, &record);
    if (ApiGetVersion() < 0 || ApiGetVersion() > kApiNewestVersion) {
        __builtin_trap();
    }
    const DWORD handle = (flags & 2) != 0 ? given : session;
    ApiGetLastError(handle);
    const INT needed = ApiGetCaps(handle, item, nullptr);
    if (item == CapsItemId(CapsItem::All)) {
        // The program hands a built aggregate (a positive answer) back.
        if (needed > 0 &&
            ApiGetCaps(handle, CapsItem::FreeAll, ApiAllCapsFromAnswer(needed)) != 1) {
            __builtin_trap();
        }
    } else if (needed > 0 && needed < (1 << 20) && item != CapsItemId(CapsItem::FreeAll)) {
        // A program sizes the buffer by the item's element: bytes for the
        // status bitmap, count times the element for a list, the pair.
        const std::size_t elements = ApiCapsBufferSize(item, needed);
        const std::size_t bytes = ApiGetCapsShape(item).kind == ApiCapsKind::kNone
                                      ? static_cast<std::size_t>(needed)
                                      : elements;
        std::vector<std::uint8_t> buffer(bytes);
        const INT written = ApiGetCaps(handle, item, bytes != 0 ? buffer.data() : nullptr);
        const ApiCapsKind kind = ApiGetCapsShape(item).kind;
        if ((kind == ApiCapsKind::kValueList || kind == ApiCapsKind::kNameList ||
             kind == ApiCapsKind::kSizeList) &&
            written > needed) {
            __builtin_trap(); // more elements than the program made room for
        }
    }
    if ((flags & 2) != 0 && given != session) {
        ApiDisable(given);
    }
    return 0;
}
