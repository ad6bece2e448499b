// The lists machine of the configuration tests ("Office", work folder
// C:\_zelp, English sections) with a fixed local clock and helpers that
// plant preset and quality lists, their files and the custom-size sections
// a scenario copies.
#pragma once

#include "platform/gdi/gdi_host.h"
#include "platform/kernel/text.h"
#include "platform/user/window_script.h"
#include "tests/config/lists_fixture.h"

#include <filesystem>
#include <string>

namespace zelp::test {

class InstallTest : public ListsTest {
  protected:
    void SetUp() override {
        ListsTest::SetUp();
        ENG_TIME_FIELDS t{2024, 3, 5, 10, 20, 30, 0, 2};
        platform::GdiSetLocalTime(&t);
    }
    void TearDown() override {
        platform::GdiSetLocalTime(nullptr);
        platform::StopWindowScript();
        ListsTest::TearDown();
    }

    static std::string N(const char16_t* text) {
        std::string out;
        for (; text != nullptr && *text; ++text) {
            out += static_cast<char>(*text);
        }
        return out;
    }
    static std::u16string W(const std::string& text) { return {text.begin(), text.end()}; }
    bool Exists(const std::u16string& path) { return std::filesystem::exists(machine.Host(path)); }
    // n presets "C:\_zelp\P<i>.zst" and q qualities "C:\_zelp\Q<i>.zst", each
    // with its own settings section, and the ten custom-size sections.
    void PlantLists(int n, int q) {
        std::string ini = "[Office]\r\nCount=" + std::to_string(n) +
                          "\r\nQualityCount=" + std::to_string(q) + "\r\n";
        for (int i = 0; i < n; ++i) {
            const std::string k = "PresetList" + std::to_string(i);
            ini += k + "=C:\\_zelp\\P" + std::to_string(i) + ".zst\r\n" + k + "Name=Preset " +
                   std::to_string(i) + "\r\n" + k + "Comment=Note " + std::to_string(i) + "\r\n";
            Plant(W("C:\\_zelp\\P" + std::to_string(i) + ".zst").c_str(),
                  "[condition]\r\nConditionOption0_0=X\r\n[Office]\r\nZstVersion=322\r\n"
                  "dmCopies=" +
                      std::to_string(i + 1) + "\r\n");
        }
        for (int i = 0; i < q; ++i) {
            const std::string k = "QualityList" + std::to_string(i);
            ini += k + "=C:\\_zelp\\Q" + std::to_string(i) + ".zst\r\n" + k + "Name=Quality " +
                   std::to_string(i) + "\r\n";
            Plant(W("C:\\_zelp\\Q" + std::to_string(i) + ".zst").c_str(),
                  "[Office]\r\nZstVersion=322\r\nzdmGamma=" + std::to_string(i) + "\r\n");
        }
        for (int s = 0; s < 10; ++s) {
            ini += "[FreeSize" + std::to_string(s) + "us]\r\nwdmFreeSizeName=Size" +
                   std::to_string(s) + "\r\n";
        }
        ini += "[us]\r\nStampCount=1\r\n[Stamp0us]\r\nzdmWmKind=1\r\n";
        Plant(kDriverIni, ini);
    }

    static constexpr const char16_t* kDriverDir =
        u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
};

} // namespace zelp::test
