#include "config/cfg_ini_section.h"

#include "config/cfg_files.h"
#include "platform/kernel/profile_document.h"
#include "platform/kernel/text.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr DWORD kSectionChars = MAX_PATH;

} // namespace

struct CfgIniSection::Values {
    bool valid = false;
    std::u16string section;
    std::shared_ptr<const zelp::platform::IniDocument> doc;
};

CfgIniSection::CfgIniSection(const WCHAR* section, const WCHAR* file) : values_(new Values) {
    if (section != nullptr && static_cast<DWORD>(lstrlenW(section)) <= kSectionChars) {
        WCHAR copy[kSectionChars + 1];
        lstrcpyW(copy, section);
        CfgSanitizeSectionName(copy);
        values_->valid = true;
        values_->section = copy;
        values_->doc = zelp::platform::ProfileReadDocument(file);
    }
}

CfgIniSection::~CfgIniSection() {
    delete values_;
}

DWORD CfgIniSection::ReadString(const WCHAR* key, const WCHAR* defaultValue, WCHAR* buffer,
                                DWORD capacity) const {
    if (!buffer || capacity == 0) {
        return 0;
    }
    std::u16string value;
    if (!values_->valid || key == nullptr ||
        !values_->doc->GetValue(values_->section, key, value)) {
        // The default without its trailing blanks, as the profile read gives it.
        value = defaultValue ? defaultValue : u"";
        while (!value.empty() && (value.back() == u' ' || value.back() == u'\t')) {
            value.pop_back();
        }
    }
    const size_t zero = value.find(u'\0');
    if (zero != std::u16string::npos) {
        value.resize(zero);
    }
    const size_t n = value.size() < capacity ? value.size() : capacity - 1;
    std::memcpy(buffer, value.data(), n * sizeof(WCHAR));
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

UINT CfgIniSection::ReadInt(const WCHAR* key, INT defaultValue) const {
    std::u16string value;
    if (!values_->valid || key == nullptr ||
        !values_->doc->GetValue(values_->section, key, value) || value.empty()) {
        return static_cast<UINT>(defaultValue);
    }
    // The leading decimal number, as GetPrivateProfileIntW reads it.
    size_t i = 0;
    bool negative = false;
    if (value[0] == u'-' || value[0] == u'+') {
        negative = value[0] == u'-';
        ++i;
    }
    std::uint32_t number = 0;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
        number = number * 10u + static_cast<std::uint32_t>(value[i] - u'0');
    }
    return negative ? 0u - number : number;
}
