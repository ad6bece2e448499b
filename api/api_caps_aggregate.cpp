// The all-caps aggregate: one block that hands a program every capability
// of its session (the status-item bitmap and, for every available status
// item, the answers of the caps items that describe it, lists included),
// and its release.  Every item is asked through the caps frame with the
// session's handle.
#include "api/api_caps_aggregate.h"

#include "api/api_caps.h"
#include "api/api_session.h"
#include "api/api_support.h"
#include "settings/vocab_types.h"
#include "uicommon/ui_device_caps.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

using Field = ApiAllCapsField;
using Row = ApiAllCapsRow;

// Size of one element in the lists of 32-bit values. The size in a list row has to match what the
// item's handler writes per element (64 is one name slot, 8 one width and length pair), because
// FillList allocates by it.
constexpr WORD kU32 = 4;
constexpr Field V = Field::kValue;
constexpr Field L = Field::kList;
constexpr Field P16 = Field::kPair16;
constexpr Field P32 = Field::kPair32;

// In the order the block is filled.
constexpr Row kRows[] = {
    {1, 1, 0, V, 8, 0},          {2, 2, 0, L, 12, kU32},      {3, 2, 0, L, 24, 24},
    {4, 3, 0, L, 40, kU32},      {5, 3, 0, L, 56, 64},        {127, 3, 16, L, 1132, 260},
    {6, 4, 0, L, 72, kU32},      {7, 4, 0, L, 88, 64},        {8, 5, 0, V, 104, 0},
    {107, 5, 14, L, 1024, kU32}, {9, 6, 0, V, 108, 0},        {10, 7, 0, L, 112, kU32},
    {11, 7, 0, L, 128, 64},      {12, 7, 0, L, 144, 8},       {13, 7, 0, P16, 160, 0},
    {14, 7, 0, P16, 164, 0},     {124, 7, 16, P32, 1112, 0},  {125, 7, 16, P32, 1120, 0},
    {15, 8, 0, L, 168, kU32},    {16, 8, 0, L, 184, 64},      {17, 9, 0, V, 200, 0},
    {18, 10, 0, L, 204, kU32},   {19, 11, 0, V, 216, 0},      {20, 11, 0, P16, 220, 0},
    {21, 11, 0, P16, 224, 0},    {22, 12, 0, V, 228, 0},      {23, 13, 0, V, 232, 0},
    {24, 14, 0, V, 236, 0},      {105, 14, 14, L, 992, kU32}, {106, 14, 14, L, 1008, kU32},
    {25, 15, 0, V, 240, 0},      {26, 15, 0, V, 244, 0},      {27, 15, 0, V, 248, 0},
    {28, 15, 0, V, 252, 0},      {29, 15, 0, V, 256, 0},      {103, 15, 14, L, 964, kU32},
    {104, 15, 14, L, 976, kU32}, {30, 16, 0, L, 260, kU32},   {31, 17, 0, V, 272, 0},
    {32, 17, 0, L, 276, kU32},   {33, 17, 0, L, 288, 64},     {34, 18, 0, V, 304, 0},
    {35, 18, 0, V, 308, 0},      {36, 18, 0, V, 312, 0},      {37, 18, 0, V, 316, 0},
    {38, 18, 0, V, 320, 0},      {39, 19, 0, L, 324, kU32},   {40, 20, 0, L, 336, kU32},
    {41, 21, 0, L, 352, kU32},   {42, 22, 0, V, 368, 0},      {43, 23, 0, V, 372, 0},
    {44, 24, 0, V, 376, 0},      {45, 25, 0, L, 380, kU32},   {46, 26, 0, V, 392, 0},
    {47, 27, 0, L, 396, kU32},   {48, 28, 0, V, 408, 0},      {101, 28, 14, V, 956, 0},
    {102, 28, 14, V, 960, 0},    {49, 29, 0, V, 412, 0},      {50, 30, 0, V, 416, 0},
    {51, 31, 0, V, 420, 0},      {52, 32, 0, V, 424, 0},      {53, 33, 0, V, 428, 0},
    {54, 34, 0, L, 432, kU32},   {55, 35, 0, V, 448, 0},      {56, 13, 0, L, 452, kU32},
    {57, 36, 0, V, 464, 0},      {66, 20, 6, L, 468, kU32},   {67, 21, 6, L, 480, kU32},
    {60, 38, 6, V, 496, 0},      {257, 257, 6, V, 500, 0},    {61, 39, 6, L, 504, kU32},
    {62, 40, 6, V, 520, 0},      {258, 40, 6, V, 524, 0},     {259, 40, 6, V, 528, 0},
    {63, 41, 6, V, 532, 0},      {260, 41, 6, V, 536, 0},     {261, 41, 6, V, 540, 0},
    {64, 42, 6, V, 544, 0},      {262, 42, 6, V, 548, 0},     {263, 42, 6, V, 552, 0},
    {65, 43, 6, V, 556, 0},      {264, 43, 6, V, 560, 0},     {265, 43, 6, V, 564, 0},
    {270, 258, 6, V, 632, 0},    {266, 259, 6, L, 568, kU32}, {267, 259, 6, L, 584, 64},
    {268, 260, 6, L, 600, kU32}, {269, 260, 6, L, 616, 64},   {271, 261, 6, L, 636, kU32},
    {272, 261, 6, L, 648, 64},   {69, 45, 6, V, 664, 0},      {273, 263, 6, V, 668, 0},
    {274, 264, 6, V, 672, 0},    {275, 264, 6, L, 676, kU32}, {70, 46, 6, V, 688, 0},
    {71, 47, 6, V, 692, 0},      {72, 48, 6, V, 696, 0},      {73, 49, 6, V, 700, 0},
    {74, 50, 6, V, 704, 0},      {75, 51, 6, L, 708, kU32},   {76, 19, 6, V, 720, 0},
    {77, 16, 6, L, 724, kU32},   {78, 16, 6, V, 736, 0},      {79, 47, 6, V, 740, 0},
    {80, 52, 6, V, 744, 0},      {81, 53, 6, V, 748, 0},      {82, 54, 6, V, 752, 0},
    {84, 55, 6, V, 872, 0},      {85, 56, 6, L, 840, kU32},   {86, 56, 6, L, 856, 64},
    {87, 57, 6, V, 876, 0},      {88, 58, 6, V, 880, 0},      {89, 59, 6, V, 884, 0},
    {90, 59, 6, V, 888, 0},      {91, 59, 6, V, 892, 0},      {92, 60, 6, L, 896, kU32},
    {93, 61, 6, L, 912, kU32},   {94, 62, 6, V, 928, 0},      {95, 63, 6, V, 932, 0},
    {96, 64, 6, V, 936, 0},      {97, 65, 6, V, 940, 0},      {98, 66, 6, V, 944, 0},
    {99, 67, 6, V, 948, 0},      {100, 67, 6, V, 952, 0},     {108, 68, 6, V, 1040, 0},
    {109, 68, 6, L, 1044, kU32}, {110, 69, 6, V, 1056, 0},    {111, 70, 6, V, 1060, 0},
    {112, 71, 6, V, 1064, 0},    {113, 71, 6, V, 1068, 0},    {114, 71, 6, V, 1072, 0},
    {115, 71, 6, V, 1076, 0},    {116, 71, 6, V, 1080, 0},    {117, 72, 6, V, 1084, 0},
    {118, 73, 6, V, 1088, 0},    {119, 74, 6, V, 1092, 0},    {120, 75, 6, V, 1096, 0},
    {121, 76, 6, V, 1100, 0},    {122, 77, 6, V, 1104, 0},    {123, 78, 6, V, 1108, 0},
    {83, 10, 6, V, 756, 0},      {276, 265, 6, V, 760, 0},    {277, 266, 6, L, 764, kU32},
    {278, 267, 6, L, 776, kU32}, {279, 267, 6, L, 792, 64},   {280, 268, 6, V, 808, 0},
    {281, 269, 6, L, 812, kU32}, {282, 269, 6, L, 824, 64},   {126, 79, 6, V, 1128, 0},
};

