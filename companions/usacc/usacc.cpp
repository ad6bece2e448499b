// A stand-in of the job-control component ("USACC64.DLL").  It answers the
// interface version 0x205 and keeps what it is given in the machine's
// registry:
//   HKEY_CURRENT_USER\SOFTWARE\KAVOL\JobControl\Printers\<printer>, one
//     value per value id (the decimal id): REG_SZ texts, REG_DWORD for the
//     language id (258) and "Language" (the language block of slot 5);
//   HKEY_LOCAL_MACHINE\SOFTWARE\KAVOL\JobControl, read only:
//     "Version" (REG_DWORD, the interface version offered, 0x205 when
//     missing), "AuthManaged" (REG_DWORD, non-zero: the component manages
//     the authentication fields, attribute 0x100 of value 9) and "Refuse"
//     (REG_DWORD, bit id-1 set: requests on value id 1 to 11 are refused
//     with ERROR_ACCESS_DENIED).
// Passwords and the network key (values 3, 8, 10 and 11) are kept for the
// session only and never written anywhere.
#include "config/cfg_job_control_interface.h"
#include "platform/kernel/errors.h"
#include "platform/registry/registry.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string>

namespace {

// Hands out two tables of functions, one for sessions that hold a printer's numbered values and
// one for a small byte cipher. JCGetInterface picks the table by version; the caller then opens a
// session or cipher, passes the returned pointer as first argument to the other calls and closes
// it at the end. Text values go through LoadText and Store to the user's registry, or to a map
// inside the session for the ids that Secret names. Machine-wide switches are read again at each
// use, so a change acts on sessions already open. The tables are shared, while each session and
// cipher is a separate heap object.
constexpr const WCHAR* kMachineKey = u"SOFTWARE\\KAVOL\\JobControl";
constexpr const WCHAR* kUserKey = u"SOFTWARE\\KAVOL\\JobControl\\Printers\\";
constexpr DWORD kLanguageValue = 258;

// Created by Open and deleted by Close. The secrets belong to this one session: a second session
// on the same printer doesn't see them, and they are gone after Close.
struct Session {
    std::u16string key; // the printer's user key
    std::map<DWORD, std::u16string> secrets;
};

// Returns the fallback when the key or value is missing, and also when the value isn't a REG_DWORD
// of exactly four bytes.
DWORD MachineSetting(const WCHAR* name, DWORD fallback) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMachineKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return fallback;
    }
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LSTATUS rc =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value ? value : fallback;
}

// Accepts 1 to 11 and 256 to 258. The value functions answer other ids with kJobValueUnknown
// before any lookup.
bool Known(DWORD id) {
    return (id >= 1 && id <= 11) || (id >= 256 && id <= kLanguageValue);
}

// Decides where a text lives. LoadText and the text branch of SetValue both ask here, so they
// agree on the place.
bool Secret(DWORD id) {
    return id == 3 || id == 8 || id == 10 || id == 11;
}

// Maps id to bit id - 1: Refuse=5 (binary 101) refuses ids 1 and 3. The range test comes first
// because a shift by 255 or more would be undefined; ids 256 to 258 are thus not refused.
bool Refused(DWORD id) {
    return id >= 1 && id <= 11 && (MachineSetting(u"Refuse", 0) & (1u << (id - 1))) != 0;
}

// Decimal digits are plain ASCII, so copying them one by one into wide characters is enough: 258
// becomes "258".
std::u16string ValueName(DWORD id) {
    std::string digits = std::to_string(id);
    return std::u16string(digits.begin(), digits.end());
}

// Returns true only for a non-empty text, so a missing value and an empty one look the same to
// callers.
bool LoadText(Session* s, DWORD id, std::u16string& text) {
    text.clear();
    if (Secret(id)) {
        auto found = s->secrets.find(id);
        if (found != s->secrets.end()) {
            text = found->second;
        }
        return !text.empty();
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, s->key.c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    DWORD type = 0;
    DWORD size = 0;
    const std::u16string name = ValueName(id);
    // The first query gets type and size without data. Values that aren't REG_SZ, or are shorter
    // than one character, are left as empty text.
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ && size >= sizeof(WCHAR)) {
        text.assign(size / sizeof(WCHAR), u'\0');
        if (RegQueryValueExW(key, name.c_str(), nullptr, &type,
                             reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS) {
            text.clear();
        }
        // The stored size usually includes the terminator: 8 bytes give 4 characters, "abc" and a
        // zero, which are cut back to 3 here. A text stored without a terminator keeps its full
        // length.
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
    }
    RegCloseKey(key);
    return !text.empty();
}

// Creates the printer's key if it doesn't exist yet, so the first stored value brings it into
// being. A registry error goes back to the caller unchanged.
DWORD Store(Session* s, const WCHAR* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, s->key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                 nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) {
        return static_cast<DWORD>(rc);
    }
    rc = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return static_cast<DWORD>(rc);
}

