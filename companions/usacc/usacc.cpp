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
#include "platform/errors.h"
#include "platform/registry.h"

#include <cstring>
#include <map>
#include <new>
#include <string>

namespace {

constexpr const WCHAR* kMachineKey = u"SOFTWARE\\KAVOL\\JobControl";
constexpr const WCHAR* kUserKey = u"SOFTWARE\\KAVOL\\JobControl\\Printers\\";
constexpr DWORD kLanguageValue = 258;

struct Session {
    std::u16string key; // the printer's user key
    std::map<DWORD, std::u16string> secrets;
};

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

bool Known(DWORD id) {
    return (id >= 1 && id <= 11) || (id >= 256 && id <= kLanguageValue);
}

bool Secret(DWORD id) {
    return id == 3 || id == 8 || id == 10 || id == 11;
}

bool Refused(DWORD id) {
    return id >= 1 && id <= 11 && (MachineSetting(u"Refuse", 0) & (1u << (id - 1))) != 0;
}

std::u16string ValueName(DWORD id) {
    std::string digits = std::to_string(id);
    return std::u16string(digits.begin(), digits.end());
}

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
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ && size >= sizeof(WCHAR)) {
        text.assign(size / sizeof(WCHAR), u'\0');
        if (RegQueryValueExW(key, name.c_str(), nullptr, &type,
                             reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS) {
            text.clear();
        }
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
    }
    RegCloseKey(key);
    return !text.empty();
}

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
    if (id == 9 && MachineSetting(u"AuthManaged", 0) != 0) {
        attributes |= kJobAttrAuthManaged;
    }
    return attributes;
}

DWORD Open(const WCHAR* printerName, void** session) {
    if (printerName == nullptr || session == nullptr || printerName[0] == 0) {
        return ERROR_INVALID_PARAMETER;
    }
    auto* s = new (std::nothrow) Session;
    if (s == nullptr) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    s->key = kUserKey;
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
    LoadText(s, id, text);
    *needed = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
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
    if (kind == kJobValueNumber) {
        if (buffer == nullptr || size != sizeof(DWORD)) {
            return ERROR_INVALID_PARAMETER;
        }
        return Store(s, name.c_str(), REG_DWORD, buffer, size);
    }
    if (kind != kJobValueText || (buffer == nullptr && size != 0)) {
        return ERROR_INVALID_PARAMETER;
    }
    std::u16string text;
    const auto* chars = static_cast<const WCHAR*>(buffer);
    for (DWORD i = 0; i < size / sizeof(WCHAR) && chars[i] != 0; ++i) {
        text += chars[i];
    }
    if (Secret(id)) {
        s->secrets[id] = text;
        return 0;
    }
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
    if (s == nullptr || language == nullptr || language->size != sizeof(JobControlLanguage)) {
        return ERROR_INVALID_PARAMETER;
    }
    const DWORD value = (static_cast<DWORD>(language->sublanguage) << 10) | language->primary;
    return Store(s, u"Language", REG_DWORD, &value, sizeof value);
}

DWORD BeginEnd(void* session, DWORD, DWORD) {
    return session != nullptr ? 0 : ERROR_INVALID_PARAMETER;
}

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

JobControlInterface gInterface = {Open,        Close,    GetValue,     SetValue,     DiscardValue,
                                  SetLanguage, BeginEnd, GetValueWord, GetAttributes};

} // namespace

ZELP_EXPORT DWORD JCGetInterface(WORD version, JobControlInterface** iface) {
    if (iface == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *iface = nullptr;
    if (version != MachineSetting(u"Version", kJobControlVersion)) {
        return ERROR_NOT_SUPPORTED;
    }
    *iface = &gInterface;
    return 0;
}

#ifndef USACC_WITHOUT_DISPOSE
ZELP_EXPORT DWORD JCDisposeInterface(JobControlInterface* iface) {
    return iface == &gInterface ? 0 : ERROR_INVALID_PARAMETER;
}
#endif