// The answer of this item decides whether items 32 and 33 are asked, so its row has to stay ahead
// of theirs in kRows.
constexpr WORD kWatermarkSwitchCaps = 31;
// The one list that may fail without failing the build, and only for model variant 1.
constexpr WORD kEmulations = 45;

// Item 2 has its count at 12, so its pointer goes to (12 + 4 + 7) / 8 * 8 = 16. Item 127 has its
// count at 1132 and its pointer at 1136, whose 8 bytes end exactly at the block size of 1144.
constexpr std::size_t PointerOffset(const Row& row) {
    return ApiAllCapsPointerOffset(row);
}

// The aggregates handed out and not yet freed: the release frees only these.
std::mutex issuedLock;
// Guarded by issuedLock. A block enters only once it is fully built and leaves before it is
// released.
std::vector<BYTE*> issued;

// A zeroed block that a 32-bit value addresses, or null.
BYTE* AllocateLow(std::size_t size) {
#ifdef MAP_32BIT
    // MAP_32BIT keeps the mapping in the low 2 GiB, so its address fits a signed 32-bit answer.
    // Anonymous memory arrives zeroed, which Release depends on: a list that was not filled reads
    // as a null pointer.
    void* block =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (block != MAP_FAILED) {
        return static_cast<BYTE*>(block);
    }
#endif
    // Without the flag: ask for addresses below 2 GiB one after another.
    for (std::uintptr_t hint = 0x10000000u; hint < 0x7FF00000u; hint += 0x01000000u) {
        // Without MAP_FIXED the address is only a hint, and the kernel may place the block
        // elsewhere if the range is taken. The end of the block is therefore checked, and one that
        // lies too high is unmapped before the next hint, 16 MiB further up.
        void* block = mmap(reinterpret_cast<void*>(hint), size, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // An occupied hint does not make mmap fail, so a failure has another cause and further
        // hints are not tried.
        if (block == MAP_FAILED) {
            return nullptr;
        }
        if (reinterpret_cast<std::uintptr_t>(block) + size <= 0x7FFFFFFFu) {
            return static_cast<BYTE*>(block);
        }
        munmap(block, size);
    }
    return nullptr;
}

void* ListAt(BYTE* block, std::size_t offset) {
    void* list = nullptr;
    std::memcpy(&list, block + offset, sizeof list);
    return list;
}

void PutI32(BYTE* block, std::size_t offset, INT value) {
    std::memcpy(block + offset, &value, sizeof value);
}

// Frees the bitmap, every list and the block.
void Release(BYTE* block) {
    // This also works on a partly built block, since free accepts the null pointers of lists that
    // were not filled. Offset 0 holds the bitmap pointer.
    std::free(ListAt(block, 0));
    for (const Row& row : kRows) {
        if (row.field == Field::kList) {
            std::free(ListAt(block, PointerOffset(row)));
        }
    }
    // The length has to equal the one AllocateLow mapped.
    munmap(block, kApiAllCapsSize);
}

// One list row; FALSE fails the build.
bool FillList(DWORD handle, BYTE* block, const Row& row, bool required, bool acceptFailure) {
    // The first call asks for the count, the second fills a list of that size. Count and pointer
    // are stored only after both succeed, so an earlier return leaves the row's fields 0.
    const INT count = ApiGetCaps(handle, row.caps, nullptr);
    if (count < 0) {
        return acceptFailure;
    }
    // Only items 32 and 33 are required: they are asked after item 31 answered non-zero, and an
    // empty list then fails the build. Other rows may be empty.
    if (count == 0) {
        return !required;
    }
    void* list = std::calloc(static_cast<std::size_t>(count), row.elementSize);
    if (list == nullptr) {
        return false;
    }
    const INT written = ApiGetCaps(handle, row.caps, list);
    if (written < 1) {
        std::free(list);
        return false;
    }
    // The second answer can differ from the first. Capping it keeps the stored count within the
    // allocated elements: 7 written for a count of 5 stores 5, while 3 written stores 3.
    const auto stored = static_cast<DWORD>(written > count ? count : written);
    std::memcpy(block + row.offset, &stored, sizeof stored);
    std::memcpy(block + PointerOffset(row), &list, sizeof list);
    return true;
}

// On false, whatever was already stored stays in the block for ApiGetAllCaps to release.
bool Build(DWORD handle, BYTE* block) {
    const INT bitmapSize = ApiGetCaps(handle, 0, nullptr);
    if (bitmapSize <= 0) {
        return false;
    }
    auto* bitmap = static_cast<BYTE*>(std::calloc(static_cast<std::size_t>(bitmapSize), 1));
    if (bitmap == nullptr) {
        return false;
    }
    if (ApiGetCaps(handle, 0, bitmap) < 1) {
        std::free(bitmap);
        return false;
    }
    // From here the block owns the bitmap, so later failures must not free it separately.
    std::memcpy(block, &bitmap, sizeof bitmap);
    const INT version = ApiGetVersion();
    const ApiSession* session = ApiFindSession(handle);
    const bool variantOne =
        session != nullptr && StgCapsModelNumber(session->ctx, kModelSlotModelVariant) == 1;
    INT watermark = 0;
    INT shift = 0;
    INT creep = 0;
    for (const Row& row : kRows) {
        // A bitmap of n bytes covers status items up to 8n. With 33 bytes the limit is 264, and a
        // row with status 265 is skipped before its bit is looked up.
        const DWORD limit = 8u * static_cast<DWORD>(bitmapSize);
        if (row.status > limit || !ApiTestItemBit(bitmap, row.status) || version < row.version) {
            continue;
        }
        // The value is still 0 when item 31 answered 0 or its own row was skipped. Both lists then
        // keep a zero count and a null pointer.
        if ((row.caps == 32 || row.caps == 33) && watermark == 0) {
            continue;
        }
        // Items 35 to 38 depend on the answer of item 34, and 113 to 116 on that of item 112. The
        // leading rows must come first in kRows, or their dependents would always be skipped.
        if ((row.caps >= 35 && row.caps <= 38 && shift == 0) ||
            (row.caps >= 113 && row.caps <= 116 && creep == 0)) {
            continue; // their fields stay 0
        }
        switch (row.field) {
        case Field::kValue: {
            const INT answer = ApiGetCaps(handle, row.caps, nullptr);
            // The answer is stored as it comes, so a value item that fails leaves its -1 in the
            // field and the build goes on, unlike a list.
            PutI32(block, row.offset, answer);
            watermark = row.caps == kWatermarkSwitchCaps ? answer : watermark;
            shift = row.caps == 34 ? answer : shift;
            creep = row.caps == 112 ? answer : creep;
            break;
        }
        case Field::kList:
            if (!FillList(handle, block, row, row.caps == 32 || row.caps == 33,
                          row.caps == kEmulations && variantOne)) {
                return false;
            }
            break;
        case Field::kPair16:
        case Field::kPair32: {
            // Eight bytes hold either form: a 16-bit pair copies 4 of them, a 32-bit pair all 8.
            // An answer of -1 leaves the field zero.
            BYTE pair[8] = {};
            if (ApiGetCaps(handle, row.caps, pair) != -1) {
                std::memcpy(block + row.offset, pair, row.field == Field::kPair16 ? 4 : 8);
            }
            break;
        }
        }
    }
    return true;
}

} // namespace

