// The classic file dialogs played by scripts over a machine root: typed
// names, folder and type changes, the hook's veto, multi-select, refusals
// and the extended errors; the structure's layout.
#include "platform/user/filedialog.h"
#include "tests/support/test_machine.h"
#include "window_fixture.h"

#include <filesystem>
#include <functional>

namespace zelp::window_test {
namespace filedialog_test {
namespace {

// Plays scripted user input against the open and save dialogs and checks the returned path,
// offsets, error codes and what the hook saw. A test parses and starts a script, then calls the
// dialog, which blocks until the script closes it; meanwhile the hook writes into the log of the
// running test. The script therefore has to be started before the call, and results are read only
// after it returns. Files come from a temporary machine root, so paths on drive C map to a host
// folder.
struct HookLog {
    int initCustData = 0;
    int okVetoes = 0; // IDOK presses the hook still answers with 1
    int seenOk = 0;
    int button5001 = 0;
};
// The hook is a plain callback without a fixture pointer and reaches the current log through this
// one. SetUp sets it and TearDown clears it; the hook uses it without a null test, so no dialog
// may run outside that span.
HookLog* gHook = nullptr;

// A nonzero answer keeps a command from the dialog, 0 lets it act. An OK press is counted before
// the veto is looked at, so seenOk includes the refused ones.
UINT_PTR Hook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        gHook->initCustData = static_cast<int>(reinterpret_cast<OPENFILENAMEW*>(lParam)->lCustData);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        ++gHook->seenOk;
        if (gHook->okVetoes > 0) {
            --gHook->okVetoes;
            return 1;
        }
    }
    if (message == WM_COMMAND && LOWORD(wParam) == 5001) {
        ++gHook->button5001;
        // Sent, not posted: the hook is entered again for IDOK, and the dialog's own OK work is
        // done before this call returns. The 1 then ends the handling of button 5001 itself.
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        return 1;
    }
    return 0;
}

class FileDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gHook = &hook;
        for (const char* f : {"a.zst", "b.zst", "notes.txt", "sub/c.zst"}) {
            std::string host = machine.Host(u"C:\\Users\\User\\Documents");
            // The parent path of "sub/c.zst" is what brings the subfolder into being; for the
            // other names it is the documents folder.
            std::filesystem::create_directories(
                std::filesystem::path(host + "/" + f).parent_path());
            test::WriteHostFile(host + "/" + f, "x");
        }
    }
    void TearDown() override {
        StopWindowScript();
        gHook = nullptr;
    }

    // Runs one dialog to its end and leaves the outcome in file and ofn for the caller. Both are
    // reset on each call, so one fixture can play many cases without a path or offset left over
    // from the last.
    BOOL Run(bool save, const std::string& script, DWORD flags, LPCWSTR defExt = u"zst") {
        WindowScript s;
        std::string why;
        EXPECT_TRUE(ParseWindowScript(script, s, &why)) << why;
        StartWindowScript(s);
        std::fill(std::begin(file), std::end(file), u'\0');
        ofn = OPENFILENAMEW{};
        ofn.lStructSize = sizeof ofn;
        // Pairs of label and pattern, each ended by a null; the literal's own terminator supplies
        // the second null that ends the list. nFilterIndex counts these pairs from 1.
        ofn.lpstrFilter = u"Settings (*.zst)\0*.zst\0Text (*.txt)\0*.txt\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        // Counted in characters, and equal to the length of file.
        ofn.nMaxFile = 1025;
        ofn.lpstrInitialDir = u"C:\\Users\\User\\Documents";
        ofn.lpstrDefExt = defExt;
        ofn.Flags = flags | OFN_ENABLEHOOK;
        ofn.lpfnHook = Hook;
        ofn.lCustData = 77;
        return save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    }

    // Gives the first failed script step as text, or an empty string, so that a comparison with ""
    // prints what went wrong.
    std::string Failures() {
        auto f = WindowScriptFailures();
        return f.empty() ? "" : f[0];
    }

    test::TempMachine machine;
    HookLog hook;
    OPENFILENAMEW ofn{};
    WCHAR file[1025] = {};
};

