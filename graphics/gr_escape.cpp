// DrvEscape: every input is read only as far as its size goes, and every
// output written only into a buffer that holds it; a short one gives 0 with
// the thread's last error.
#include "graphics/gr_escape.h"

#include "graphics/gr_text_convert.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Answers printer escapes for the Pdev behind a surface. DrvEscape refuses an invalid Pdev and
// drops an escape that GrIsEscapeSupported turns down, then tries the text items, then the items
// that are only read, and leaves the rest to its switch. Values end up in the setting context, in
// the Pdev or its output channel, or, for escape 122, in the one string table that
// GrEscapeStringTable hands out. Output goes through WriteOut, which copies a whole value or
// nothing.
constexpr ULONG kEscapeFailed = 0xFFFFFFFF;
constexpr char kTechnology[] = "ZELP";
constexpr char kLibraryVersion[] = "PGBASE.LIB MASTER 1.26c";

// Keys and string ids come from kGrEscapeStrings, and the texts start empty. The record with key 0
// must stay last, because it is what stops GrStoreEscapeStrings.
GrEscapeStringRecord ownTable[4] = {
    {kGrEscapeStrings[0].key, kGrEscapeStrings[0].stringId, {}},
    {kGrEscapeStrings[1].key, kGrEscapeStrings[1].stringId, {}},
    {kGrEscapeStrings[2].key, kGrEscapeStrings[2].stringId, {}},
    {0, 0, {}},
};

ULONG Refuse(DWORD error) {
    SetLastError(error);
    return 0;
}

// The text item of a private escape; empty for another escape.
std::optional<SettingItem> TextItemOf(ULONG escape) {
    // 117, 121 and 122 are absent because the switch in DrvEscape treats them differently: a
    // number, a text for the work area and a table. 119, 120 and 126 belong to ReadItemOf.
    switch (escape) {
    case 111:
        return SettingItem::zdmUserCode;
    case 112:
        return SettingItem::zdmOwnerName;
    case 113:
        return SettingItem::zdmJOBPassword;
    case 114:
        return SettingItem::zdmUserID;
    case 115:
        return SettingItem::zdmDocumentName;
    case 116:
        return SettingItem::zdmTelNo;
    case 118:
        return SettingItem::zdmStoredPassword;
    case 123:
        return SettingItem::wdmAuthenticationUserName;
    case 124:
        return SettingItem::wdmAuthenticationNetworkKey;
    case 125:
        return SettingItem::wdmAuthenticationPassword;
    default:
        return std::nullopt;
    }
}

// The item escapes 119, 120 and 126 read; empty for another escape.
std::optional<SettingItem> ReadItemOf(ULONG escape) {
    switch (escape) {
    case 119:
        return SettingItem::dmDefaultSource;
    case 120:
        return SettingItem::zdmPrnMethod;
    case 126:
        return SettingItem::zdmAPIUseFlag;
    default:
        return std::nullopt;
    }
}

// Stores an ANSI text of the application into a text item: at most the
// input's bytes, cut to the item's size and always terminated.
ULONG StoreText(Pdev* pdev, SettingItem item, ULONG inSize, const void* in) {
    if (in == nullptr) {
        return Refuse(ERROR_INVALID_PARAMETER);
    }
    ItemRecord* record = StgFindItem(pdev->context, item);
    // A missing record counts as size 0, so one test covers both cases, and the application sees
    // success although nothing is stored.
    const DWORD size = record != nullptr ? StgDescriptorSize(StgItemDescriptor(record)) : 0;
    if (size == 0) {
        return 1; // the item is not part of this printer's settings
    }
    std::vector<char> value(size, 0);
    DWORD n = 0;
    const auto* text = static_cast<const char*>(in);
    // The last byte of the zeroed buffer is never written and stays as the terminator: an item of
    // 8 bytes takes at most 7. The size tests come before the read, so an unterminated input is
    // not read past inSize.
    while (n < inSize && n + 1 < size && text[n] != 0) {
        value[n] = text[n];
        ++n;
    }
    StgWriteRaw(pdev->context, record, reinterpret_cast<LONG_PTR>(value.data()));
    return 1;
}

BOOL WriteOut(ULONG outSize, void* out, const void* bytes, ULONG length) {
    if (out == nullptr || outSize < length) {
        return FALSE;
    }
    std::memcpy(out, bytes, length);
    return TRUE;
}

