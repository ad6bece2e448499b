// One stored item: its value encoded by type code into a printer-data value
// or an ini entry, and back.
#include "config/cfg_files.h"
#include "config/cfg_ini_image.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_setup_calls.h"
#include "config/cfg_stored_items.h"
#include "platform/kernel/errors.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_input.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

// Turns the value of one item into the bytes of a printer-data value or the text of an ini entry,
// and back. Each transfer takes type, size and area from the record's descriptor, which decides
// between a bit, an integer and a text. CfgWriteItem picks the store from area and persistence,
// while readers call the function of the store they want. Numbers in an ini pass through one
// formatter and one parser, so both directions agree. A read that fails leaves the item as it was,
// since the value is fetched and checked before the item is touched.
constexpr DWORD kNumberChars = 16;  // ini numbers: at most 15 characters
constexpr DWORD kSentinelExtra = 9; // '*' characters beyond the size of a blankable text

// Both text groups are stored as whole blocks in printer data, but codes 13 to 15 go out as REG_SZ
// and are not terminated by Terminate after a read.
bool IsTextType(DWORD type) {
    return type >= 7 && type <= 12;
}
bool IsStringValueType(DWORD type) {
    return type >= 13 && type <= 15;
}

// Type for the write of a number or plain text, and the type asked for in a server fetch. The one
// item named here is a REG_DWORD, the others are binary.
DWORD RegistryTypeOf(const ItemRecord* record) {
    return record->id == ItemId(SettingItem::zdmLogging) ? REG_DWORD : REG_BINARY;
}

bool IsIniPath(const WCHAR* path) {
    // The first test keeps the second from reading past the end of an empty text. A relative path
    // or a network path such as \\server\share has no colon in second place and is refused.
    return path != nullptr && path[0] != 0 && path[1] == u':';
}

const WCHAR* SectionOf(SettingContext* ctx, const ItemRecord* record) {
    // A section given in the record wins over the section named after the printer.
    return record->iniSection != nullptr ? record->iniSection : CfgGetPrinterName(ctx);
}

// A value of the printer (or of its print server with read-mode bit 0x10)
// into buffer; the bytes read, or -1.
int64_t FetchValue(HANDLE printer, const ItemRecord* record, BYTE* buffer, DWORD size,
                   DWORD readMode, void* connection) {
    // The result is 64 bits wide so that -1 cannot be mistaken for a length. An empty value gives
    // 0, which is a success.
    DWORD type = 0;
    DWORD got = 0;
    if ((readMode & kStoredReadFromServer) != 0) {
        // A server value has to have exactly the asked size, whereas the local read below also
        // accepts a shorter one.
        if (!CfgPullServerPrinterData(printer, record->iniKey, &type, buffer, size, &got,
                                      RegistryTypeOf(record), connection) ||
            got != size) {
            return -1;
        }
        return got;
    }
    // A value longer than the buffer makes the spooler return an error, so it ends as -1 and is
    // never taken in part.
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(record->iniKey), &type, buffer, size, &got) !=
            ERROR_SUCCESS ||
        got > size) {
        return -1;
    }
    return got;
}

// _wtoi / _wtol: leading blanks, a sign, decimal digits up to the first
// other character (a text without digits gives 0, as the platform's parse
// does); saturates beyond the 64-bit range.
int64_t ParseDecimal(const WCHAR* text) {
    const WCHAR* p = text;
    while (*p == u' ' || *p == u'\t' || *p == u'\r' || *p == u'\n') {
        ++p;
    }
    bool negative = false;
    if (*p == u'+' || *p == u'-') {
        negative = *p == u'-';
        ++p;
    }
    uint64_t value = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        // Tests before multiplying, so value * 10 + 9 still fits in 64 bits. The value set here is
        // the largest signed one, 2^63 - 1, and the remaining digits are ignored.
        if (value > (std::numeric_limits<uint64_t>::max() - 9) / 10) {
            value = std::numeric_limits<uint64_t>::max() / 2;
            break;
        }
        value = value * 10 + static_cast<uint64_t>(*p - u'0');
    }
    // Catches numbers between 2^63 and 2^64, which pass the test in the loop. After this the
    // negation below cannot overflow.
    if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        value = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    }
    return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

