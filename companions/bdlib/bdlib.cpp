// A stand-in of the bidirectional communication library ("bdlib464.dll").
// It answers for a simulated device per printer, described in the machine's
// ini "C:\Windows\KVBIDDEV.ini", one section per printer name:
//   Model=ZELP 186                    the device's model name
//   Trays=3,4  Paper=23,58  Media=1,0  Attributes=0,4
//                                     codes 1, 20, 21 and 23, one entry per tray
//   Options=1,132                     code 2
//   Memory=262144                     code 11, in KiB (256 MB)
//   SystemVersion=...                 code 8, a text blob
//   MemoryType=1  EmulationVersion=...  Other=...
//                                     extended sub-codes 258, 2 and 259
// A missing key is a question with nothing to report.  "Fail" names a call
// that fails ("open", "openok" (opens with the ok flag 0), "model",
// "begin", "channel", "query<code>", "ext<sub-code>") and "FailError" the
// last error it leaves (31 when missing).  A printer without a section has
// no device: open fails with ERROR_FILE_NOT_FOUND.
#include "install/inst_bidi_api.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const WCHAR* kDeviceIni = u"C:\\Windows\\KVBIDDEV.ini";
// The last error a chosen failure leaves when the section has no FailError.
constexpr DWORD kGeneralFailure = 31;

// What a connection handle points to. It keeps just the section name, so every question reads the
// ini again.
struct Device {
    std::u16string section;
};

std::u16string Read(const std::u16string& section, const WCHAR* key) {
    std::vector<WCHAR> buffer(4096, 0);
    // The default "\x01" marks a missing key, which an empty default could not tell from a key
    // that is there without a value. Values are cut at 4095 characters.
    GetPrivateProfileStringW(section.c_str(), key, u"\x01", buffer.data(),
                             static_cast<DWORD>(buffer.size()), kDeviceIni);
    return buffer.data();
}

bool Missing(const std::u16string& value) {
    return value.size() == 1 && value[0] == u'\x01';
}

bool Has(const std::u16string& section) {
    std::vector<WCHAR> buffer(64, 0);
    // Only whether something was read matters, so a small buffer will do. A section without
    // entries counts as no device, like one that is absent.
    return GetPrivateProfileSectionW(section.c_str(), buffer.data(), 64, kDeviceIni) > 0;
}

// True when the named call is to fail; sets the chosen last error.
bool Fails(const std::u16string& section, const char* call) {
    const std::u16string fail = Read(section, u"Fail");
    const std::string name(call);
    // The whole value is compared, with case: "Fail=query20" fails that one call, while a list of
    // names would match none. The last error is touched only on a match.
    if (Missing(fail) || fail != std::u16string(name.begin(), name.end())) {
        return false;
    }
    const DWORD error =
        GetPrivateProfileIntW(section.c_str(), u"FailError", kGeneralFailure, kDeviceIni);
    SetLastError(error);
    return true;
}

std::vector<DWORD> Numbers(const std::u16string& text) {
    std::vector<DWORD> out;
    std::string digits;
    // Runs one step past the end, where a made-up comma closes the last number.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const WCHAR c = i < text.size() ? text[i] : u',';
        if (c == u',' || c == u' ') {
            // Empty entries are dropped, not read as 0, so "3, 4" and "3,,4" both give two
            // numbers.
            if (!digits.empty()) {
                // Base 0 accepts prefixes: "0x10" is 16, and "010" is octal 8.
                out.push_back(static_cast<DWORD>(std::strtoul(digits.c_str(), nullptr, 0)));
                digits.clear();
            }
        } else if (c < 0x80) {
            digits += static_cast<char>(c);
        }
    }
    return out;
}

// The answer bytes of a question, or false when the device has none.
bool Answer(const std::u16string& section, const WCHAR* key, bool blob, std::vector<BYTE>* bytes) {
    const std::u16string value = Read(section, key);
    if (Missing(value)) {
        return false;
    }
    bytes->clear();
    // A text gives one byte per character, the low half of each, and a closing zero: "AB" becomes
    // three bytes. An empty text is still an answer, of one zero byte.
    if (blob) {
        for (WCHAR c : value) {
            bytes->push_back(static_cast<BYTE>(c));
        }
        bytes->push_back(0);
        return true;
    }
    for (DWORD n : Numbers(value)) {
        // Each number goes out as its four bytes in memory order, so "3,4" gives eight bytes.
        const BYTE* p = reinterpret_cast<const BYTE*>(&n);
        bytes->insert(bytes->end(), p, p + 4);
    }
    // A key without numbers counts as nothing to report, the same as a missing key.
    return !bytes->empty();
}

const WCHAR* QuestionKey(DWORD code, bool* blob) {
    *blob = false;
    switch (code) {
    case kBidiTrays:
        return u"Trays";
    case kBidiOptions:
        return u"Options";
    case kBidiTrayPaper:
        return u"Paper";
    case kBidiTrayMedia:
        return u"Media";
    case kBidiTrayAttributes:
        return u"Attributes";
    case kBidiMemory:
        return u"Memory";
    case kBidiSystemVersion:
        *blob = true;
        return u"SystemVersion";
    default:
        // A code not listed here has no key, and Query answers it as a question with nothing to
        // report.
        return nullptr;
    }
}

std::string CallName(const char* prefix, DWORD code) {
    // Builds the name that Fail is compared with: prefix "query" and code 20 give "query20".
    return prefix + std::to_string(code);
}

