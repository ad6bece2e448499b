// Fuzz target: the job-control component's answers as the graphics driver
// takes the job identity, including its cipher.  The input is
// [u8 flags][u32 size the component asks for][u32 size its cipher asks for]
// [bytes the component and its cipher write, of any length from 0].  Flags:
// bit 0 the component manages authentication (and the setting asks for
// it), bit 1 the second fetch fails, bit 2 the cipher fails its second call.
// The component writes at most the size it is given, as one in the process
// could.  Every text setting must end with a terminator inside itself.
#include "fuzz/support/fuzz_item_context.h"
#include "fuzz/support/fuzz_machine.h"
#include "graphics/gr_job_identity.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Answers {
    BYTE flags = 0;
    DWORD needed = 0;
    DWORD cipherNeeded = 0;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};
Answers gAnswers;
HANDLE gPrinter = nullptr;

DWORD Attributes(void*, DWORD id, DWORD* attributes) {
    *attributes =
        kJobAttrAvailable | (id == 9 && (gAnswers.flags & 1) != 0 ? kJobAttrAuthManaged : 0);
    return 0;
}

DWORD GetValue(void*, DWORD, DWORD, void* buffer, DWORD size, DWORD* needed) {
    if (buffer == nullptr) {
        *needed = gAnswers.needed;
        return 0;
    }
    std::memcpy(buffer, gAnswers.bytes, std::min<size_t>(size, gAnswers.size));
    *needed = 0xFFFFFFFF;
    return (gAnswers.flags & 2) != 0 ? 5 : 0;
}

DWORD BeginEnd(void*, DWORD, DWORD) {
    return 0;
}

DWORD CipherOpen(DWORD, void** handle) {
    *handle = &gAnswers;
    return 0;
}

DWORD CipherClose(void*) {
    return 0;
}

DWORD CipherSet(void*, DWORD, const void*, DWORD) {
    return 0;
}

DWORD CipherTransform(void*, const void*, DWORD, void* output, DWORD size, DWORD* length) {
    if (output == nullptr) {
        *length = gAnswers.cipherNeeded;
        return 0;
    }
    const size_t n = std::min<size_t>(size, gAnswers.size);
    std::memcpy(output, gAnswers.bytes, n);
    *length = gAnswers.cipherNeeded;
    return (gAnswers.flags & 4) != 0 ? 5 : 0;
}

using zelp::fuzz::Check;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gPrinter = zelp::fuzz::SamplePrinter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) {
        return 0;
    }
    static auto* context = new zelp::fuzz::ItemContext(gPrinter);
    zelp::fuzz::ItemContext& c = *context;
    static JobControlInterface iface = [] {
        JobControlInterface table{};
        table.getAttributes = Attributes;
        table.getValue = GetValue;
        table.beginEnd = BeginEnd;
        return table;
    }();
    static JobControlCipherInterface cipher = {CipherOpen, CipherClose, CipherSet, CipherTransform};
    gAnswers.flags = data[0];
    std::memcpy(&gAnswers.needed, data + 1, 4);
    std::memcpy(&gAnswers.cipherNeeded, data + 5, 4);
    gAnswers.bytes = data + 9;
    gAnswers.size = size - 9;
    StgSetItem(&c.ctx, SettingItem::zdmPrnFuncAuthenticationMode,
               (gAnswers.flags & 1) != 0 ? 1 : 0);
    GrJobIdentityOutcome outcome{};
    GrApplyJobIdentity(&c.ctx, gPrinter, &iface, &cipher, &c, kGrJobIdentityMask, &outcome);

    for (SettingItem id :
         {SettingItem::zdmUserID, SettingItem::zdmUserCode, SettingItem::zdmOwnerName,
          SettingItem::zdmDocumentName, SettingItem::zdmJOBPassword, SettingItem::zdmStoredPassword,
          SettingItem::wdmAuthenticationUserName, SettingItem::wdmAuthenticationPassword,
          SettingItem::wdmAuthenticationNetworkKey}) {
        const ItemRecord* record = StgFindItem(&c.ctx, id);
        const DWORD itemSize = StgDescriptorSize(StgItemDescriptor(record));
        const BYTE* p = StgItemStorage(&c.ctx, record);
        Check(p != nullptr && itemSize != 0 && p[itemSize - 1] == 0, "text without terminator");
    }
    if (outcome.authRefused) {
        Check(StgItemStorage(&c.ctx,
                             StgFindItem(&c.ctx, SettingItem::wdmAuthenticationUserName))[0] == 0,
              "half-filled authentication");
    }
    return 0;
}