// The signed 32-bit result of _wtoi and _wtol.
int32_t ParseSigned32(const WCHAR* text) {
    const int64_t v = ParseDecimal(text);
    if (v > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (v < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(v);
}

// An unsigned 32-bit value is written as "%lu" and read back unsigned, so
// every value survives a save and reload; a negative text wraps as the
// signed parse would give it.
uint32_t ParseUnsigned32(const WCHAR* text) {
    const int64_t v = ParseDecimal(text);
    // The text "5000000000" gives 4294967295 and "4294967295" gives itself; a signed parse would
    // have stopped both at 2147483647.
    if (v > static_cast<int64_t>(std::numeric_limits<uint32_t>::max())) {
        return std::numeric_limits<uint32_t>::max();
    }
    if (v < 0) {
        // "-1" becomes 4294967295. The signed limit is applied first, so "-3000000000" gives
        // 2147483648.
        return static_cast<uint32_t>(ParseSigned32(text));
    }
    return static_cast<uint32_t>(v);
}

void ToWide(const char* ascii, WCHAR* out, DWORD capacity) {
    // Capacity includes the terminator and has to be at least 1, since the terminator is written
    // even for an empty text. Longer input is cut.
    DWORD i = 0;
    for (; ascii[i] != 0 && i + 1 < capacity; ++i) {
        out[i] = static_cast<WCHAR>(static_cast<unsigned char>(ascii[i]));
    }
    out[i] = 0;
}

// The last byte of an ANSI text, or the last character of a UTF-16 text,
// becomes a terminator.
void Terminate(BYTE* p, DWORD type, DWORD size) {
    if (size == 0 || !IsTextType(type)) {
        return;
    }
    // An odd size is rounded down to whole characters: with 7 bytes, bytes 4 and 5 are cleared. A
    // text that fills the item completely loses its last character this way.
    if (StgIsWideType(type) && size >= 2) {
        p[(size & ~1u) - 1] = 0;
        p[(size & ~1u) - 2] = 0;
    } else {
        p[size - 1] = 0;
    }
}

DWORD ReadIniText(const ItemRecord* record, const WCHAR* section, const WCHAR* defaultValue,
                  WCHAR* buffer, DWORD capacity, const WCHAR* iniPath, const char* imageSection,
                  DWORD* imagePosition) {
    if (imageSection != nullptr) {
        // The image reader takes a 16-bit capacity, so a larger one is limited to 65535 and not
        // truncated to its low bits.
        const WORD cap = static_cast<WORD>(capacity > 0xFFFF ? 0xFFFF : capacity);
        const WORD n = CfgIniImageGetString(record->iniKey, defaultValue, buffer, cap, imageSection,
                                            imagePosition);
        // The end is set by force and the length counted anew, so the result never reaches beyond
        // the buffer whatever count the image reader gave.
        buffer[cap > 0 ? cap - 1 : 0] = 0;
        return n == 0 ? 0 : static_cast<DWORD>(std::char_traits<char16_t>::length(buffer));
    }
    return CfgReadIniString(section, record->iniKey, defaultValue, buffer, capacity, iniPath);
}

} // namespace

BOOL CfgReadPrinterDataExact(HANDLE printer, const WCHAR* name, BYTE* buffer, DWORD size) {
    // A value that is too long already fails in the spooler call; the comparison of the sizes
    // rejects the shorter ones.
    DWORD type = 0;
    DWORD got = 0;
    return buffer != nullptr && name != nullptr &&
                   GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, buffer, size, &got) ==
                       ERROR_SUCCESS &&
                   got == size
               ? TRUE
               : FALSE;
}

void CfgFormatItemNumber(DWORD type, LONG_PTR raw, WCHAR* text, DWORD capacity) {
    // The value as the type gives it: "%d" of signed codes 1, 2 and 3, "%u"
    // of unsigned codes 4, 5 and 6, "0" or "1" of a bit.
    int64_t value = 0;
    if (StgIsBitType(type)) {
        value = raw != 0 ? 1 : 0;
    } else {
        // The cast to the item's width drops stray upper bits and fixes the sign: raw 0xFF becomes
        // "-1" for kValueInt8 and "255" for kValueUInt8.
        switch (type) {
        case kValueInt8:
            value = static_cast<int8_t>(raw);
            break;
        case kValueUInt8:
            value = static_cast<uint8_t>(raw);
            break;
        case kValueInt16:
            value = static_cast<int16_t>(raw);
            break;
        case kValueUInt16:
            value = static_cast<uint16_t>(raw);
            break;
        case kValueUInt32Alt:
            value = static_cast<int32_t>(raw);
            break;
        default:
            value = static_cast<uint32_t>(raw);
            break;
        }
    }
    char ascii[kCfgNumberChars + 8] = {};
    // The longest result is "-2147483648" with 11 characters, so it fits the 15 characters an ini
    // number may have.
    std::snprintf(ascii, sizeof ascii, "%lld", static_cast<long long>(value));
    ToWide(ascii, text, capacity);
}