BOOL Open(const WCHAR* printer, HANDLE* connection, BOOL* ok) {
    // All three pointers are required. Both outputs are cleared before the first check that can
    // fail on the ini, so a failed open leaves a null connection.
    if (printer == nullptr || connection == nullptr || ok == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *connection = nullptr;
    *ok = FALSE;
    const std::u16string section = printer;
    if (!Has(section)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (Fails(section, "open")) {
        return FALSE;
    }
    *connection = new Device{section};
    *ok = Fails(section, "openok") ? FALSE : TRUE;
    // "openok" also ends here: the call succeeds and hands out a device although the flag is
    // FALSE, so the caller still has to close it. FailError is then set as the last error as well.
    return TRUE;
}

void Close(HANDLE connection) {
    // Begin hands out this same pointer as the query, so a query must not be used after its
    // connection is closed. Closing null does nothing.
    delete static_cast<Device*>(connection);
}

BOOL Begin(HANDLE connection, HANDLE* query, DWORD, DWORD* auxiliary) {
    auto* device = static_cast<Device*>(connection);
    // No separate query object is made: the query is the connection itself and needs no release of
    // its own. It is filled in even when "begin" is then made to fail.
    if (device == nullptr || query == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *query = connection;
    if (auxiliary != nullptr) {
        *auxiliary = 0;
    }
    return Fails(device->section, "begin") ? FALSE : TRUE;
}

BOOL OpenChannel(HANDLE connection, HANDLE* query, DWORD, DWORD) {
    auto* device = static_cast<Device*>(connection);
    if (device == nullptr || query == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The query pointer is checked but what it points to is left as it was.
    return Fails(device->section, "channel") ? FALSE : TRUE;
}

BOOL GetModel(HANDLE connection, DWORD, WCHAR* buffer, DWORD size) {
    auto* device = static_cast<Device*>(connection);
    if (device == nullptr || buffer == nullptr || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Fails(device->section, "model")) {
        return FALSE;
    }
    const std::u16string model = Read(device->section, u"Model");
    std::size_t n = 0;
    // The size counts characters with the closing zero, so "ZELP 186" in a buffer of 5 becomes
    // "ZELP". With no Model key the loop is not entered, and the call succeeds with an empty
    // string.
    for (; !Missing(model) && n < model.size() && n + 1 < size; ++n) {
        buffer[n] = model[n];
    }
    buffer[n] = 0;
    return TRUE;
}

INT Query(HANDLE query, DWORD code, void* buffer, DWORD size, DWORD* needed) {
    auto* device = static_cast<Device*>(query);
    if (device == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // Tested before the code is looked up, so a code without a key can be made to fail too.
    if (Fails(device->section, CallName("query", code).c_str())) {
        return -1;
    }
    bool blob = false;
    const WCHAR* key = QuestionKey(code, &blob);
    std::vector<BYTE> bytes;
    // Nothing to report is no failure: the result is 0, needed is 0 and the last error is not set
    // here.
    if (key == nullptr || !Answer(device->section, key, blob, &bytes)) {
        if (needed != nullptr) {
            *needed = 0;
        }
        return 0;
    }
    if (needed != nullptr) {
        *needed = static_cast<DWORD>(bytes.size());
    }
    if (buffer == nullptr || size < bytes.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        // A size probe with a null buffer returns 0, as does a question without an answer; a
        // needed size above 0 tells the two apart. A buffer that is too small returns -1.
        return buffer == nullptr ? 0 : -1;
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    // The result counts DWORDs, not bytes: "Trays=3,4" fills 8 bytes and returns 2. A text is
    // rounded up, so 10 bytes return 3.
    return static_cast<INT>(blob ? (bytes.size() + 3) / 4 : bytes.size() / 4);
}

BOOL QueryExtended(HANDLE query, DWORD, DWORD subCode, void* buffer, DWORD size, DWORD* needed) {
    auto* device = static_cast<Device*>(query);
    if (device == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Fails(device->section, CallName("ext", subCode).c_str())) {
        return FALSE;
    }
    std::vector<BYTE> bytes;
    bool known = false;
    switch (subCode) {
    case kBidiExtMemoryType:
        known = Answer(device->section, u"MemoryType", false, &bytes);
        break;
    case kBidiExtEmulationVersion:
        known = Answer(device->section, u"EmulationVersion", true, &bytes);
        break;
    case kBidiExtOther:
        known = Answer(device->section, u"Other", true, &bytes);
        break;
    default:
        break;
    }
    // An unknown sub-code and a missing key both end as success with needed 0, and the buffer
    // stays untouched.
    if (!known) {
        if (needed != nullptr) {
            *needed = 0;
        }
        return TRUE;
    }
    if (subCode == kBidiExtMemoryType) {
        // The memory type is a single DWORD; of "1,2" only the 1 is kept.
        bytes.resize(4);
    }
    if (needed != nullptr) {
        *needed = static_cast<DWORD>(bytes.size());
    }
    // Unlike Query, this returns FALSE for a size probe too, so the caller has to take the size
    // from needed, which is set by then.
    if (buffer == nullptr || size < bytes.size()) {
        // The library's answer to a size probe.
        SetLastError(buffer == nullptr ? ERROR_ACCESS_DENIED : ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    return TRUE;
}

} // namespace

ZELP_EXPORT BOOL KavolInitializeBidiApiV2W(BidiApiTable* table) {
    if (table == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Copies exactly eight bytes: four letters, a 2 and three zeros. The literal's own closing
    // zero is not among them.
    std::memcpy(table->header, "BDLB\x02\x00\x00\x00", 8);
    table->open = Open;
    table->close = Close;
    table->begin = Begin;
    table->openChannel = OpenChannel;
    table->getModel = GetModel;
    // Set to null explicitly, as the caller's table may hold anything on entry.
    table->unused = nullptr;
    table->query = Query;
    table->queryExtended = QueryExtended;
    return TRUE;
}
