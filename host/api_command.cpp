// zelphost api caps: a program's session on the settings interface of the
// application library: the interface version, then one capability item.
#include "api/api_item_tables.h"
#include "api/api_session.h"
#include "host/host.h"

#include <cstdio>
#include <cstdlib>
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
    if (needed > 0 && needed <= 65536) {
        std::vector<BYTE> buffer(static_cast<std::size_t>(needed) * 8);
        const INT answer = ApiGetCaps(handle, code, buffer.data());
        if (code == 0) {
            std::printf("available status items:");
            for (DWORD id = 1; id <= 8u * static_cast<DWORD>(answer); ++id) {
                if (ApiTestItemBit(buffer.data(), id)) {
                    std::printf(" %u", id);
                }
            }
            std::printf("\n");
        }
    }
    const INT lastError = ApiGetLastError(handle);
    if (lastError >= 0) {
        std::printf("last error %d\n", lastError);
    }
    ApiDisable(handle);
    return needed < 0 ? kExitFailure : kExitOk;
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
    "(-1 failed, 0 nothing offered) and, from version 9, the session's last\n"
    "error code.",
    ApiCapsRun};

} // namespace zelp::host