bool CfgParseItemNumber(DWORD type, DWORD size, const WCHAR* text, LONG_PTR* raw) {
    if (text == nullptr || text[0] == 0) {
        return false;
    }
    // The number is narrowed to the item's size before it is tested against zero: "256" gives 0
    // for size 1 but 1 for size 2.
    if (StgIsBitType(type)) {
        int64_t v = 0;
        if (size == 1) {
            v = static_cast<uint8_t>(ParseSigned32(text));
        } else if (size == 2) {
            v = static_cast<uint16_t>(ParseSigned32(text));
        } else {
            v = ParseSigned32(text);
        }
        *raw = v != 0 ? 1 : 0;
        return true;
    }
    // Narrow types limit the number to 32 bits first and then wrap it: "300" becomes 44 for
    // kValueUInt8, and "200" becomes -56 for kValueInt8.
    switch (type) {
    case kValueInt8:
        *raw = static_cast<int8_t>(ParseSigned32(text));
        break;
    case kValueUInt8:
        *raw = static_cast<uint8_t>(ParseSigned32(text));
        break;
    case kValueInt16:
        *raw = static_cast<int16_t>(ParseSigned32(text));
        break;
    case kValueUInt16:
        *raw = static_cast<uint16_t>(ParseSigned32(text));
        break;
    // Parsed as signed but widened without the sign, so "-1" gives the raw value 0xFFFFFFFF. The
    // formatter casts it back to signed and writes "-1" again.
    case kValueUInt32Alt:
        *raw = static_cast<uint32_t>(ParseSigned32(text));
        break;
    default:
        *raw = ParseUnsigned32(text);
        break;
    }
    return true;
}

BOOL CfgReadItemFromPrinterData(HANDLE printer, SettingContext* ctx, ItemRecord* record,
                                DWORD readMode, void* connection) {
    if (record == nullptr) {
        return FALSE;
    }
    if (record->iniKey == nullptr) {
        return TRUE;
    }
    const ValueDescriptor d = StgItemDescriptor(record);
    const DWORD type = StgDescriptorType(d);
    // The buffer starts as zeros, so a local value shorter than 4 bytes is still read as a number.
    // Whatever is not zero sets the bit.
    if (StgIsBitType(type)) {
        BYTE value[4] = {};
        if (FetchValue(printer, record, value, sizeof value, readMode, connection) < 0) {
            return FALSE;
        }
        StgWriteRaw(ctx, record, StgReadU32(value) != 0 ? 1 : 0);
        return TRUE;
    }
    const DWORD size = StgDescriptorSize(d);
    BYTE* storage = StgItemStorage(ctx, record);
    if (size == 0 || storage == nullptr) {
        return FALSE;
    }
    BYTE local[kStoredItemReadBufferSize];
    std::unique_ptr<BYTE[]> heap;
    BYTE* buffer = local;
    // The common sizes need no allocation; an item above 1044 bytes gets a heap buffer, which is
    // freed on each way out by its owner.
    if (size > sizeof local) {
        heap.reset(new (std::nothrow) BYTE[size]);
        if (!heap) {
            return FALSE;
        }
        buffer = heap.get();
    }
    // The value goes into a cleared buffer first and into the item only after the fetch succeeded.
    // A direct read could leave the item half overwritten on failure.
    std::memset(buffer, 0, size);
    const int64_t got = FetchValue(printer, record, buffer, size, readMode, connection);
    if (got < 0) {
        return FALSE;
    }
    // A shorter value leaves the rest of the item zero; a text from outside
    // always ends with a terminator.
    std::memcpy(storage, buffer, size);
    Terminate(storage, type, size);
    return TRUE;
}

