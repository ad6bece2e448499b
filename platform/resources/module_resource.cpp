// The resource table of resource modules (layout in
// platform/kernel/module_layout.h) and the functions that find, load and
// measure resources and strings.
#include "platform/resources/module_resource.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <cstring>

namespace zelp::platform {
namespace {

using resource_layout::Fail;
using resource_layout::ReadU16;
using resource_layout::ReadU32;

// A module image whose table has been checked.
struct Table {
    const BYTE* image = nullptr;
    std::size_t size = 0;
    DWORD count = 0;

    // Decodes entry i of the fixed-size records after the header. The data offset counts from the
    // start of the image, not from the entry. i is not checked, so callers keep it below count.
    ResourceEntry At(DWORD i) const {
        const BYTE* e = image + kResourceHeaderSize + i * kResourceEntrySize;
        ResourceEntry r;
        r.type = ReadU16(e);
        r.name = ReadU16(e + 2);
        r.language = ReadU16(e + 4);
        r.data = image + ReadU32(e + 8);
        r.size = ReadU32(e + 12);
        return r;
    }
    // Also accepts i equal to count, which gives the end of the table; EntryOf() uses that as its
    // upper bound.
    const BYTE* EntryAddress(DWORD i) const {
        return image + kResourceHeaderSize + i * kResourceEntrySize;
    }
};

// The checked table of a module; false with the last error set.
bool TableOf(HMODULE module, Table& out) {
    const void* data = nullptr;
    std::size_t size = 0;
    bool sound = false;
    if (module == nullptr || !ModuleResourceImage(module, data, size, sound)) {
        std::string host;
        // A loaded library without a resource table, or no module at all.
        SetLastError(module == nullptr || ModuleHostPath(module, host)
                         ? ERROR_RESOURCE_DATA_NOT_FOUND
                         : ERROR_MOD_NOT_FOUND);
        return false;
    }
    const auto* image = static_cast<const BYTE*>(data);
    // An image that failed its check is treated as having no resources. At() follows offsets
    // without testing them, so it depends on this refusal.
    if (!sound) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    out.image = image;
    out.size = size;
    out.count = ReadU32(image + 12);
    return true;
}

// An ordinal from a resource name: MAKEINTRESOURCE, or text "#123".
bool OrdinalOf(LPCWSTR name, WORD& ordinal) {
    if (name == nullptr) {
        return false;
    }
    // Such a pointer is no address but a number of at most 16 bits, so it must be recognised
    // before name[0] is read. 0 is not an ordinal.
    if (IS_INTRESOURCE(name)) {
        ordinal = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
        return ordinal != 0;
    }
    // Other text is refused, so resources are found by number only.
    if (name[0] != u'#' || name[1] == 0) {
        return false;
    }
    DWORD value = 0;
    for (LPCWSTR p = name + 1; *p != 0; ++p) {
        if (*p < u'0' || *p > u'9') {
            return false;
        }
        value = value * 10 + static_cast<DWORD>(*p - u'0');
        // Tested after each digit, so value never exceeds 65535 * 10 + 9 and cannot wrap. "#123"
        // passes through 1, 12 and 123; "#65536" is refused at its last digit.
        if (value > 0xFFFF) {
            return false;
        }
    }
    ordinal = static_cast<WORD>(value);
    return ordinal != 0;
}

constexpr WORD kEnglishUs = 0x0409;
constexpr DWORD kNoEntry = 0xFFFFFFFFu;

// The entry for (type, name) in the language asked for; kAnyLanguage picks
// neutral, then US English, then the first.
constexpr DWORD kAnyLanguage = 0x10000;

// The first entry whose (type, name, language) is not below the key: the
// checked table is in that order.
std::uint64_t KeyOf(WORD type, WORD name, WORD language) {
    // Packs the three parts so that comparing two numbers compares type, then name, then language.
    // Type 6, name 2, language 0x0409 gives 0x600020409.
    return (std::uint64_t{type} << 32) | (std::uint64_t{name} << 16) | language;
}
// Binary search over the range from lo up to but not including hi. For keys 10, 20, 30 and key 20,
// hi drops to 1, then lo rises to 1, and 1 is returned. The result is count when all entries are
// below the key, so callers test it before using At().
DWORD LowerBound(const Table& table, std::uint64_t key) {
    DWORD lo = 0, hi = table.count;
    while (lo < hi) {
        const DWORD mid = lo + (hi - lo) / 2;
        const ResourceEntry e = table.At(mid);
        if (KeyOf(e.type, e.name, e.language) < key) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

// Notes the candidates among the entries of one (type, name) and picks by preference. With
// languages 0x0407 and 0x0409, kAnyLanguage gives 0x0409, a request for 0x0807 gives 0x0407 by its
// primary language, and 0x040C fails. A request for a certain language does not fall back to
// neutral or English.
DWORD FindEntry(const Table& table, WORD type, WORD name, DWORD language) {
    DWORD first = kNoEntry, neutral = kNoEntry, english = kNoEntry, exact = kNoEntry,
          primary = kNoEntry;
    // Looked up only for the error: it tells a missing name from a type that the module does not
    // have at all.
    const DWORD firstOfType = LowerBound(table, KeyOf(type, 0, 0));
    const bool typeSeen = firstOfType < table.count && table.At(firstOfType).type == type;
    // Language 0 makes the smallest key of the pair, so the scan starts at its first entry and can
    // stop at the first one that differs.
    for (DWORD i = LowerBound(table, KeyOf(type, name, 0)); i < table.count; ++i) {
        const ResourceEntry e = table.At(i);
        if (e.type != type || e.name != name) {
            break;
        }
        if (first == kNoEntry) {
            first = i;
        }
        if (e.language == 0 && neutral == kNoEntry) {
            neutral = i;
        }
        if (e.language == kEnglishUs && english == kNoEntry) {
            english = i;
        }
        if (language != kAnyLanguage) {
            if (e.language == language && exact == kNoEntry) {
                exact = i;
            }
            if (PRIMARYLANGID(e.language) == PRIMARYLANGID(language) && primary == kNoEntry) {
                primary = i;
            }
        }
    }
    if (first == kNoEntry) {
        SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return kNoEntry;
    }
    if (language == kAnyLanguage) {
        return neutral != kNoEntry ? neutral : english != kNoEntry ? english : first;
    }
    if (exact != kNoEntry) {
        return exact;
    }
    if (primary != kNoEntry) {
        return primary;
    }
    SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
    return kNoEntry;
}

HRSRC Find(HMODULE module, LPCWSTR type, LPCWSTR name, DWORD language) {
    Table table;
    if (!TableOf(module, table)) {
        return nullptr;
    }
    WORD typeOrdinal = 0;
    WORD nameOrdinal = 0;
    // Type is examined before name, so when both are unusable the error speaks of the type.
    if (!OrdinalOf(type, typeOrdinal)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    if (!OrdinalOf(name, nameOrdinal)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const DWORD i = FindEntry(table, typeOrdinal, nameOrdinal, language);
    if (i == kNoEntry) {
        return nullptr;
    }
    // The handle is the address of the entry in the module's table.
    return reinterpret_cast<HRSRC>(const_cast<BYTE*>(table.EntryAddress(i)));
}

// The entry a handle names, checked against the module's table.
bool EntryOf(HMODULE module, HRSRC resource, ResourceEntry& out) {
    Table table;
    // Replaces whatever error TableOf() set, so a bad module and a bad handle are reported alike.
    if (resource == nullptr || !TableOf(module, table)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const auto* at = reinterpret_cast<const BYTE*>(resource);
    const BYTE* first = table.EntryAddress(0);
    const BYTE* end = table.EntryAddress(table.count);
    // The handle must lie inside this module's table and at the start of an entry. This refuses
    // handles from another module and pointers into the middle of a record.
    if (at < first || at >= end || static_cast<std::size_t>(at - first) % kResourceEntrySize != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    out = table.At(static_cast<DWORD>(static_cast<std::size_t>(at - first) / kResourceEntrySize));
    return true;
}

} // namespace

} // namespace zelp::platform

using namespace zelp::platform;

extern "C" {

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    // Find() takes type before name, the reverse of this function's own order.
    return Find(module, type, name, kAnyLanguage);
}

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
    // Language 0 asks for the usual preference, not strictly for a neutral entry.
    return Find(module, type, name, language == 0 ? kAnyLanguage : language);
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    ResourceEntry e;
    if (!EntryOf(module, resource, e)) {
        return nullptr;
    }
    // The handle is the address of the data within the module's image. Nothing is copied, which is
    // why LockResource() can return it unchanged.
    return const_cast<BYTE*>(e.data);
}

LPVOID LockResource(HGLOBAL resource) {
    return resource;
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    ResourceEntry e;
    // 0 stands for a failure, with the last error set, but also for a resource without data.
    return EntryOf(module, resource, e) ? e.size : 0;
}

BOOL FreeResource(HGLOBAL) {
    return FALSE; // resources live as long as their module
}

// Strings are stored in blocks of 16, each a length followed by that many characters without a
// terminator. The id selects the block and the place in it, and the block is walked from its
// start.
INT LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, INT capacity) {
    if (buffer == nullptr || capacity < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With capacity 0, buffer is really the place for a pointer, so no character is written there.
    if (capacity > 0) {
        buffer[0] = 0;
    }
    // Blocks are numbered from 1: id 35 gives 35 / 16 = 2, so block 3, and place 35 & 15 = 3
    // within it.
    const WORD block = static_cast<WORD>(((id >> 4) & 0x0FFF) + 1);
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(block), RT_STRING);
    // The mask drops the upper bits of the id, so without this test id 0x10023 would return the
    // string of 0x23.
    if (found == nullptr || id > 0xFFFF) {
        return 0;
    }
    ResourceEntry e;
    if (!EntryOf(instance, found, e)) {
        return 0;
    }
    // Walk the block's length-prefixed strings up to the one asked for.
    std::size_t at = 0;
    for (UINT n = 0;; ++n) {
        if (at + 2 > e.size) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return 0;
        }
        const WORD length = ReadU16(e.data + at);
        at += 2;
        // at is no larger than e.size here, so the subtraction cannot wrap. length counts
        // characters of two bytes.
        if (std::size_t{length} * 2 > e.size - at) {
            SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
            return 0;
        }
        if (n == (id & 15)) {
            const auto* text = reinterpret_cast<const WCHAR*>(e.data + at);
            // Gives the caller a pointer into the resource instead of a copy. The text there has
            // no terminator, so the returned length is needed to read it.
            if (capacity == 0) {
                *reinterpret_cast<const WCHAR**>(buffer) = length > 0 ? text : nullptr;
                return length;
            }
            // Leaves room for the null: 12 characters into a buffer of 10 are cut to 9, and a
            // capacity of 1 yields an empty string.
            const INT copied = length < capacity - 1 ? length : capacity - 1;
            std::memcpy(buffer, text, static_cast<std::size_t>(copied) * sizeof(WCHAR));
            buffer[copied] = 0;
            // An empty place in a block looks the same as an empty string, so it is reported as
            // not found.
            if (length == 0) {
                SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            }
            return copied;
        }
        at += std::size_t{length} * 2;
    }
}
}
