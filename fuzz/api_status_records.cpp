// Fuzz target: the status items whose handlers read a program's record or
// a file it names: the settings file, the job type, the custom watermark
// and the user id.  The record bytes (any length from 0) are copied into a
// zero-filled buffer of the item's largest record, as the status calls
// hand it on; setter, verifier and getter run on it.
//
// Input: byte 0 picks the item (and with bit 7 plants the record's bytes
// after the first 824 as the settings file the record names), byte 1 the
// getter's revision; the rest is the record.
#include "api/api_item_tables.h"
#include "api/api_session.h"
#include "api/api_status_layouts.h"
#include "api/api_support.h"
#include "fuzz/support/fuzz_machine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Target {
    DWORD item;
    std::size_t size;
};
constexpr Target kTargets[] = {
    {1, sizeof(SettingsFileStatusRecord)},
    {10, sizeof(JobTypeStatusRecord)},
    {16, sizeof(CustomWatermarkStatusRecord)},
    {26, sizeof(UserIdStatusRecord)},
};
constexpr const char* kPrinter = "Office";
constexpr const char* kFile = "C:\\Windows\\Temp\\fuzz.zst";

DWORD Session() {
    static const DWORD session = [] {
        const std::string ini = "[ZUDAVAZ]\r\nZUDAVAZVer=16\r\nZUDAVAZFunc1=1\r\n";
        zelp::fuzz::Plant(std::u16string(zelp::fuzz::kDriverDir) + u"ZLMODEL1.ini", ini);
        ApiCheckApiVersion(kPrinter);
        const DWORD handle = ApiEnable(kPrinter);
        const ApiInitRecord record{0, 16};
        ApiInit(1, &record);
        return handle;
    }();
    return session;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (zelp::fuzz::SampleDescriptionPrinter() == nullptr || size < 2) {
        return 0;
    }
    SettingContext* ctx = ApiGetSessionContext(Session());
    if (ctx == nullptr) {
        return 0;
    }
    const Target& target = kTargets[(data[0] & 0x7F) % std::size(kTargets)];
    const DWORD revision = data[1];
    const std::uint8_t* bytes = data + 2;
    const std::size_t n = size - 2;
    std::vector<std::uint8_t> record(target.size, 0);
    std::memcpy(record.data(), bytes, std::min(n, target.size));
    if (target.item == 1 && (data[0] & 0x80) != 0) {
        // The record names a file planted with the bytes after the record.
        std::memcpy(record.data() + 4, kFile, std::strlen(kFile) + 1);
        const std::size_t rest = n > target.size ? n - target.size : 0;
        zelp::fuzz::Plant(u"C:\\Windows\\Temp\\fuzz.zst", bytes + (n - rest), rest);
    }
    const StatusItemRecord* row = ApiFindStatusItem(target.item);
    if (row == nullptr) {
        __builtin_trap();
    }
    const ApiSessionPrinter printer(ctx);
    if (row->setter(ctx, target.item, record.data(), nullptr, 0) == 1 && row->verifier != nullptr) {
        row->verifier(ctx, target.item, record.data(), nullptr, 0);
    }
    const INT answer = row->getter(ctx, target.item, record.data(), revision);
    if (answer > static_cast<INT>(target.size)) {
        __builtin_trap(); // wrote past the largest record
    }
    return 0;
}
