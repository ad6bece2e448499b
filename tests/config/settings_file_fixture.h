// The configuration machine with a context over the built-in item table on
// the local printer "Office" (driver "ZELP Sample 186", work folder
// C:\_zelp), language 1, for the settings-file tests; files are planted and
// read back as bytes.
#pragma once

#include "config/cfg_settings_file.h"
#include "context/context_open.h"
#include "settings/predicates_input.h"
#include "tests/config/stored_fixture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zelp::test {

class SettingsFileTest : public StoredItemsTest {
  protected:
    void SetUp() override {
        StoredItemsTest::SetUp();
        history = std::make_unique<History>();
        for (DWORD i = 0; i < kHistoryLevels; ++i) {
            ctx->work->historyBlocks[i] = &history->blocks[i];
        }
        Set(kLanguage, 1);
    }
    std::string Language() {
        const WCHAR* code = StgGetLanguageSectionName(ctx);
        return std::string(code, code + std::char_traits<char16_t>::length(code));
    }

    // The bytes of a file of the machine ("" when it does not exist).
    std::string Bytes(const char16_t* winPath) {
        const std::string host = machine.Host(winPath);
        return std::filesystem::exists(host) ? ReadHostFile(host) : std::string();
    }
    // The key names of a section of a file, in file order.
    std::vector<std::string> Keys(const char16_t* winPath, const std::string& section) {
        std::vector<std::string> keys;
        const std::string text = Bytes(winPath);
        bool inside = false;
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find("\r\n", at);
            if (end == std::string::npos) {
                end = text.size();
            }
            const std::string line = text.substr(at, end - at);
            at = end + 2;
            if (!line.empty() && line[0] == '[') {
                inside = line == "[" + section + "]";
            } else if (inside && line.find('=') != std::string::npos) {
                keys.push_back(line.substr(0, line.find('=')));
            }
        }
        return keys;
    }
    static std::string Header(int version = 322, int machineCode = 186, int language = 1) {
        return "ZstVersion=" + std::to_string(version) +
               "\r\nZstMachine=" + std::to_string(machineCode) +
               "\r\nZstLanguage=" + std::to_string(language) + "\r\nZstOSKind=2\r\n";
    }
    std::string Text(SettingItem item) {
        WCHAR buffer[1100] = {};
        StgGetItemText(ctx, Item(item), buffer);
        return std::string(buffer, buffer + std::char_traits<char16_t>::length(buffer));
    }
    void SetText(SettingItem item, const std::string& text) {
        std::u16string wide(text.begin(), text.end());
        StgSetItemText(ctx, Item(item), wide.c_str());
    }

    struct History {
        SettingsBlock blocks[kHistoryLevels]{};
    };
    std::unique_ptr<History> history;
    static constexpr SettingItem kLanguage = SettingItem::zdmLanguageID;
    static constexpr const char16_t* kFile = u"C:\\_zelp\\a.zst";
    static constexpr const char* kDriver = "ZELP Sample 186";
};

} // namespace zelp::test
