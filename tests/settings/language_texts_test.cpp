// The strings and message boxes the units beneath the interface reach: what
// each call hands the installed functions, and what it answers while none
// are installed.
#include "platform/user/window.h"
#include "settings/language_texts.h"
#include "uicommon/ui_strings.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace language_texts_test {

namespace {

// One call as the installed function saw it.
struct Seen {
    std::string function;
    HWND owner;
    DWORD id;
    WORD icon;
    WORD buttons;
    const void* texts;
    WORD count;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen>& seen() {
    static std::vector<Seen> calls;
    return calls;
}

constexpr INT kAnswer = 7;
HWND const kDialog = reinterpret_cast<HWND>(0x20);

StgLanguageTexts Recording() {
    StgLanguageTexts texts{};
    texts.loadString = [](SettingContext*, std::optional<TextId> id, WCHAR* buffer, INT capacity,
                          BOOL decorate) {
        seen().push_back({decorate ? "load decorated" : "load", nullptr, id ? TextNumber(*id) : 0,
                          0, 0, buffer, static_cast<WORD>(capacity)});
    };
    texts.showWarningButtons = [](SettingContext*, HWND owner, std::optional<TextId> id,
                                  WORD buttons) {
        seen().push_back({"warning", owner, id ? TextNumber(*id) : 0, 0, buttons, nullptr, 0});
        return kAnswer;
    };
    texts.showMessage = [](SettingContext*, HWND owner, std::optional<TextId> id, WORD icon,
                           WORD buttons) {
        seen().push_back({"message", owner, id ? TextNumber(*id) : 0, icon, buttons, nullptr, 0});
        return kAnswer;
    };
    texts.showWarningWithText = [](SettingContext*, HWND owner, std::optional<TextId> id,
                                   const WCHAR* text) {
        seen().push_back({"warning with text", owner, id ? TextNumber(*id) : 0, 0, 0, text, 1});
        return kAnswer;
    };
    texts.showWarningWithTexts = [](SettingContext*, HWND owner, std::optional<TextId> id,
                                    const WCHAR* const* list, WORD count) {
        seen().push_back(
            {"warning with texts", owner, id ? TextNumber(*id) : 0, 0, 0, list, count});
        return kAnswer;
    };
    texts.showWaitDialog = [](SettingContext*, TextId id) {
        seen().push_back({"wait", nullptr, TextNumber(id), 0, 0, nullptr, 0});
        return kDialog;
    };
    texts.closeWaitDialog = [](HWND dialog) {
        seen().push_back({"close wait", dialog, 0, 0, 0, nullptr, 0});
        return TRUE;
    };
    return texts;
}

class LanguageTextsTest : public ::testing::Test {
  protected:
    // The interface's own functions back for the tests that follow.
    void TearDown() override {
        UiInstallLanguageTexts();
        seen().clear();
    }
};

TEST_F(LanguageTextsTest, EachCallHandsTheInstalledFunctionItsArguments) {
    StgInstallLanguageTexts(Recording());
    HWND const owner = reinterpret_cast<HWND>(0x10);
    WCHAR buffer[16] = {};
    const WCHAR* const list[] = {u"held", u"wanted"};
    const WCHAR* const text = u"C:\\a.zst";
    struct Case {
        const char* name;
        std::function<INT()> call;
        Seen expected;
        INT answer;
    } cases[] = {
        {"load",
         [&] { return (StgLoadString(nullptr, TextId::MetricUnit, buffer, 16, FALSE), 0); },
         {"load", nullptr, 153, 0, 0, buffer, 16},
         0},
        {"load decorated",
         [&] { return (StgLoadString(nullptr, TextIdFromNumber(752), buffer, 9, TRUE), 0); },
         {"load decorated", nullptr, 752, 0, 0, buffer, 9},
         0},
        {"warning",
         [&] { return StgShowWarning(nullptr, owner, TextId::PresetLimit); },
         {"warning", owner, 10035, 0, MB_OK, nullptr, 0},
         kAnswer},
        {"ok or cancel",
         [&] { return StgAskWarningOkCancel(nullptr, nullptr, TextId::ConfirmLocks); },
         {"warning", nullptr, 12034, 0, MB_OKCANCEL, nullptr, 0},
         kAnswer},
        {"message",
         [&] {
             return StgShowMessage(nullptr, owner, TextId::DeviceQueryNotice, MB_ICONINFORMATION,
                                   MB_OK);
         },
         {"message", owner, 7004, MB_ICONINFORMATION, MB_OK, nullptr, 0},
         kAnswer},
        {"one text",
         [&] { return StgShowWarningWithText(nullptr, nullptr, TextId::FileUnusable, text); },
         {"warning with text", nullptr, 10043, 0, 0, text, 1},
         kAnswer},
        {"texts",
         [&] { return StgShowWarningWithTexts(nullptr, owner, TextId::SizeNameShared, list, 2); },
         {"warning with texts", owner, 10093, 0, 0, list, 2},
         kAnswer},
        {"load of a number no string has",
         [&] { return (StgLoadString(nullptr, TextIdFromNumber(10270), buffer, 16, TRUE), 0); },
         {"load decorated", nullptr, 0, 0, 0, buffer, 16},
         0},
        {"wait",
         [&] { return StgShowWaitDialog(nullptr, TextId::DeviceQueryProgress) == kDialog ? 1 : 0; },
         {"wait", nullptr, 7001, 0, 0, nullptr, 0},
         1},
        {"close wait",
         [&] { return StgCloseWaitDialog(kDialog); },
         {"close wait", kDialog, 0, 0, 0, nullptr, 0},
         TRUE},
    };
    for (const Case& c : cases) {
        seen().clear();
        EXPECT_EQ(c.call(), c.answer) << c.name;
        ASSERT_EQ(seen().size(), 1u) << c.name;
        EXPECT_EQ(seen()[0], c.expected) << c.name;
    }
}

TEST_F(LanguageTextsTest, WithNothingInstalledAStringIsEmptyAndNothingShows) {
    StgInstallLanguageTexts({});
    WCHAR buffer[4] = u"abc";
    StgLoadString(nullptr, TextId::MetricUnit, buffer, 4, TRUE);
    EXPECT_EQ(buffer[0], 0);
    WCHAR untouched[2] = u"k";
    StgLoadString(nullptr, TextId::MetricUnit, untouched, 0, TRUE);
    EXPECT_EQ(untouched[0], u'k');
    StgLoadString(nullptr, TextId::MetricUnit, nullptr, 4, TRUE); // no buffer: nothing written
    const WCHAR* const list[] = {u"a"};
    EXPECT_EQ(StgShowWarning(nullptr, nullptr, TextId::PresetLimit), 0);
    EXPECT_EQ(StgAskWarningOkCancel(nullptr, nullptr, TextId::PresetLimit),
              0); // not IDOK: taken as cancelled
    EXPECT_EQ(StgShowMessage(nullptr, nullptr, TextId::PresetLimit, MB_ICONINFORMATION, MB_OK), 0);
    EXPECT_EQ(StgShowWarningWithText(nullptr, nullptr, TextId::PresetLimit, u"a"), 0);
    EXPECT_EQ(StgShowWarningWithTexts(nullptr, nullptr, TextId::PresetLimit, list, 1), 0);
    EXPECT_EQ(StgShowWaitDialog(nullptr, TextId::DeviceQueryProgress), nullptr);
    EXPECT_FALSE(StgCloseWaitDialog(kDialog));
}

} // namespace

} // namespace language_texts_test
