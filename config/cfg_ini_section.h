// One section of an ini file read once, for callers that look up many keys
// of it (a list of numbered keys that may claim any length): each lookup
// answers as CfgReadIniString and CfgReadIniInt would, without reading the
// file again.
#pragma once

#include "settings/setting_context.h"

class CfgIniSection {
  public:
    // The section name passes through CfgSanitizeSectionName; a name longer
    // than 260 characters reads as a missing section.
    CfgIniSection(const WCHAR* section, const WCHAR* file);
    ~CfgIniSection();
    CfgIniSection(const CfgIniSection&) = delete;
    CfgIniSection& operator=(const CfgIniSection&) = delete;

    // The value's characters copied (cut to capacity - 1), or the default's
    // without its trailing blanks.
    DWORD ReadString(const WCHAR* key, const WCHAR* defaultValue, WCHAR* buffer,
                     DWORD capacity) const;
    // The value's leading decimal number, or the default when the key is
    // missing or empty.
    UINT ReadInt(const WCHAR* key, INT defaultValue) const;

  private:
    struct Values;
    Values* values_;
};