DWORD Attributes(Session* s, DWORD id) {
    std::u16string text;
    DWORD attributes = 0;
    if (id == kLanguageValue) {
        attributes = 0; // write only
    } else if (LoadText(s, id, text)) {
        attributes |= kJobAttrAvailable;
    }
    // Set independently of the stored text, so value 9 can report this bit alone or together with
    // kJobAttrAvailable.
    if (id == 9 && MachineSetting(u"AuthManaged", 0) != 0) {
        attributes |= kJobAttrAuthManaged;
    }
    return attributes;
}

// Only builds the session and its key path; the registry isn't touched, so a printer that has no
// stored values opens just as well.
DWORD Open(const WCHAR* printerName, void** session) {
    if (printerName == nullptr || session == nullptr || printerName[0] == 0) {
        return ERROR_INVALID_PARAMETER;
    }
    auto* s = new (std::nothrow) Session;
    if (s == nullptr) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    s->key = kUserKey;
    // A backslash in the path would start another subkey level. Replacing it keeps each printer in
    // a single key: "\\SERVER\Printer" becomes ",,SERVER,Printer".
    for (const WCHAR* p = printerName; *p != 0; ++p) {
        s->key += *p == u'\\' ? u',' : *p; // a connection's name has backslashes
    }
    *session = s;
    return 0;
}