BOOL CfgWriteItemToPrinterData(HANDLE printer, SettingContext* ctx, ItemRecord* record) {
    if (record == nullptr) {
        return FALSE;
    }
    if (record->iniKey == nullptr) {
        return TRUE;
    }
    const ValueDescriptor d = StgItemDescriptor(record);
    const DWORD type = StgDescriptorType(d);
    const DWORD size = StgDescriptorSize(d);
    DWORD regType = RegistryTypeOf(record);
    BYTE number[4] = {};
    const BYTE* data = number;
    DWORD length = 0;
    if (IsTextType(type) || IsStringValueType(type)) {
        data = StgItemStorage(ctx, record);
        if (data == nullptr) {
            return TRUE; // no storage: nothing to write
        }
        // The full item size is written, including what lies behind the terminator, so the stored
        // length does not depend on the text.
        length = size;
        if (IsStringValueType(type)) {
            regType = REG_SZ;
        }
    } else if (StgIsBitType(type) || StgIsIntegerType(type)) {
        // Length then takes the leading bytes of this buffer, so the low byte has to come first. A
        // bit is stored as 4 bytes, which is the size its read asks a server for.
        StgWriteU32(number, static_cast<DWORD>(StgReadRaw(ctx, record)));
        length = (type == kValueInt8 || type == kValueUInt8)     ? 1
                 : (type == kValueInt16 || type == kValueUInt16) ? 2
                                                                 : 4;
    } else {
        // A type code outside the known groups is reported as failure, and the area write then
        // counts it as a refused write.
        return FALSE;
    }
    return SetPrinterDataW(printer, const_cast<LPWSTR>(record->iniKey), regType,
                           const_cast<BYTE*>(data), length) == ERROR_SUCCESS
               ? TRUE
               : FALSE;
}

BOOL CfgReadItemFromIni(SettingContext* ctx, ItemRecord* record, const WCHAR* iniPath,
                        const char* imageSection, DWORD* imagePosition) {
    if (record == nullptr) {
        return FALSE;
    }
    // The path is tested even when an image section is given: a caller reading from an image still
    // has to pass a path with a drive letter, or nothing is read and 1 comes back.
    if (!IsIniPath(iniPath) || record->iniKey == nullptr) {
        return TRUE;
    }
    const WCHAR* section = SectionOf(ctx, record);
    const ValueDescriptor d = StgItemDescriptor(record);
    const DWORD type = StgDescriptorType(d);
    const DWORD size = StgDescriptorSize(d);
    if (StgIsBitType(type) || StgIsIntegerType(type)) {
        WCHAR text[kCfgNumberChars] = {};
        // An empty default makes a missing key and an empty value look alike: both give length 0
        // and leave the item unchanged.
        if (ReadIniText(record, section, u"", text, kCfgNumberChars, iniPath, imageSection,
                        imagePosition) == 0) {
            return FALSE;
        }
        LONG_PTR raw = 0;
        if (!CfgParseItemNumber(type, size, text, &raw)) {
            return FALSE;
        }
        StgWriteRaw(ctx, record, raw);
        return TRUE;
    }
    if (!IsTextType(type) && !IsStringValueType(type)) {
        return FALSE;
    }
    if (StgIsBlankableTextItem(static_cast<DWORD>(record->id))) {
        // A sentinel default tells a missing key from one with an empty value.
        const DWORD sentinelChars = size + kSentinelExtra;
        std::unique_ptr<WCHAR[]> sentinel(new (std::nothrow) WCHAR[sentinelChars + 1]);
        std::unique_ptr<WCHAR[]> text(new (std::nothrow) WCHAR[sentinelChars + 2]());
        if (!sentinel || !text) {
            return FALSE;
        }
        for (DWORD i = 0; i < sentinelChars; ++i) {
            sentinel[i] = u'*';
        }
        sentinel[sentinelChars] = 0;
        const DWORD n = ReadIniText(record, section, sentinel.get(), text.get(), sentinelChars + 1,
                                    iniPath, imageSection, imagePosition);
        if (n != 0 &&
            std::char_traits<char16_t>::compare(text.get(), sentinel.get(), sentinelChars) == 0) {
            return FALSE; // the key is missing
        }
        // The buffer has room for more than the item, so the text is cut to size characters before
        // it is handed over.
        text[size] = 0;
        StgSetItemText(ctx, record, text.get());
        return TRUE;
    }
    std::unique_ptr<WCHAR[]> text(new (std::nothrow) WCHAR[size + 1]());
    if (!text) {
        return FALSE;
    }
    // For these items an empty value counts as missing and the old text stays, which is what sets
    // them apart from the blankable ones. A size of 0 still passes a capacity of 1 for the
    // terminator.
    if (ReadIniText(record, section, u"", text.get(), size == 0 ? 1 : size, iniPath, imageSection,
                    imagePosition) == 0) {
        return FALSE;
    }
    text[size] = 0;
    StgSetItemText(ctx, record, text.get());
    return TRUE;
}

