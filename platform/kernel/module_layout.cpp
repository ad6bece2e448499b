// The check of a resource module's layout (module_layout.h).
#include "platform/kernel/module_layout.h"

#include <cstring>
#include <string>

namespace zelp::platform {

namespace resource_layout {

// Checks that a block of bytes is a well-formed resource module before its entries are relied on.
// CheckResourceModule goes from the signature through version and entry count to each table entry,
// and stops at the first problem. Numbers are put together byte by byte as little-endian, so
// neither the alignment of the data nor the byte order of the host matters. The input is not
// changed.
WORD ReadU16(const BYTE* p) {
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

DWORD ReadU32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
           (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

// Returns false in every case, so a check can report and leave in one statement; why may be null
// when the reason is not wanted.
bool Fail(std::string* why, std::size_t offset, const std::string& reason) {
    if (why != nullptr) {
        *why = "offset " + std::to_string(offset) + ": " + reason;
    }
    return false;
}

} // namespace resource_layout

using namespace resource_layout;

bool HasResourceModuleSignature(const BYTE* data, std::size_t size) {
    return data != nullptr && size >= sizeof kResourceModuleSignature &&
           std::memcmp(data, kResourceModuleSignature, sizeof kResourceModuleSignature) == 0;
}

bool CheckResourceModule(const BYTE* data, std::size_t size, std::string* why) {
    if (data == nullptr || size < kResourceHeaderSize) {
        return Fail(why, 0, "shorter than the 16-byte header");
    }
    if (!HasResourceModuleSignature(data, size)) {
        return Fail(why, 0, "no resource-module signature");
    }
    if (ReadU32(data + 8) != kResourceModuleVersion) {
        return Fail(why, 8, "unknown version " + std::to_string(ReadU32(data + 8)));
    }
    const DWORD count = ReadU32(data + 12);
    // The limit also keeps the table size computed below small enough not to overflow.
    if (count > 0xFFFF) {
        return Fail(why, 12, "too many entries");
    }
    const std::size_t tableEnd = kResourceHeaderSize + std::size_t{count} * kResourceEntrySize;
    if (tableEnd > size) {
        return Fail(why, 12, "entry table runs past the end of the file");
    }
    std::uint64_t previous = 0;
    for (DWORD i = 0; i < count; ++i) {
        const std::size_t at = kResourceHeaderSize + std::size_t{i} * kResourceEntrySize;
        const BYTE* e = data + at;
        const WORD type = ReadU16(e);
        const WORD name = ReadU16(e + 2);
        const WORD language = ReadU16(e + 4);
        const DWORD offset = ReadU32(e + 8);
        const DWORD length = ReadU32(e + 12);
        if (type == 0 || name == 0) {
            return Fail(why, at, "entry " + std::to_string(i) + " has type or name 0");
        }
        if (ReadU16(e + 6) != 0) {
            return Fail(why, at + 6, "entry " + std::to_string(i) + " has unknown flags");
        }
        // Type, name and language get separate bits, so comparing keys compares type first, then
        // name, then language. Type 1, name 2, language 0x0409 gives 0x100020409.
        const std::uint64_t key =
            (std::uint64_t{type} << 32) | (std::uint64_t{name} << 16) | language;
        // Keys must rise strictly, which rules out duplicates as well. The first entry has nothing
        // before it to compare with.
        if (i > 0 && key <= previous) {
            return Fail(why, at, "entry " + std::to_string(i) + " is out of order or repeated");
        }
        previous = key;
        if (offset % 4 != 0 || offset < tableEnd) {
            return Fail(why, at + 8, "entry " + std::to_string(i) + " has a misplaced offset");
        }
        // Testing offset first keeps the subtraction from wrapping, and no sum can overflow. In a
        // file of 100 bytes, offset 96 allows length 4 but not 5.
        if (offset > size || length > size - offset) {
            return Fail(why, at + 12,
                        "entry " + std::to_string(i) + " runs past the end of the file");
        }
    }
    return true;
}

} // namespace zelp::platform
