/*
 * Chooses a font name by language and copies it with a terminator; the caller must guarantee the
 * room.
 */
#include "config/cfg_ui_font.h"

#include "config/cfg_paths.h"

#include <string_view>

void CfgGetDefaultUiFontName(SettingContext* ctx, WCHAR* buffer) {
    if (buffer == nullptr) {
        return;
    }
    const std::u16string_view name =
        CfgIsJapaneseLanguage(ctx) ? u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF" : u"Arial";
    name.copy(buffer, name.size());
    buffer[name.size()] = 0;
}