BOOL CfgWriteItemToIni(HANDLE, SettingContext* ctx, ItemRecord* record, const WCHAR* iniPath,
                       char* writeBuffer, DWORD* bufferLength) {
    if (record == nullptr) {
        return FALSE;
    }
    // Holds for the write buffer too: without a path that has a drive letter no key line is added,
    // and the result is still 1.
    if (!IsIniPath(iniPath) || record->iniKey == nullptr) {
        return TRUE;
    }
    const WCHAR* section = SectionOf(ctx, record);
    const ValueDescriptor d = StgItemDescriptor(record);
    const DWORD type = StgDescriptorType(d);
    const DWORD size = StgDescriptorSize(d);
    WCHAR number[kCfgNumberChars] = {};
    std::unique_ptr<WCHAR[]> textBuffer;
    const WCHAR* text = number;
    if (StgIsBitType(type) || StgIsIntegerType(type)) {
        CfgFormatItemNumber(type, StgReadRaw(ctx, record), number, kCfgNumberChars);
    } else if (IsTextType(type) || IsStringValueType(type)) {
        // One character more than the size and cleared, so the text has an end even if it fills
        // the item completely.
        textBuffer.reset(new (std::nothrow) WCHAR[size + 1]());
        if (!textBuffer) {
            return FALSE;
        }
        StgGetItemText(ctx, record, textBuffer.get());
        textBuffer[size] = 0;
        text = textBuffer.get();
    } else {
        return FALSE;
    }
    // The key line carries no section, so whoever owns the buffer has to have placed the section
    // header. The buffer's running length is passed on to the helper that appends.
    if (writeBuffer != nullptr) {
        return CfgIniBufferAddKey(bufferLength, record->iniKey, text, writeBuffer);
    }
    return CfgWriteIniString(section, record->iniKey, text, iniPath);
}

BOOL CfgWriteItem(HANDLE printer, SettingContext* ctx, ItemRecord* record, const WCHAR* iniPath) {
    if (record == nullptr) {
        return FALSE;
    }
    const WCHAR* path = iniPath != nullptr ? iniPath : CfgGetDriverIniPath(ctx);
    const DWORD area = StgDescriptorArea(StgItemDescriptor(record));
    // Persistence in the ini is tested first, so an item of area 2 that was moved to the driver
    // ini is written there and not to printer data.
    if (record->persistence == kPersistDriverIni && area != kStorageNone) {
        return CfgWriteItemToIni(printer, ctx, record, path, nullptr, nullptr);
    }
    if (area == 2 && record->persistence == kPersistPrinterData) {
        return CfgWriteItemToPrinterData(printer, ctx, record);
    }
    return TRUE; // device-mode and work-area items never go to printer data
}

namespace {

const WCHAR* OwnName(const ItemRecord* record) {
    // Gives null for a null record as well, so the two callers need just one test before they use
    // the record.
    return record != nullptr && record->side != nullptr ? record->side->name : nullptr;
}

} // namespace

BOOL CfgReadItemByOwnName(HANDLE printer, SettingContext* ctx, ItemRecord* record) {
    const WCHAR* name = OwnName(record);
    if (name == nullptr) {
        return FALSE;
    }
    const WCHAR* key = record->iniKey;
    // The key is exchanged only for the length of the call and put back whatever the result, so
    // the record's normal transfers are not affected. The new key is not copied; the record points
    // to the name itself.
    record->iniKey = name;
    const BOOL result =
        CfgReadItemFromPrinterData(printer, ctx, record, kStoredReadNormal, nullptr);
    record->iniKey = key;
    return result;
}

BOOL CfgWriteItemByOwnName(HANDLE printer, SettingContext* ctx, ItemRecord* record) {
    const WCHAR* name = OwnName(record);
    if (name == nullptr) {
        return FALSE;
    }
    const WCHAR* key = record->iniKey;
    record->iniKey = name;
    // The item's storage area and persistence are not looked at here, so the value goes to printer
    // data even if the record is otherwise kept in the ini.
    const BOOL result = CfgWriteItemToPrinterData(printer, ctx, record);
    record->iniKey = key;
    return result;
}