DWORD Close(void* session) {
    if (session == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    delete static_cast<Session*>(session);
    return 0;
}

DWORD GetValue(void* session, DWORD id, DWORD kind, void* buffer, DWORD size, DWORD* needed) {
    auto* s = static_cast<Session*>(session);
    if (s == nullptr || needed == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *needed = 0;
    if (!Known(id)) {
        return kJobValueUnknown;
    }
    if (Refused(id)) {
        return ERROR_ACCESS_DENIED;
    }
    if (kind != kJobValueText) {
        return ERROR_INVALID_PARAMETER;
    }
    std::u16string text;
    // The result is ignored on purpose: a value that isn't there is answered as empty text, with
    // success and a size of 2 bytes for the terminator.
    LoadText(s, id, text);
    *needed = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
    // A null buffer with size 0 is the size query. For "abc" needed is (3 + 1) * 2 = 8 bytes. It
    // is also set when the buffer proves too small, so the caller can retry.
    if (buffer == nullptr && size == 0) {
        return 0;
    }
    if (buffer == nullptr || size < *needed) {
        return ERROR_INSUFFICIENT_BUFFER;
    }
    std::memcpy(buffer, text.c_str(), *needed);
    return 0;
}

DWORD SetValue(void* session, DWORD id, DWORD kind, const void* buffer, DWORD size) {
    auto* s = static_cast<Session*>(session);
    if (s == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!Known(id)) {
        return kJobValueUnknown;
    }
    if (Refused(id)) {
        return ERROR_ACCESS_DENIED;
    }
    const std::u16string name = ValueName(id);
    // Numbers are written as REG_DWORD, which LoadText doesn't accept, so they don't come back
    // through GetValue.
    if (kind == kJobValueNumber) {
        if (buffer == nullptr || size != sizeof(DWORD)) {
            return ERROR_INVALID_PARAMETER;
        }
        return Store(s, name.c_str(), REG_DWORD, buffer, size);
    }
    // A null buffer is allowed with size 0 and stores an empty text.
    if (kind != kJobValueText || (buffer == nullptr && size != 0)) {
        return ERROR_INVALID_PARAMETER;
    }
    std::u16string text;
    const auto* chars = static_cast<const WCHAR*>(buffer);
    // The size is in bytes and the terminator is optional: 6 bytes give at most 3 characters, and
    // an odd last byte is dropped. Copying stops at the first zero.
    for (DWORD i = 0; i < size / sizeof(WCHAR) && chars[i] != 0; ++i) {
        text += chars[i];
    }
    if (Secret(id)) {
        s->secrets[id] = text;
        return 0;
    }
    // The size handed to the registry includes the terminator, as REG_SZ expects.
    return Store(s, name.c_str(), REG_SZ, text.c_str(),
                 static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

DWORD DiscardValue(void* session, DWORD id) {
    auto* s = static_cast<Session*>(session);
    if (s == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!Known(id)) {
        return kJobValueUnknown;
    }
    // Clears both places without asking Secret which one applies. Erasing an id that isn't there
    // does nothing, and a missing key or value still counts as success.
    s->secrets.erase(id);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, s->key.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        const std::u16string name = ValueName(id);
        RegDeleteValueW(key, name.c_str());
        RegCloseKey(key);
    }
    return 0;
}

DWORD SetLanguage(void* session, DWORD, const JobControlLanguage* language) {
    auto* s = static_cast<Session*>(session);
    // The caller must fill in the size field; the comparison turns away a block laid out
    // differently from the one this code reads.
    if (s == nullptr || language == nullptr || language->size != sizeof(JobControlLanguage)) {
        return ERROR_INVALID_PARAMETER;
    }
    // Packs the pair in the layout of a Windows language id, with the sublanguage from bit 10 up:
    // primary 9 and sublanguage 1 give 1024 + 9 = 1033.
    const DWORD value = (static_cast<DWORD>(language->sublanguage) << 10) | language->primary;
    return Store(s, u"Language", REG_DWORD, &value, sizeof value);
}

// There is nothing to commit or roll back, because SetValue and DiscardValue take effect at once;
// only the session pointer is checked.
DWORD BeginEnd(void* session, DWORD, DWORD) {
    return session != nullptr ? 0 : ERROR_INVALID_PARAMETER;
}

// Despite its place beside GetValue, this returns the attribute bits from Attributes and not the
// stored value.
DWORD GetValueWord(void* session, DWORD id, DWORD, DWORD, DWORD* word, DWORD size, DWORD* needed) {
    auto* s = static_cast<Session*>(session);
    if (s == nullptr || word == nullptr || size < sizeof(DWORD)) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!Known(id)) {
        return kJobValueUnknown;
    }
    *word = Attributes(s, id);
    if (needed != nullptr) {
        *needed = sizeof(DWORD);
    }
    return 0;
}

DWORD GetAttributes(void* session, DWORD id, DWORD* attributes) {
    auto* s = static_cast<Session*>(session);
    if (s == nullptr || attributes == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!Known(id)) {
        return kJobValueUnknown;
    }
    if (Refused(id)) {
        return ERROR_ACCESS_DENIED;
    }
    *attributes = Attributes(s, id);
    return 0;
}

// The cipher (version 642).  Mode 4 turns each byte b into b ^ 0x5A; mode 2
// (keyed by parameter 256) into b ^ 0x5A ^ k, k cycling over the low bytes
// of the user name and then the network key; mode 1 writes the bytes as
// upper-case hexadecimal text.  "Cipher" (REG_DWORD) 0 in the machine key
// withholds the cipher; "CipherExtra" adds that many bytes to every result
// of mode 1 (a component that answers more than a password can hold).
struct Cipher {
    DWORD mode;
    // Empty until CipherSetParameter fills it. With an empty key the keyed mode gives the same
    // result as mode 4.
    std::string key;
};

DWORD CipherOpen(DWORD mode, void** handle) {
    if (handle == nullptr || (mode != 1 && mode != 2 && mode != 4)) {
        return ERROR_INVALID_PARAMETER;
    }
    auto* c = new (std::nothrow) Cipher{mode, {}};
    if (c == nullptr) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    *handle = c;
    return 0;
}

DWORD CipherClose(void* handle) {
    auto* c = static_cast<Cipher*>(handle);
    if (c == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    // Overwrites the key in its own buffer, so it has to come before the delete.
    std::fill(c->key.begin(), c->key.end(), '\0');
    delete c;
    return 0;
}

DWORD CipherSetParameter(void* handle, DWORD id, const void* data, DWORD size) {
    auto* c = static_cast<Cipher*>(handle);
    // Only a cipher opened in the keyed mode takes a parameter, and it must be the complete
    // identity block.
    if (c == nullptr || id != kJobCipherIdentityParameter || c->mode != kJobCipherKeyed ||
        data == nullptr || size != sizeof(JobControlCipherIdentity)) {
        return ERROR_INVALID_PARAMETER;
    }
    const auto* pair = static_cast<const JobControlCipherIdentity*>(data);
    // A second call replaces the key instead of extending it.
    c->key.clear();
    // The user name comes first, then the network key: "ab" and "12" give the key "ab12". A null
    // text is skipped, and only the low byte of each character counts, so U+0141 contributes 0x41.
    for (const WCHAR* text : {pair->userName, pair->networkKey}) {
        for (const WCHAR* p = text; p != nullptr && *p != 0; ++p) {
            c->key += static_cast<char>(*p & 0xFF);
        }
    }
    return 0;
}

DWORD CipherTransform(void* handle, const void* input, DWORD inputSize, void* output,
                      DWORD outputSize, DWORD* outputLength) {
    auto* c = static_cast<Cipher*>(handle);
    if (c == nullptr || outputLength == nullptr || (input == nullptr && inputSize != 0)) {
        return ERROR_INVALID_PARAMETER;
    }
    const auto* in = static_cast<const unsigned char*>(input);
    std::string result;
    if (c->mode == kJobCipherFinal) {
        static const char kHex[] = "0123456789ABCDEF";
        for (DWORD i = 0; i < inputSize; ++i) {
            result += kHex[in[i] >> 4];
            result += kHex[in[i] & 0xF];
        }
        // The mask limits the filler to 65535 characters. It is part of the result, so it also
        // counts in the reported length.
        result.append(MachineSetting(u"CipherExtra", 0) & 0xFFFF, 'X');
    } else {
        for (DWORD i = 0; i < inputSize; ++i) {
            unsigned char k = 0x5A;
            if (c->mode == kJobCipherKeyed && !c->key.empty()) {
                // The index wraps at the key's length: with a 4-byte key, input byte 5 uses key
                // byte 1. For key byte 0x61, k is 0x5A ^ 0x61 = 0x3B, and input 0x41 becomes 0x7A.
                // Running the result through the same mode and key restores the input.
                k ^= static_cast<unsigned char>(c->key[i % c->key.size()]);
            }
            result += static_cast<char>(in[i] ^ k);
        }
    }
    *outputLength = static_cast<DWORD>(result.size());
    // The length is already set here, so both a size query and a call with too small a buffer
    // learn what is needed.
    if (output == nullptr && outputSize == 0) {
        return 0;
    }
    if (output == nullptr || outputSize < result.size()) {
        return ERROR_INSUFFICIENT_BUFFER;
    }
    // The result was built in a string of its own, so output may be the same buffer as input. No
    // terminating zero is added, not even to the hexadecimal text.
    std::memcpy(output, result.data(), result.size());
    return 0;
}

// Filled by position, so the order must follow the members of JobControlCipherInterface.
JobControlCipherInterface gCipher = {CipherOpen, CipherClose, CipherSetParameter, CipherTransform};

// Also filled by position: callers reach these functions by slot, and a changed order would send
// them to the wrong one.
JobControlInterface gInterface = {Open,        Close,    GetValue,     SetValue,     DiscardValue,
                                  SetLanguage, BeginEnd, GetValueWord, GetAttributes};

} // namespace

ZELP_EXPORT DWORD JCGetInterface(WORD version, JobControlInterface** iface) {
    if (iface == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *iface = nullptr;
    // The cipher table travels through the same pointer type as the session table. A caller that
    // asked for this version must cast it back to JobControlCipherInterface before using it.
    if (version == kJobControlCipherVersion) {
        if (MachineSetting(u"Cipher", 1) == 0) {
            return ERROR_NOT_SUPPORTED;
        }
        *iface = reinterpret_cast<JobControlInterface*>(&gCipher);
        return 0;
    }
    // The version must match exactly; a newer or older request is refused, and the caller's
    // pointer stays null.
    if (version != MachineSetting(u"Version", kJobControlVersion)) {
        return ERROR_NOT_SUPPORTED;
    }
    *iface = &gInterface;
    return 0;
}

#ifndef USACC_WITHOUT_DISPOSE
// Both tables are static, so there is nothing to free. The call only confirms that the pointer is
// one of the two and doesn't close sessions or ciphers that are still open.
ZELP_EXPORT DWORD JCDisposeInterface(JobControlInterface* iface) {
    return iface == &gInterface || iface == reinterpret_cast<JobControlInterface*>(&gCipher)
               ? 0
               : ERROR_INVALID_PARAMETER;
}
#endif
