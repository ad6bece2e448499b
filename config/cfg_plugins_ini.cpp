// The plug-in ini source: [<category>] with "Count" and "PluginID0" to
// "PluginID<Count - 1>", and one [<id>] section per plug-in.  The file is
// read through the profile functions; whatever it holds, the walk reads only
// the keys the section has, so a huge "Count" costs nothing.
#include "config/cfg_plugins.h"
#include "config/cfg_plugins_text.h"
#include "platform/kernel/profile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Values are read with room for 251 bytes and a terminator: a value that
// fills 251 is longer than 250.
constexpr DWORD kValueBufferBytes = kCfgPluginTextMax + 2;
constexpr const char* kIdKeyPrefix = "PluginID";

// The key names of a section, each once as the file spells them.
std::vector<std::string> SectionKeys(const char* section, const char* iniPath) {
    std::vector<std::string> keys;
    std::vector<char> buffer(4096);
    for (;;) {
        const DWORD n = GetPrivateProfileStringA(section, nullptr, "", buffer.data(),
                                                 static_cast<DWORD>(buffer.size()), iniPath);
        if (n + 2 < buffer.size() || buffer.size() >= (1u << 26)) {
            for (DWORD i = 0; i < n;) {
                const std::string key(buffer.data() + i);
                keys.push_back(key);
                i += static_cast<DWORD>(key.size()) + 1;
            }
            return keys;
        }
        buffer.resize(buffer.size() * 2);
    }
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The number n of a key spelled "PluginID<n>" (any case, n in decimal
// without leading zeros, below limit); -1 for any other key.
long long IdKeyNumber(const std::string& key, long long limit) {
    const size_t prefix = std::strlen(kIdKeyPrefix);
    if (key.size() <= prefix || key.size() > prefix + 10) {
        return -1;
    }
    for (size_t i = 0; i < prefix; ++i) {
        if (Lower(key[i]) != Lower(kIdKeyPrefix[i])) {
            return -1;
        }
    }
    if (key[prefix] == '0' && key.size() > prefix + 1) {
        return -1;
    }
    long long n = 0;
    for (size_t i = prefix; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') {
            return -1;
        }
        n = n * 10 + (key[i] - '0');
    }
    return n < limit ? n : -1;
}

// A value of at most 250 bytes: false when it is longer.
bool ReadValue(const char* section, const char* key, const char* iniPath, std::string& value) {
    char buffer[kValueBufferBytes] = {};
    const DWORD n = GetPrivateProfileStringA(section, key, "", buffer, kValueBufferBytes, iniPath);
    if (n > kCfgPluginTextMax) {
        value.clear();
        return false;
    }
    value.assign(buffer, n);
    return true;
}

} // namespace

BOOL CfgListIniPluginIds(const char* category, const char* iniPath, const PluginIdList* registryIds,
                         PluginIdList** ids) {
    if (!ids) {
        return FALSE;
    }
    *ids = nullptr;
    if (!category || !iniPath) {
        return TRUE;
    }
    const auto count = static_cast<INT>(GetPrivateProfileIntA(category, "Count", 0, iniPath));
    if (count <= 0) {
        return TRUE;
    }
    // The numbers below Count that the section has a key for, in order.
    std::vector<long long> numbers;
    for (const std::string& key : SectionKeys(category, iniPath)) {
        const long long n = IdKeyNumber(key, count);
        if (n >= 0) {
            numbers.push_back(n);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (long long n : numbers) {
        char key[32];
        std::snprintf(key, sizeof key, "%s%lld", kIdKeyPrefix, n);
        std::string id;
        if (!ReadValue(category, key, iniPath, id) || id.empty() ||
            CfgIsPluginIdListed(registryIds, id.c_str())) {
            continue;
        }
        if (!CfgAppendPluginId(ids, id.data(), id.size())) {
            CfgFreePluginIdList(*ids);
            *ids = nullptr;
            return FALSE;
        }
    }
    return TRUE;
}

char* CfgReadIniText(const char* section, const char* key, const char* iniPath, bool* outOfMemory) {
    std::string value;
    if (!ReadValue(section, key, iniPath, value)) {
        return nullptr;
    }
    char* copy = CfgCopyPluginText(value.data(), value.size());
    if (!copy && outOfMemory) {
        *outOfMemory = true;
    }
    return copy;
}

char* CfgReadIniInstallPath(const char* section, const char* driverDirectory, const char* iniPath,
                            bool* outOfMemory) {
    std::string value;
    std::u16string wide;
    if (!driverDirectory || !ReadValue(section, "InstallPath", iniPath, value) ||
        !CfgAnsiToWide(value.c_str(), wide) || !CfgIsPluginRelativePath(wide.c_str())) {
        return nullptr;
    }
    const std::string path = std::string(driverDirectory) + "\\" + value;
    char* copy = CfgCopyPluginText(path.data(), path.size());
    if (!copy && outOfMemory) {
        *outOfMemory = true;
    }
    return copy;
}

BOOL CfgAddIniPlugins(PluginList* list, const char* iniPath, const char* driverDirectory,
                      const PluginIdList* ids) {
    if (!list || !ids) {
        return TRUE;
    }
    for (DWORD i = 0; i < ids->count; ++i) {
        const char* id = ids->ids[i];
        bool outOfMemory = false;
        PluginRecord record{};
        record.id = CfgCopyPluginText(id, std::strlen(id));
        outOfMemory = record.id == nullptr;
        record.name = CfgReadIniText(id, "Name", iniPath, &outOfMemory);
        record.installPath = CfgReadIniInstallPath(id, driverDirectory, iniPath, &outOfMemory);
        record.forceRaw = GetPrivateProfileIntA(id, "ForceRAW", 0, iniPath);
        record.perPrinter = GetPrivateProfileIntA(id, "PerPrinter", 0, iniPath);
        if (outOfMemory || !CfgAppendPluginRecord(list, &record)) {
            CfgClearPluginRecord(&record);
            return FALSE;
        }
    }
    return TRUE;
}