TEST_F(FileDialogTest, ScriptsChooseFilesThroughNamesFoldersAndTypes) {
    struct Case {
        const char* name;
        bool save;
        DWORD flags;
        const char* script;
        std::u16string result;
        // Index of the file name in the result. "C:\Users\User\Documents\" has 3 + 6 + 5 + 10 = 24
        // characters, so a.zst starts at 24; "sub\" adds 4 for 28, and "C:\Users\" alone gives 9.
        // With several names, the blank after the folder stands where the backslash would, so the
        // first name is at 24 too.
        WORD offset;
        DWORD filterIndex;
    } cases[] = {
        {"a typed name gets the default extension", false, OFN_FILEMUSTEXIST,
         "type 1152 \"a\"\nclick IDOK\n", u"C:\\Users\\User\\Documents\\a.zst", 24, 1},
        {"a picked subfolder, then a name in it", false, OFN_FILEMUSTEXIST,
         "expect 1121 cursel 3\nselect 1121 4\nexpect 1088 text "
         "\"C:\\\\Users\\\\User\\\\Documents\\\\sub\"\n"
         "expect 1120 count 1\ntype 1152 \"c.zst\"\nclick IDOK\n",
         u"C:\\Users\\User\\Documents\\sub\\c.zst", 28, 1},
        {"a folder up the path, then a new name to save", true, 0,
         "select 1121 1\ntype 1152 \"new\"\nclick IDOK\n", u"C:\\Users\\new.zst", 9, 1},
        {"another file type lists its files; a picked file fills the name", false,
         OFN_FILEMUSTEXIST,
         "select 1136 2\nexpect 1152 text \"*.txt\"\nexpect 1120 count 1\nselect 1120 0\n"
         "expect 1152 text notes.txt\nclick IDOK\n",
         u"C:\\Users\\User\\Documents\\notes.txt", 24, 2},
        {"a pattern typed filters the list and the dialog stays", false, 0,
         "type 1152 \"*.txt\"\nclick IDOK\nexpect 1120 count 1\nexpect self visible 1\n"
         "type 1152 \"..\\\\Documents\\\\b\"\nclick IDOK\n",
         u"C:\\Users\\User\\Documents\\b.zst", 24, 1},
        {"a typed folder is entered", false, 0,
         "type 1152 sub\nclick IDOK\nexpect 1120 count 1\ntype 1152 c\nclick IDOK\n",
         u"C:\\Users\\User\\Documents\\sub\\c.zst", 28, 1},
        {"several names: the folder, then the names, blank-separated", false,
         OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, "type 1152 \"a.zst b.zst\"\nclick IDOK\n",
         u"C:\\Users\\User\\Documents a.zst b.zst", 24, 1},
        {"overwrite is asked; No keeps the dialog open", true, OFN_OVERWRITEPROMPT,
         "type 1152 a\nclick IDOK\nanswer \"replace\" NO\ntype 1152 b.zst\nclick IDOK\n"
         "answer \"replace\" YES\n",
         u"C:\\Users\\User\\Documents\\b.zst", 24, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Run(c.save, c.script, c.flags)) << CommDlgExtendedError();
        EXPECT_EQ(Failures(), "");
        // Takes the buffer up to its first null. Several names are joined by blanks, so they are
        // compared whole as well.
        std::u16string got(file, std::find(file, file + 1025, u'\0'));
        EXPECT_EQ(got, c.result);
        EXPECT_EQ(ofn.nFileOffset, c.offset);
        EXPECT_EQ(ofn.nFilterIndex, c.filterIndex);
        EXPECT_EQ(hook.initCustData, 77) << "the hook's WM_INITDIALOG carries the structure";
    }
}

