// zelphost api caps: a program's session on the settings interface of the
// application library: the interface version, then one capability item.
#include "api/api_caps.h"
#include "api/api_caps_aggregate.h"
#include "api/api_item_tables.h"
#include "api/api_session.h"
#include "host/host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

bool ParseNumber(const std::string& text, long long low, long long high, long long* out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (end == nullptr || *end != 0 || value < low || value > high) {
        return false;
    }
    *out = value;
    return true;
}

// The elements of a list or pair answer, one line each (nothing for flags
// and numbers, whose answer is the value).
void PrintCapsElements(DWORD handle, DWORD code, INT count) {
    const ApiCapsShape shape = ApiGetCapsShape(code);
    const std::size_t size = ApiCapsBufferSize(code, count);
    if (size == 0 || count > 65536) {
        return;
    }
    std::vector<BYTE> buffer(size);
    const INT answer = ApiGetCaps(handle, code, buffer.data());
    const INT written = answer < count ? answer : count;
    auto i32 = [&](std::size_t offset) {
        INT v = 0;
        std::memcpy(&v, buffer.data() + offset, sizeof v);
        return v;
    };
    switch (shape.kind) {
    case ApiCapsKind::kValueList:
        for (INT i = 0; i < written; ++i) {
            std::printf("value %u\n", static_cast<DWORD>(i32(4u * static_cast<std::size_t>(i))));
        }
        break;
    case ApiCapsKind::kNameList:
        for (INT i = 0; i < written; ++i) {
            const char* slot = reinterpret_cast<const char*>(buffer.data()) + shape.elementSize * i;
            std::printf("name \"%.*s\"\n", static_cast<int>(strnlen(slot, shape.elementSize)),
                        slot);
        }
        break;
    case ApiCapsKind::kSizeList:
        for (INT i = 0; i < written; ++i) {
            std::printf("size %d x %d\n", i32(8u * static_cast<std::size_t>(i)),
                        i32(8u * static_cast<std::size_t>(i) + 4));
        }
        break;
    case ApiCapsKind::kPackedPair:
        if (answer != -1) {
            WORD pair[2] = {};
            std::memcpy(pair, buffer.data(), sizeof pair);
            std::printf("pair %u %u\n", pair[0], pair[1]);
        }
        break;
    case ApiCapsKind::kSizePair:
        if (answer == 1) {
            std::printf("size %d x %d\n", i32(0), i32(4));
        }
        break;
    default:
        break;
    }
}

int ApiCapsRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    long long item = 0;
    if (!ParseNumber(args.operands[1], 0, 0xFFFFFFFFll, &item)) {
        return UsageError(*args.verb, "ITEM must be a number from 0 to 0xFFFFFFFF");
    }
    long long client = -1;
    if (args.Has("--version") && !ParseNumber(args.Value("--version"), 0, 16, &client)) {
        return UsageError(*args.verb, "--version must be a number from 0 to 16");
    }
    int exitCode = kExitOk;
    if (!NeedMachineRoot(&exitCode)) {
        return exitCode;
    }
    const INT offered = ApiCheckApiVersion(name.c_str());
    const DWORD handle = ApiEnable(name.c_str());
    if (handle == 0) {
        return Fail("cannot open a session on printer \"" + name + "\"");
    }
    const ApiInitRecord record{0, client >= 0 ? static_cast<INT>(client) : offered};
    ApiInit(1, &record);
    std::printf("offered version %d\ncurrent version %d\n", offered, ApiGetVersion());
    const auto code = static_cast<DWORD>(item);
    const INT needed = ApiGetCaps(handle, code, nullptr);
    std::printf("answer %d\n", needed);
    if (code == 0 && needed > 0 && needed <= 64) {
        BYTE bitmap[64] = {};
        const INT answer = ApiGetCaps(handle, code, bitmap);
        std::printf("available status items:");
        for (DWORD id = 1; id <= 8u * static_cast<DWORD>(answer); ++id) {
            if (ApiTestItemBit(bitmap, id)) {
                std::printf(" %u", id);
            }
        }
        std::printf("\n");
    } else if (code == CapsItemId(CapsItem::All)) {
        // The program's copy of every capability, handed back at once.
        if (needed != 0) {
            std::printf("aggregate built, freed %d\n",
                        ApiGetCaps(handle, CapsItem::FreeAll, ApiAllCapsFromAnswer(needed)));
        }
    } else if (code != 0) {
        PrintCapsElements(handle, code, needed);
    }
    const INT lastError = ApiGetLastError(handle);
    if (lastError >= 0) {
        std::printf("last error %d\n", lastError);
    }
    ApiDisable(handle);
    const bool failed = needed < 0 || (code == CapsItemId(CapsItem::All) && needed == 0);
    return failed ? kExitFailure : kExitOk;
}

const HostOption kApiCapsOptions[] = {
    {"--version", "N",
     "the interface version the program was written for (default: the offered one)"},
};

} // namespace

const HostVerb kApiCapsVerb = {
    "api caps",
    "NAME ITEM",
    2,
    2,
    kApiCapsOptions,
    "ask a capability item of the settings interface",
    "Plays a program that uses the settings interface of the application\n"
    "library: asks which interface version printer NAME's driver offers, opens\n"
    "a session, agrees on a version (--version, else the offered one), asks\n"
    "capability ITEM (a number; 0 is the bitmap of the available status items,\n"
    "listed by id) and closes the session.  Prints the versions, the answer\n"
    "(-1 failed, 0 nothing offered; the value of a flag or number item, the\n"
    "count of a list item), the elements of a list (values, names, sizes in\n"
    "0.1 mm) or pair and, from version 9, the session's last error code.\n"
    "ITEM 0x80000001 builds the block of every capability and frees it again.",
    ApiCapsRun};

} // namespace zelp::host
