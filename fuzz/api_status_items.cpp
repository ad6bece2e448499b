// Fuzz target: the status handlers of finishing and covers, header and
// footer print, chapters, presets and driver functions, the anti-copy
// pattern, user authentication and tray information, fed with the record a
// program hands ZELPDrvSetStatus or ZELPDrvGetStatus: its bytes, of any
// length, in a buffer of the item's record size as the status frame hands
// it on.
//
// Input: byte 0 picks the item, byte 1 the call (0 set then verify, 1
// get), byte 2 the interface version, bytes 3-6 the getter's revision; the
// rest is the record.
#include "api/api_item_tables.h"
#include "api/api_session.h"
#include "api/api_support.h"
#include "fuzz/support/fuzz_machine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Item {
    DWORD id;
    std::size_t recordSize;
};
constexpr Item kItems[] = {
    {51, 32},  {58, 32}, {62, 32},  {64, 32},  {65, 32}, {68, 32},  {69, 32},
    {70, 32},  {71, 32}, {79, 32},  {47, 108}, {67, 40}, {50, 300}, {56, 824},
    {55, 172}, {54, 32}, {59, 524}, {60, 44},  {63, 56},
};

constexpr const char* kPrinter = "Office";

DWORD Read32(const std::uint8_t* p) {
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 |
           static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[3]) << 24;
}

DWORD OpenSession() {
    const std::string ini = "[ZUDAVAZ]\r\nZUDAVAZVer=16\r\n";
    zelp::fuzz::Plant(std::u16string(zelp::fuzz::kDriverDir) + u"ZLMODEL1.ini", ini);
    ApiCheckApiVersion(kPrinter);
    return ApiEnable(kPrinter);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (zelp::fuzz::SampleDescriptionPrinter() == nullptr || size < 7) {
        return 0;
    }
    static const DWORD handle = OpenSession();
    SettingContext* ctx = ApiGetSessionContext(handle);
    if (ctx == nullptr) {
        return 0;
    }
    const Item& item = kItems[data[0] % std::size(kItems)];
    const ApiInitRecord init{0, 8 + data[2] % 9};
    ApiInit(1, &init);
    const StatusItemRecord* row = ApiFindStatusItem(item.id);
    if (row == nullptr) {
        return 0;
    }
    // The record as the frame hands it on: the caller's bytes in a buffer
    // of the item's record size.
    std::vector<std::uint8_t> record(item.recordSize, 0);
    const std::size_t n = std::min(size - 7, item.recordSize);
    std::memcpy(record.data(), data + 7, n);
    std::uint8_t changed[64] = {};

    const ApiSessionPrinter printer(ctx);
    if ((data[1] & 1) == 0 && row->setter != nullptr) {
        if (row->setter(ctx, item.id, record.data(), changed, 0) == 1 && row->verifier != nullptr) {
            row->verifier(ctx, item.id, record.data(), changed, 0);
        }
    } else if (row->getter != nullptr) {
        const INT answer = row->getter(ctx, item.id, record.data(), Read32(data + 3));
        if (answer > static_cast<INT>(item.recordSize)) {
            __builtin_trap(); // a getter never claims more than its record
        }
    }
    return 0;
}
