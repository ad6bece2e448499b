// Menus: the template reader (its bounds above all), menus loaded from a
// resource module, greyed items, and pop-up menus tracked with the
// process's menu chooser.
#include "platform/kernel/errors.h"
#include "platform/resources/module_resource.h"
#include "platform/user/menu.h"
#include "tests/support/resource_module.h"
#include "tests/support/test_machine.h"
#include "window_fixture.h"

#include <string>

namespace zelp::window_test {
namespace menu_test {
namespace {

// Low byte first, so 101 (0x65) becomes the bytes 65 00 on a host of either byte order. The braces
// build the string from two characters, which keeps a zero byte that a C string would stop at.
std::string U16(WORD v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// The terminating zero unit is part of the result: "One" takes 8 bytes, and an empty text is just
// two zero bytes.
std::string Text(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out += U16(c);
    return out + U16(0);
}

// An item that picks a command: flags, identifier, text. The caller adds MF_END to the flags of
// the last item of a menu.
std::string Command(WORD flags, WORD id, const std::u16string& text) {
    return U16(flags) + U16(id) + Text(text);
}

// A pop-up item has no identifier. Its body is whatever items the caller appends next, up to and
// including the one with MF_END at that level.
std::string Popup(WORD flags, const std::u16string& text) {
    return U16(flags | MF_POPUP) + Text(text);
}

// A menu bar of two pop-up menus, the first with a greyed item, a separator
// and a nested pop-up menu.
std::string Sample() {
    // MF_END closes the level its item stands on. Recent carries it, so File ends once Recent's
    // own body, the single item One, has been read; Edit is then the second item of the bar. Edit
    // carries it too and ends the bar after Copy.
    return U16(0) + U16(0) +                  // header
           Popup(0, u"File") +                //
           Command(0, 101, u"Open") +         //
           Command(MF_GRAYED, 102, u"Save") + //
           Command(0, 0, u"") +               // separator
           Popup(MF_END, u"Recent") +         //
           Command(MF_END, 103, u"One") +     //
           Popup(MF_END, u"Edit") + Command(MF_END, 201, u"Copy");
}

// The pointer borrows the string's buffer, so the string has to outlive its use.
const BYTE* Bytes(const std::string& s) {
    return reinterpret_cast<const BYTE*>(s.data());
}

TEST(MenuTemplate, ReadsItemsAndNestedPopups) {
    const std::string t = Sample();
    MenuSpec spec;
    std::string why;
    ASSERT_TRUE(ReadMenuTemplate(Bytes(t), t.size(), spec, &why)) << why;
    ASSERT_EQ(spec.items.size(), 2u);
    const MenuItemSpec& file = spec.items[0];
    EXPECT_EQ(file.flags, MF_POPUP);
    EXPECT_EQ(file.text, u"File");
    // Open, Save, the separator and Recent. One belongs to Recent and is not counted here.
    ASSERT_EQ(file.items.size(), 4u);
    EXPECT_EQ(file.items[1].id, 102);
    EXPECT_EQ(file.items[1].flags, MF_GRAYED); // MF_END is not kept
    EXPECT_EQ(file.items[3].items.at(0).text, u"One");
    EXPECT_EQ(spec.items[1].items.at(0).id, 201);
    // The header's offset skips bytes before the first item; bytes after
    // the last item are left alone.
    const std::string skipped = U16(0) + U16(4) + "ABCD" + t.substr(4) + "tail";
    // The offset counts from the end of the four-byte header: 4 + 4 puts the first item at byte 8,
    // just behind "ABCD". The template's own header was dropped by substr(4).
    ASSERT_TRUE(ReadMenuTemplate(Bytes(skipped), skipped.size(), spec, &why)) << why;
    // The spec still held the first result, so a count of 2 and not 4 shows that reading replaces
    // the items instead of adding to them.
    EXPECT_EQ(spec.items.size(), 2u);
}

TEST(MenuTemplate, RefusesEveryCutAndMalformedTemplate) {
    const std::string t = Sample();
    MenuSpec spec;
    // Every cut before the last item's end is refused, with a reason.
    for (size_t n = 0; n < t.size(); ++n) {
        std::string why;
        const std::string cut = t.substr(0, n); // its own buffer: no byte past n exists
        EXPECT_FALSE(ReadMenuTemplate(Bytes(cut), cut.size(), spec, &why)) << n;
        EXPECT_FALSE(why.empty()) << n;
        // A failed read leaves no half-read items behind, even when the cut falls in the last text
        // and the whole File menu came before it.
        EXPECT_TRUE(spec.items.empty()) << n;
    }
    // Each case breaks one rule, and part of the reason is checked so that a refusal on other
    // grounds does not pass. In the second, offset 40 points to byte 44 of a 12-byte template; in
    // the last, a pop-up item is promised a body and the bytes end.
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"extended layout", U16(1) + U16(4) + std::string(16, '\0'), "not a classic menu"},
        {"offset past the end", U16(0) + U16(40) + Command(MF_END, 1, u"A"), "past the end"},
        {"no item ends the menu", U16(0) + U16(0) + Command(0, 1, u"A"), "before its last item"},
        {"text without its end", U16(0) + U16(0) + U16(MF_END) + U16(1) + "A", "has no end"},
        {"empty pop-up body", U16(0) + U16(0) + Popup(MF_END, u"P"), "before its last item"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(ReadMenuTemplate(Bytes(c.bytes), c.bytes.size(), spec, &why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
    // Pop-up menus nest only so deep.
    std::string deep = U16(0) + U16(0);
    // The loop runs one time more than the limit, giving kMenuTemplateDepth + 1 nested pop-up
    // menus. With MF_END on each of them and on the final command the template is well formed
    // otherwise, so depth is the reason left to refuse it.
    for (int i = 0; i <= kMenuTemplateDepth; ++i)
        deep += Popup(MF_END, u"P");
    deep += Command(MF_END, 1, u"A");
    std::string why;
    EXPECT_FALSE(ReadMenuTemplate(Bytes(deep), deep.size(), spec, &why));
    EXPECT_NE(why.find("too deep"), std::string::npos) << why;
    EXPECT_FALSE(ReadMenuTemplate(nullptr, 0, spec, &why));
}

// A top-level window that records the commands posted to it.
LRESULT CommandRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        // The pointer is stored after CreateWindowExW returns, so a WM_COMMAND must not reach the
        // window before that.
        auto* seen =
            reinterpret_cast<std::vector<WPARAM>*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        seen->push_back(wParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The test sets the position to answer with; the other fields record what the chooser was last
// asked, and how often.
struct Chosen {
    INT position = -1;
    POINT at{};
    HWND owner = nullptr;
    int asked = 0;
};

// The state is the pointer handed to SetMenuChooser along with this function. The answer is an
// item's position in the menu, or -1 for a dismissed menu.
INT ChooseRecorded(void* state, HMENU, HWND owner, POINT at) {
    auto* c = static_cast<Chosen*>(state);
    c->asked++;
    c->at = at;
    c->owner = owner;
    return c->position;
}

class Menus : public zelp::test::MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        zelp::test::ResourceModuleBuilder b;
        b.Add(4, 20001, 0x409, Sample());
        // Ten bytes hold the four-byte header, the first item's two bytes of flags and the letters
        // "Fi", so the text has no end.
        b.Add(4, 20002, 0x409, Sample().substr(0, 10)); // cut short
        const char16_t* path = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLMENUS.DLL";
        // The file has to be in place before LoadLibraryW looks it up by the same path.
        zelp::test::WriteHostFile(machine.Host(path), b.Bytes());
        module = LoadLibraryW(path);
        ASSERT_NE(module, nullptr) << GetLastError();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = CommandRecorder;
        wc.lpszClassName = u"ZelpMenuOwner";
        RegisterClassExW(&wc);
        owner = CreateWindowExW(0, u"ZelpMenuOwner", u"", WS_POPUP, 10, 20, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        // The window keeps the address of the fixture's vector, so it must be destroyed while the
        // fixture still lives; TearDown does that.
        SetWindowLongPtrW(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&commands));
    }
    void TearDown() override {
        // The chooser's state points to a local of the test body, which is gone by now, so it is
        // cleared before anything else runs.
        SetMenuChooser(nullptr, nullptr);
        // A failed assertion in SetUp returns early and TearDown still runs, so either handle may
        // be null.
        if (owner != nullptr)
            DestroyWindow(owner);
        if (module != nullptr)
            FreeLibrary(module);
        MachineTest::TearDown();
    }
    // Posted messages wait in the queue until they are dispatched to CommandRecorder, which
    // appends to the vector. Clearing it first limits the answer to what this call delivers.
    std::vector<WPARAM> Posted() {
        commands.clear();
        MSG msg{};
        // PeekMessageW returns at once on an empty queue, which the cases that post nothing rely
        // on.
        while (PeekMessageW(&msg, owner, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        return commands;
    }

    HMODULE module = nullptr;
    HWND owner = nullptr;
    std::vector<WPARAM> commands;
};

TEST_F(Menus, LoadFromTheModuleAndGreyItems) {
    HMENU bar = LoadMenuW(module, MAKEINTRESOURCEW(20001));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 0), 101u);
    EXPECT_EQ(GetMenuItemID(file, 3), static_cast<UINT>(-1)); // a pop-up item
    EXPECT_EQ(GetSubMenu(file, 0), nullptr);
    WCHAR text[8];
    // Copy sits in the Edit menu, so a search by command from the bar goes down into its pop-up
    // menus. The count leaves out the terminating zero.
    EXPECT_EQ(GetMenuStringW(bar, 201, text, 8, MF_BYCOMMAND), 4);
    EXPECT_EQ(std::u16string(text), u"Copy");
    // Room for three characters means two of text and the terminator: "Open" is cut to "Op".
    EXPECT_EQ(GetMenuStringW(file, 0, text, 3, MF_BYPOSITION), 2);
    EXPECT_EQ(std::u16string(text), u"Op");

    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), MF_GRAYED);
    EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), MF_SEPARATOR);
    // For a pop-up item the count of its items is in the high byte: File has four, so the state is
    // 0x400 with MF_POPUP.
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), (4u << 8) | MF_POPUP);
    // Greying by position and by command (found in a nested menu); the
    // answer is the state before.
    EXPECT_EQ(EnableMenuItem(file, 0, MF_BYPOSITION | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
    // The item was greyed by position through its own menu and is read here by command through the
    // bar: both ways reach the same item.
    EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(bar, 102, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(file, 102, MF_BYCOMMAND), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(bar, 103, MF_BYCOMMAND | MF_DISABLED), static_cast<BOOL>(MF_ENABLED));
    EXPECT_EQ(GetMenuState(bar, 103, MF_BYCOMMAND), MF_DISABLED);
    EXPECT_EQ(EnableMenuItem(file, 9, MF_BYPOSITION | MF_GRAYED), -1);
    EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), static_cast<UINT>(-1));

    // Destroying the menu destroys its pop-up menus; the handles are dead.
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_FALSE(IsMenu(file));
    EXPECT_FALSE(DestroyMenu(bar));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    EXPECT_EQ(GetMenuItemCount(file), -1);
    EXPECT_EQ(GetSubMenu(bar, 0), nullptr);
    EXPECT_EQ(EnableMenuItem(file, 0, MF_BYPOSITION), -1);
}