INT ApiGetAllCaps(DWORD handle, DWORD, void*) {
    BYTE* block = AllocateLow(kApiAllCapsSize);
    if (block == nullptr) {
        return 0;
    }
    if (!Build(handle, block)) {
        // Build may have stored the bitmap and some lists before it failed, so the full release is
        // needed. The block is not yet in issued, so ApiFreeAllCaps cannot release it a second
        // time.
        Release(block);
        ApiSetLastError(handle, kApiErrorFailed);
        return 0;
    }
    const std::lock_guard<std::mutex> hold(issuedLock);
    issued.push_back(block);
    // The address lies below 2 GiB, so the cast loses nothing and the answer is positive, which
    // leaves 0 free to mean failure.
    return static_cast<INT>(reinterpret_cast<std::uintptr_t>(block));
}

INT ApiFreeAllCaps(DWORD, DWORD, void* buffer) {
    if (buffer == nullptr) {
        return 1;
    }
    auto* block = static_cast<BYTE*>(buffer);
    {
        const std::lock_guard<std::mutex> hold(issuedLock);
        auto at = std::find(issued.begin(), issued.end(), block);
        if (at == issued.end()) {
            return 1; // not an aggregate of this library: nothing is freed
        }
        // Taking the block out under the lock, before the release, means that of two calls with
        // the same address only one frees it.
        issued.erase(at);
    }
    Release(block);
    return 1;
}

const ApiAllCapsRow* ApiGetAllCapsRows(DWORD* count) {
    if (count != nullptr) {
        *count = static_cast<DWORD>(std::size(kRows));
    }
    return kRows;
}

BYTE* ApiAllCapsFromAnswer(INT answer) {
    // Going through DWORD keeps a sign bit from spreading into the upper half of a 64-bit pointer.
    return reinterpret_cast<BYTE*>(static_cast<std::uintptr_t>(static_cast<DWORD>(answer)));
}