// An optional u16 output.
void WriteOptionalWord(ULONG outSize, void* out, LONG_PTR value) {
    // Keeps the low 16 bits. The result of WriteOut is ignored, so the escape still returns 1 when
    // the caller gave no buffer or a short one.
    const auto word = static_cast<WORD>(value);
    WriteOut(outSize, out, &word, sizeof word);
}

} // namespace

GrEscapeStringRecord* GrEscapeStringTable() {
    return ownTable;
}

BOOL GrIsEscapeSupported(const Pdev* pdev, ULONG escape) {
    switch (escape) {
    case kEscQuerySupport:
    case kEscSetCopyCount:
    case kEscGetTechnology:
    case kEscPageGeometry:
    case kEscLibraryVersion:
    case kEscOutputModuleName:
        return TRUE;
    case kEscPassThrough:
        return pdev->passThrough != 0 ? TRUE : FALSE;
    default:
        // DrvEscape has a branch for every number in this range. Widening it without a new branch
        // there would announce an escape that is then answered with 0.
        return escape >= 111 && escape <= 126 ? TRUE : FALSE;
    }
}

// Keys are not compared, so the input must list its texts in the own table's order and hold at
// least as many records as that table has before its zero key.
void GrStoreEscapeStrings(GrEscapeStringRecord* own, const GrEscapeStringRecord* input) {
    constexpr std::size_t kChars = sizeof own->text / sizeof own->text[0];
    for (; own->key != 0; ++own, ++input) {
        std::size_t n = 0;
        while (n + 1 < kChars && input->text[n] != 0) {
            own->text[n] = input->text[n];
            ++n;
        }
        // Clears the whole tail, which terminates the text and removes what a longer earlier text
        // left behind.
        std::memset(own->text + n, 0, (kChars - n) * sizeof(WCHAR));
    }
}