TEST_F(Menus, MissingOrMalformedMenusAreNotLoaded) {
    EXPECT_EQ(LoadMenuW(module, MAKEINTRESOURCEW(20002)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    // No resource has this name, which gives a different error from one that is found but cannot
    // be read.
    EXPECT_EQ(LoadMenuW(module, MAKEINTRESOURCEW(7)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCEW(20001)), nullptr);
    EXPECT_FALSE(IsMenu(nullptr));
    // A live window handle is still not a menu.
    EXPECT_FALSE(IsMenu(reinterpret_cast<HMENU>(owner)));
}

TEST_F(Menus, TrackingPostsTheChosenCommandToTheOwner) {
    HMENU bar = LoadMenuW(module, MAKEINTRESOURCEW(20001));
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    Chosen chosen;
    SetMenuChooser(ChooseRecorded, &chosen);
    struct Case {
        INT position;
        std::vector<WPARAM> posted;
    } cases[] = {
        {0, {101}}, // a command
        {1, {}},    // greyed: cannot be picked
        {2, {}},    // a separator
        {3, {}},    // a pop-up item opens its menu, no command
        {4, {}},    // no such item
        {-1, {}},   // dismissed
    };
    for (const Case& c : cases) {
        chosen.position = c.position;
        // The call succeeds whether or not an item was picked, so the posted commands tell the
        // cases apart.
        EXPECT_TRUE(TrackPopupMenu(file, TPM_LEFTBUTTON, 30, 40, 0, owner, nullptr));
        EXPECT_EQ(Posted(), c.posted) << c.position;
    }
    // One question for each of the six cases: items that cannot be picked are refused after the
    // chooser has answered.
    EXPECT_EQ(chosen.asked, 6);
    EXPECT_EQ(chosen.owner, owner);
    // The point arrives unchanged although the owner stands at 10, 20, so it is not made relative
    // to the window.
    EXPECT_EQ(chosen.at.x, 30);
    EXPECT_EQ(chosen.at.y, 40);
    // A disabled item cannot be picked either; TPM_RETURNCMD answers the
    // command instead of posting it.
    EnableMenuItem(file, 0, MF_BYPOSITION | MF_DISABLED);
    chosen.position = 0;
    EXPECT_TRUE(TrackPopupMenu(file, TPM_LEFTBUTTON, 0, 0, 0, owner, nullptr));
    EXPECT_EQ(Posted(), std::vector<WPARAM>{});
    EnableMenuItem(file, 0, MF_BYPOSITION | MF_ENABLED);
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 101);
    EXPECT_EQ(Posted(), std::vector<WPARAM>{});

    // Bad menus and owners fail without asking; no chooser dismisses.
    const int asked = chosen.asked;
    // The chooser is still set here, so an unchanged count shows that the owner is checked before
    // it is asked.
    EXPECT_FALSE(TrackPopupMenu(file, 0, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetMenuChooser(nullptr, nullptr);
    EXPECT_TRUE(TrackPopupMenu(file, 0, 0, 0, 0, owner, nullptr));
    EXPECT_EQ(Posted(), std::vector<WPARAM>{});
    DestroyMenu(bar);
    // The chooser is put back so that the dead menu, and not a missing chooser, is what keeps it
    // from being asked.
    SetMenuChooser(ChooseRecorded, &chosen);
    EXPECT_FALSE(TrackPopupMenu(file, 0, 0, 0, 0, owner, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    EXPECT_EQ(chosen.asked, asked);
}

} // namespace
} // namespace menu_test
} // namespace zelp::window_test