TEST_F(FileDialogTest, RefusalsKeepTheDialogOpenAndCancelAnswersFalse) {
    struct Case {
        const char* name;
        bool save;
        DWORD flags;
        // How many OK presses the hook is to swallow. With 0 the press reaches the dialog, which
        // must then refuse the name by itself.
        int vetoes;
        const char* script;
        int seenOk;
    } cases[] = {
        {"the hook answers 1: OK does nothing", false, 0, 1,
         "type 1152 a.zst\nclick IDOK\nexpect self visible 1\nclick IDCANCEL\n", 1},
        {"a missing file to open", false, OFN_FILEMUSTEXIST, 0,
         "type 1152 gone\nclick IDOK\nanswer \"not found\" OK\nclick IDCANCEL\n", 1},
        {"a name that is no file name", true, 0, 0,
         "type 1152 \"a<b\"\nclick IDOK\nanswer \"not valid\" OK\nclick IDCANCEL\n", 1},
        {"a folder that does not exist", true, 0, 0,
         "type 1152 \"nowhere\\\\x\"\nclick IDOK\nanswer \"does not exist\" OK\nkey ESCAPE\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, so gHook still points at it. Without the reset, seenOk would add up
        // over the cases.
        hook = HookLog{};
        hook.okVetoes = c.vetoes;
        EXPECT_FALSE(Run(c.save, c.script, c.flags));
        // A cancelled dialog returns FALSE with error 0; that is how a caller tells it from a
        // failed request.
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_EQ(Failures(), "");
        EXPECT_EQ(hook.seenOk, c.seenOk);
        EXPECT_EQ(file[0], u'\0') << "the caller's buffer is untouched";
    }
}

TEST_F(FileDialogTest, ATemplateWithItsOwnButtonsWorksThroughTheHook) {
    // A dialog with fewer controls than the standard one: neither the file list 1120 nor the
    // folder text 1088 is here, and the dialog must still find b.zst from the typed name.
    TemplateBuilder t(WS_POPUP | WS_CAPTION, u"Settings files", 260, 150);
    t.Item(kEdit, 1152, ES_AUTOHSCROLL | WS_TABSTOP, u"", 6, 16, 90, 12)
        .Item(kListBox, 1121, LBS_NOTIFY | LBS_HASSTRINGS, u"", 110, 32, 92, 68)
        .Item(kComboBox, 1136, CBS_DROPDOWNLIST, u"", 6, 114, 90, 60)
        .Item(kButton, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, u"OK", 200, 6)
        .Item(kButton, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, u"Cancel", 200, 24)
        .Item(kButton, 5001, BS_PUSHBUTTON | WS_TABSTOP, u"Save", 200, 42);
    WindowScript s;
    std::string why;
    ASSERT_TRUE(ParseWindowScript("expect self text \"Settings files\"\nexpect 1152 text *.zst\n"
                                  "type 1152 b\nclick 5001\n",
                                  s, &why))
        << why;
    StartWindowScript(s);
    WCHAR name[MAX_PATH] = {};
    OPENFILENAMEW o{};
    o.lStructSize = sizeof o;
    // With OFN_ENABLETEMPLATEHANDLE this field carries the template in memory rather than a
    // module, so the builder has to outlive the call.
    o.hInstance = reinterpret_cast<HINSTANCE>(const_cast<BYTE*>(t.Bytes().data()));
    o.lpstrFilter = u"Settings (*.zst)\0*.zst\0";
    o.lpstrFile = name;
    o.nMaxFile = MAX_PATH;
    o.lpstrInitialDir = u"c:\\users\\user\\documents";
    o.lpstrDefExt = u"zst";
    o.Flags = OFN_ENABLEHOOK | OFN_ENABLETEMPLATEHANDLE | OFN_HIDEREADONLY;
    o.lpfnHook = Hook;
    EXPECT_TRUE(GetOpenFileNameW(&o)) << CommDlgExtendedError();
    EXPECT_EQ(Failures(), "");
    // Button 5001 is the only one the script presses, so the TRUE above came through the IDOK that
    // the hook sent on.
    EXPECT_EQ(hook.button5001, 1);
    EXPECT_EQ(std::u16string(name), u"C:\\users\\user\\documents\\b.zst")
        << "the folder keeps the spelling it was given; the drive letter is upper case";
    // The name starts at 24 and "b." takes two characters, which puts "zst" at 26.
    EXPECT_EQ(o.nFileExtension, 26);
}

TEST_F(FileDialogTest, BadRequestsFailWithTheirExtendedError) {
    // Declared outside the loop because the size written into it is checked after the last case.
    WCHAR small[8] = {};
    struct Case {
        const char* name;
        // Applied last to a request that is otherwise valid, so each error can be traced to one
        // change.
        std::function<void(OPENFILENAMEW&)> change;
        // Empty where the request fails before there is a dialog to play in; only the short buffer
        // needs a name and an OK press.
        const char* script;
        DWORD error;
    } cases[] = {
        {"a wrong structure size", [](OPENFILENAMEW& o) { o.lStructSize = 100; }, "",
         CDERR_STRUCTSIZE},
        {"a hook flag without a hook", [](OPENFILENAMEW& o) { o.lpfnHook = nullptr; }, "",
         CDERR_NOHOOK},
        {"a template by name", [](OPENFILENAMEW& o) { o.Flags |= OFN_ENABLETEMPLATE; }, "",
         CDERR_FINDRESFAILURE},
        {"no file buffer", [](OPENFILENAMEW& o) { o.lpstrFile = nullptr; }, "",
         CDERR_INITIALIZATION},
        {"a result longer than the buffer",
         [&](OPENFILENAMEW& o) {
             o.lpstrFile = small;
             o.nMaxFile = 8;
         },
         "type 1152 a.zst\nclick IDOK\n", FNERR_BUFFERTOOSMALL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowScript s;
        std::string why;
        ASSERT_TRUE(ParseWindowScript(c.script, s, &why));
        StartWindowScript(s);
        WCHAR name[MAX_PATH] = {};
        OPENFILENAMEW o{};
        o.lStructSize = sizeof o;
        o.lpstrFile = name;
        o.nMaxFile = MAX_PATH;
        o.lpstrInitialDir = u"C:\\Users\\User\\Documents";
        o.Flags = OFN_ENABLEHOOK;
        o.lpfnHook = Hook;
        c.change(o);
        EXPECT_FALSE(GetOpenFileNameW(&o));
        EXPECT_EQ(CommDlgExtendedError(), c.error);
    }
    // The path has 29 characters, 24 for the folder and 5 for a.zst, so the size asked for leaves
    // two beyond it. It replaces the first character of the buffer.
    EXPECT_EQ(small[0], 31) << "the needed size, in characters";
}

// Callers and the dialog share this structure by address, so a shifted field would be read as
// another. Pointers align to 8 bytes: the 4-byte size is padded and hwndOwner starts at 8. Flags
// at 96 and the two WORDs at 100 and 102 end exactly at 104, where lpstrDefExt follows without
// padding. FlagsEx at 148 ends the structure at 152.
TEST(FileDialogLayout, OpenFileNameMatchesTheSixtyFourBitLayout) {
    EXPECT_EQ(sizeof(OPENFILENAMEW), 152u);
    EXPECT_EQ(offsetof(OPENFILENAMEW, hwndOwner), 8u);
    EXPECT_EQ(offsetof(OPENFILENAMEW, lpstrFilter), 24u);
    EXPECT_EQ(offsetof(OPENFILENAMEW, nFilterIndex), 44u);
    EXPECT_EQ(offsetof(OPENFILENAMEW, lpstrFile), 48u);
    EXPECT_EQ(offsetof(OPENFILENAMEW, nMaxFile), 56u);
    EXPECT_EQ(offsetof(OPENFILENAMEW, lpstrInitialDir), 80u);
    EXPECT_EQ(offsetof(OPENFILENAMEW, lpstrTitle), 88u);
    EXPECT_EQ(offsetof(OPENFILENAMEW, Flags), 96u);
    EXPECT_EQ(offsetof(OPENFILENAMEW, nFileOffset), 100u);
    EXPECT_EQ(offsetof(OPENFILENAMEW, nFileExtension), 102u);
    EXPECT_EQ(offsetof(OPENFILENAMEW, lpstrDefExt), 104u);
    EXPECT_EQ(offsetof(OPENFILENAMEW, lCustData), 112u);
    EXPECT_EQ(offsetof(OPENFILENAMEW, lpfnHook), 120u);
    EXPECT_EQ(offsetof(OPENFILENAMEW, lpTemplateName), 128u);
    EXPECT_EQ(offsetof(OPENFILENAMEW, FlagsEx), 148u);
}

} // namespace
} // namespace filedialog_test
} // namespace zelp::window_test