extern "C" ULONG DrvEscape(SURFOBJ* pso, ULONG escape, ULONG inSize, PVOID in, ULONG outSize,
                           PVOID out) {
    auto* pdev = pso != nullptr ? reinterpret_cast<Pdev*>(pso->dhpdev) : nullptr;
    if (!GrIsValidPdev(pdev)) {
        return Refuse(ERROR_INVALID_PARAMETER);
    }
    // Comes before the item lookups, so nothing below runs for an unsupported escape. The last
    // error is left as it was.
    if (!GrIsEscapeSupported(pdev, escape)) {
        return 0;
    }
    SettingContext* ctx = pdev->context;
    if (const std::optional<SettingItem> item = TextItemOf(escape)) {
        return StoreText(pdev, *item, inSize, in);
    }
    if (const std::optional<SettingItem> item = ReadItemOf(escape)) {
        WriteOptionalWord(outSize, out, StgGetItem(ctx, *item));
        return 1;
    }
    switch (escape) {
    case kEscQuerySupport: {
        WORD asked = 0;
        if (in == nullptr || inSize < sizeof asked) {
            return Refuse(ERROR_INVALID_PARAMETER);
        }
        std::memcpy(&asked, in, sizeof asked);
        // For the copy-count escape the answer is the maximum, 999, instead of a plain TRUE. The
        // number asked about is read as 16 bits.
        return asked == kEscSetCopyCount ? kGrMaxCopies : GrIsEscapeSupported(pdev, asked);
    }
    case kEscSetCopyCount: {
        DWORD asked = 0;
        if (in == nullptr || inSize < sizeof asked) {
            return kEscapeFailed;
        }
        std::memcpy(&asked, in, sizeof asked);
        // Clamps to 1 to 999: 0 becomes 1, 1500 becomes 999 and 5 stays. The result therefore fits
        // the SHORT in the Pdev, and the same value goes to dmCopies so that the two agree.
        const DWORD copies = asked >= kGrMaxCopies ? kGrMaxCopies : asked < 1 ? 1 : asked;
        pdev->copies = static_cast<SHORT>(copies);
        StgSetItem(ctx, SettingItem::dmCopies, static_cast<LONG_PTR>(copies));
        WriteOut(outSize, out, &copies, sizeof copies);
        return 1;
    }
    case kEscPassThrough: {
        WORD count = 0;
        if (in == nullptr || inSize < sizeof count) {
            return Refuse(ERROR_INVALID_PARAMETER);
        }
        std::memcpy(&count, in, sizeof count);
        // inSize is at least 2 here, so the subtraction cannot wrap. With inSize 10, a count of 8
        // is accepted and 9 is refused.
        if (count > inSize - sizeof count) {
            return Refuse(ERROR_INVALID_PARAMETER); // the count claims more than was passed
        }
        if (!GrWritePassThrough(&pdev->channel, static_cast<const BYTE*>(in) + sizeof count,
                                count)) {
            // The flag keeps the failure on the Pdev after this call has returned.
            pdev->flags |= kPdevOutputFailed;
            return kEscapeFailed;
        }
        return count;
    }
    case kEscGetTechnology:
        return WriteOut(outSize, out, kTechnology, sizeof kTechnology)
                   ? 1
                   : Refuse(ERROR_INSUFFICIENT_BUFFER);
    case kEscPageGeometry: {
        // The offsets are reported only while a page is open; otherwise they are 0. The caller
        // needs room for all four floats, 16 bytes.
        const bool open = (pdev->flags & kPdevPageOpen) != 0;
        const float values[4] = {static_cast<float>(pdev->pageWidth),
                                 static_cast<float>(pdev->pageHeight),
                                 open ? static_cast<float>(pdev->offsetX) : 0.0F,
                                 open ? static_cast<float>(pdev->offsetY) : 0.0F};
        return WriteOut(outSize, out, values, sizeof values) ? 1
                                                             : Refuse(ERROR_INSUFFICIENT_BUFFER);
    }
    case 117: {
        if (in == nullptr) {
            return Refuse(ERROR_INVALID_PARAMETER);
        }
        char digits[32] = {};
        const auto* text = static_cast<const char*>(in);
        // Copies at most 31 characters into the zeroed buffer, so atoi always finds a terminator
        // even if the input has none. Text that does not start with a number is stored as 0.
        for (ULONG i = 0; i < inSize && i + 1 < sizeof digits && text[i] != 0; ++i) {
            digits[i] = text[i];
        }
        StgSetItem(ctx, SettingItem::zdmTelLine, std::atoi(digits));
        return 1;
    }
    case 121: {
        if (in == nullptr || ctx == nullptr || ctx->work == nullptr) {
            return Refuse(ERROR_INVALID_PARAMETER);
        }
        WCHAR* slot = ctx->work->escapeText;
        // An odd last byte is dropped: 7 bytes give 3 characters. An input of size 0 empties the
        // slot.
        const ULONG chars = inSize / sizeof(WCHAR);
        ULONG n = 0;
        for (; n < chars && n + 1 < kEscapeTextChars; ++n) {
            WCHAR c = 0;
            // Copied bytewise because the application's buffer need not be aligned for WCHAR.
            std::memcpy(&c, static_cast<const BYTE*>(in) + n * sizeof(WCHAR), sizeof c);
            if (c == 0) {
                break;
            }
            slot[n] = c;
        }
        slot[n] = 0;
        return 1;
    }
    case kEscEscapeStrings: {
        // Must equal the number of own records with a non-zero key, since GrStoreEscapeStrings
        // walks the input as far as the own table goes.
        constexpr ULONG kRecords = 3; // the own table's records before its end
        if (in == nullptr || inSize < kRecords * sizeof(GrEscapeStringRecord)) {
            return Refuse(ERROR_INVALID_PARAMETER);
        }
        GrEscapeStringRecord input[kRecords + 1] = {};
        std::memcpy(input, in, kRecords * sizeof(GrEscapeStringRecord));
        GrStoreEscapeStrings(ownTable, input);
        return 1;
    }
    case kEscLibraryVersion:
        return WriteOut(outSize, out, kLibraryVersion, sizeof kLibraryVersion)
                   ? 1
                   : Refuse(ERROR_INSUFFICIENT_BUFFER);
    case kEscOutputModuleName: {
        char name[2 * MAX_PATH + 2] = {};
        ULONG n = 0;
        if (const WCHAR* module = pdev->outputModuleName) {
            ULONG chars = 0;
            while (chars < MAX_PATH && module[chars] != 0) {
                ++chars;
            }
            // The length is passed in bytes, not characters. Without a module name n stays 0 and
            // the answer is an empty string of one byte.
            n = GrUnicodeToMultiByte(name, module, chars * sizeof(WCHAR));
        }
        name[n] = 0;
        return WriteOut(outSize, out, name, n + 1) ? 1 : Refuse(ERROR_INSUFFICIENT_BUFFER);
    }
    default:
        return 0;
    }
}
