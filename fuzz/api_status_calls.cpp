// Fuzz target: the status calls of the settings interface with what a
// program hands in: an item id, a status record, a changed-item bitmap or
// none, the set mode or the get revision, and the interface version the
// program negotiated.
//
// ZELPDrvSetStatus and ZELPDrvGetStatus take no record size: a program
// hands a record as large as the item's layout for its revision.  The
// record buffer is therefore the input's record bytes followed by zeros up
// to the largest record any item has (824 bytes); longer inputs give a
// buffer of exactly their size.
//
// Input: byte 0 bit 0 selects GetStatus (else SetStatus), bit 1 a null
// record, bit 2 no bitmap, bits 3-4 the set mode; byte 1 the client version
// for ZELPDrvInit; bytes 2-5 the item id; bytes 6-9 the get revision; the
// rest the record.
#include "api/api_item_tables.h"
#include "api/api_session.h"
#include "api/api_status.h"
#include "fuzz/support/fuzz_machine.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

DWORD Read32(const std::uint8_t* p) {
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 |
           static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[3]) << 24;
}

constexpr const char* kPrinter = "Office";
constexpr std::size_t kLargestRecord = 824;
constexpr std::size_t kHeader = 10;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (zelp::fuzz::SampleDescriptionPrinter() == nullptr || size < kHeader) {
        return 0;
    }
    static const DWORD session = [] {
        ApiCheckApiVersion(kPrinter);
        return ApiEnable(kPrinter);
    }();
    if (session == 0) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    const ApiInitRecord init{0, static_cast<INT>(data[1] % (kApiNewestVersion + 1))};
    ApiInit(1, &init);
    const DWORD item = Read32(data + 2);
    const DWORD revision = Read32(data + 6);
    const std::size_t n = size - kHeader;
    std::vector<std::uint8_t> record(n > kLargestRecord ? n : kLargestRecord, 0);
    std::memcpy(record.data(), data + kHeader, n);
    void* given = (flags & 2) != 0 ? nullptr : record.data();

    if ((flags & 1) != 0) {
        const INT answer = ApiGetStatus(session, item, given, revision);
        if (answer > static_cast<INT>(kLargestRecord)) {
            __builtin_trap(); // a record size no item has
        }
        return 0;
    }
    // The bitmap a program provides: 32 bytes below version 6, else 64;
    // a guard byte after it must stay as it was.
    std::uint8_t changed[kApiItemBitmapBytes + 1];
    std::memset(changed, 0xA5, sizeof changed);
    const std::size_t bitmapBytes = ApiGetVersion() < 6 ? 32 : 64;
    const DWORD mode = (flags >> 3) & 3;
    ApiSetStatus(session, item, given, (flags & 4) != 0 ? nullptr : changed, mode);
    if (changed[bitmapBytes] != 0xA5 || (bitmapBytes == 32 && changed[63] != 0xA5)) {
        __builtin_trap(); // written past the caller's bitmap
    }
    return 0;
}
