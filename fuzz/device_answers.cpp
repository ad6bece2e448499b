// Fuzz target: a device's answers to the questions of a query, as the
// bidirectional library hands them to the answer mapping.  The input, of
// any length from 0, is a stream of records: a question code byte (1, 2,
// 8, 11, 20, 21, 23, or 0x80 + an extended sub-code index), a 16-bit
// length, then that many answer bytes; the last answer of a code counts.
// The library's reported count of entries comes from the first byte of the
// answer (so a count larger than the bytes is tried too).  A full and a
// quick query run on the answers; a failed full query must leave area 2
// as it was.
#include "fuzz/support/fuzz_item_context.h"
#include "fuzz/support/fuzz_machine.h"
#include "install/inst_device_query.h"
#include "modules/fm_table.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "settings/neighbour_services.h"
#include "settings/settings_block.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

std::map<DWORD, std::vector<BYTE>> gAnswers;
std::map<DWORD, std::vector<BYTE>> gExtended;

INT Query(HANDLE, DWORD code, void* buffer, DWORD size, DWORD* needed) {
    auto it = gAnswers.find(code);
    if (it == gAnswers.end()) {
        *needed = 0;
        return 0;
    }
    const std::vector<BYTE>& a = it->second;
    *needed = static_cast<DWORD>(a.size());
    if (buffer == nullptr) {
        return 0;
    }
    if (a.empty() || size < a.size()) {
        return -1;
    }
    std::memcpy(buffer, a.data(), a.size());
    // The count the device claims, right or wrong.
    return a[0] == 0xFF ? -1 : static_cast<INT>(a[0] % 64);
}

BOOL QueryExtended(HANDLE, DWORD, DWORD sub, void* buffer, DWORD size, DWORD* needed) {
    auto it = gExtended.find(sub);
    if (it == gExtended.end()) {
        *needed = 0;
        return TRUE;
    }
    *needed = static_cast<DWORD>(it->second.size());
    if (buffer == nullptr || size < it->second.size()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!it->second.empty()) {
        std::memcpy(buffer, it->second.data(), it->second.size());
    }
    return TRUE;
}

BOOL OpenChannel(HANDLE, HANDLE*, DWORD, DWORD) {
    return TRUE;
}

// The feature modules as the print-type and chapter modules answer: tray
// details wanted, and every chapter question answered yes.
BOOL Modules(SettingContext*, DWORD event, void* argument) {
    if (event == kEventTrayDetails && argument != nullptr) {
        static_cast<FmAnswerArgs*>(argument)->result = 1;
    } else if (event == kEventChapterTrayTest && argument != nullptr) {
        auto* e = static_cast<InstChapterTrayEvent*>(argument);
        e->answer = (e->attribute >> (4 + e->kind)) & 1;
    }
    return TRUE;
}

using zelp::fuzz::Check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* context = new zelp::fuzz::ItemContext(nullptr);
    SettingContext* ctx = &context->ctx;
    FmSetModuleEventHook(Modules);
    gAnswers.clear();
    gExtended.clear();
    const DWORD subCodes[3] = {kBidiExtEmulationVersion, kBidiExtMemoryType, kBidiExtOther};
    std::size_t at = 0;
    while (at + 3 <= size) {
        const BYTE code = data[at];
        const std::size_t length = data[at + 1] | (data[at + 2] << 8);
        at += 3;
        const std::size_t take = length < size - at ? length : size - at;
        std::vector<BYTE> answer(data + at, data + at + take);
        at += take;
        if (code >= 0x80) {
            gExtended[subCodes[code % 3]] = std::move(answer);
        } else {
            gAnswers[code] = std::move(answer);
        }
    }
    BidiApiTable table{};
    table.query = Query;
    table.queryExtended = QueryExtended;
    table.openChannel = OpenChannel;
    const std::vector<BYTE> before(StgGetArea2(ctx), StgGetArea2(ctx) + StgArea2Size);
    if (!InstApplyFullQuery(&table, nullptr, nullptr, ctx)) {
        Check(std::memcmp(before.data(), StgGetArea2(ctx), StgArea2Size) == 0,
              "a failed query changed area 2");
    }
    InstApplyQuickQuery(&table, nullptr, nullptr, ctx);
    return 0;
}
