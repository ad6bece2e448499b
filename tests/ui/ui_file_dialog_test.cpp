// The settings-file dialogs: the kind table, patterns, folder rules, the
// spool-folder chooser, and saving, loading and deleting through the
// runner and the hook, played by window scripts.
#include "moduledialogs/module_dialogs.h"
#include "modules/color_profile.h"
#include "tests/modules/color_profile_fixture.h"
#include "tests/ui/ui_sub_dialog_fixture.h"

#include "config/cfg_files.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "platform/kernel/file.h"
#include "platform/kernel/known_folders.h"
#include "platform/kernel/profile.h"
#include "platform/registry/registry.h"
#include "settings/item_access.h"
#include "ui/ui_file_dialog.h"
#include "ui/ui_file_hook.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace ui_file_dialog_test {

namespace {

using Text = std::u16string;

// A null pointer becomes empty text, so the table rows can use nullptr and the comparisons look at
// characters instead of addresses. Null and empty therefore count as equal here.
Text Chars(const WCHAR* text) {
    return text != nullptr ? Text(text) : Text();
}

TEST(FileDialogKinds, TableOfPatternsTitlesFiltersFoldersAndTargets) {
    // The flags are what the page carries and the kind is the flag of the entry that must be
    // found. They differ in just one row, 0x4400, where 0x4000 wins over 0x0400.
    struct Row {
        WORD flags;
        WORD kind;
        const char16_t* pattern;
        WORD title;
        WORD filter;
        const char16_t* folderKey;
        std::optional<UiControl> control;
        std::optional<SettingItem> item;
        BOOL save;
        BOOL filePage;
    } rows[] = {
        {0x0100, 0x0100, u"*.zst", 5002, 376, u"OpenFilePath", std::nullopt, std::nullopt, FALSE,
         TRUE},
        {0x0200, 0x0200, u"*.zst", 5003, 376, u"SaveFilePath", std::nullopt, std::nullopt, TRUE,
         TRUE},
        {0x0400, 0x0400, u"*.bmp", 5004, 377, u"RefFilePath",
         UiControl::ZPD_IDC_STAMP_IMAGE_EDIT_FILE, std::nullopt, FALSE, TRUE},
        {0x0800, 0x0800, u"*.zpo", 5008, 433, nullptr, std::nullopt, SettingItem::wdmOvlPath, FALSE,
         TRUE},
        {0x1000, 0x1000, u"*.zpo", 5009, 433, u"ZporefPath", UiControl::ZPD_IDC_OVERLAY_EDIT_FILE,
         std::nullopt, FALSE, TRUE},
        {0x2000, 0x2000, u"*.zst", 5010, 376, u"ZstSavePath", std::nullopt, std::nullopt, TRUE,
         TRUE},
        // The colour-profile browse decides everything while it is set.
        {0x4400, 0x4000, u"*.zcm", 917, 918, u"RefFile2Path", UiControl::ZPD_IDC_CMM_EDIT_FILE,
         std::nullopt, FALSE, TRUE},
        {0x4000, 0x4000, u"*.zcm", 917, 918, u"RefFile2Path", UiControl::ZPD_IDC_CMM_EDIT_FILE,
         std::nullopt, FALSE, FALSE},
        {0x8000, 0x8000, nullptr, 0, 0, nullptr, std::nullopt, std::nullopt, FALSE, TRUE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.flags);
        PageRecord page{};
        page.flags = r.flags;
        const FileDialogKind* kind = UiGetFileDialogKind(&page);
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->flag, r.kind);
        EXPECT_EQ(Chars(kind->pattern), Chars(r.pattern));
        EXPECT_EQ(Chars(UiGetFileDialogFilter(&page)), Chars(r.pattern));
        EXPECT_EQ(kind->titleId, r.title);
        EXPECT_EQ(kind->filterId, r.filter);
        EXPECT_EQ(Chars(UiGetFileFolderKey(&page)), Chars(r.folderKey));
        EXPECT_EQ(kind->targetControl, r.control);
        EXPECT_EQ(kind->targetItem, r.item);
        EXPECT_EQ(kind->save, r.save);
        // The kind alone does not decide this: 0x4400 and 0x4000 find the same entry, yet only the
        // first counts as a file page. The two predicates must stay exact opposites.
        EXPECT_EQ(UiIsFilePage(&page), r.filePage);
        EXPECT_EQ(UiIsNotFilePage(&page), !r.filePage);
    }
    // This page has none of the table's flags, yet its number and flag 0x0004 still give it the
    // overlay pattern. A filter can thus exist for a page that is not a file page.
    PageRecord overlay{};
    overlay.pageId = 1037;
    overlay.flags = 0x0004;
    EXPECT_EQ(Chars(UiGetFileDialogFilter(&overlay)), u"*.zpo");
    EXPECT_FALSE(UiIsFilePage(&overlay));
}

// Case is ignored and the dot must match too. A bare ".zst" passes because no name is required in
// front, while "zst" is too short to hold the four characters.
TEST(FileDialogKinds, PatternsMatchTheLastFourCharacters) {
    PageRecord page{};
    page.flags = kFileKindSave;
    const struct {
        const char16_t* name;
        BOOL matches;
    } cases[] = {{u"a.ZST", TRUE},  {u"a.zSt", TRUE},   {u"a.zst", TRUE}, {u".zst", TRUE},
                 {u"a.zs", FALSE},  {u"a.zstx", FALSE}, {u"zst", FALSE},  {u"a_zst", FALSE},
                 {u"a.zSx", FALSE}, {u"", FALSE}};
    for (const auto& c : cases) {
        // The failure message narrows the name one character at a time, which is enough because
        // the names in the table are plain ASCII.
        EXPECT_EQ(UiMatchesFilePattern(&page, c.name), c.matches)
            << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    }
}

TEST(FileDialogNames, PathsAndExtensions) {
    WCHAR out[64];
    // An extension is added only when the last part of the path has none, so "sub.d\\a" gains one
    // although its folder contains a dot. A name starting with a backslash keeps just the drive of
    // the base folder, and a name with its own drive ignores the base.
    const struct {
        const char16_t* name;
        const char16_t* path;
    } paths[] = {
        {u"office", u"C:\\Users\\office.zst"}, {u"office.txt", u"C:\\Users\\office.txt"},
        {u"D:\\x\\y", u"D:\\x\\y.zst"},        {u"\\top.zst", u"C:\\top.zst"},
        {u"sub\\a", u"C:\\Users\\sub\\a.zst"}, {u"sub.d\\a", u"C:\\Users\\sub.d\\a.zst"},
    };
    for (const auto& p : paths) {
        EXPECT_GT(UiBuildFileDialogPath(u"C:\\Users\\", p.name, u".zst", out, 64), 0u);
        EXPECT_EQ(Text(out), p.path);
    }
    // A path that does not fit is refused whole.
    EXPECT_EQ(UiBuildFileDialogPath(u"C:\\Users\\", Text(60, u'a').c_str(), u".zst", out, 64), 0u);
    // The folder has 9 characters, the name 60 and the extension 4, so the 73 needed exceed the 64
    // available. The caller finds an empty string and not a shortened path that could name another
    // file.
    EXPECT_EQ(out[0], 0);

    UiReplaceFileExtension(u"office.txt", u".zst", out, 64);
    EXPECT_EQ(Text(out), u"office.zst");
    UiReplaceFileExtension(u"office", u".zst", out, 64);
    EXPECT_EQ(Text(out), u"office.zst");
    // A leading dot belongs to the name and does not begin an extension, so the new extension is
    // appended and nothing is replaced.
    UiReplaceFileExtension(u".hidden", u".zst", out, 64);
    EXPECT_EQ(Text(out), u".hidden.zst");

    // There must be a real name before the extension and after the last backslash. The relative
    // "dir\\name" is refused all the same, while a full path to a file is accepted.
    const struct {
        const char16_t* name;
        BOOL usable;
    } names[] = {{u"office", TRUE},       {u"a.zst", TRUE},     {u"", FALSE},
                 {u".zst", FALSE},        {u"dir\\", FALSE},    {u"dir\\.zst", FALSE},
                 {u"C:\\d\\a.zst", TRUE}, {u"dir\\name", FALSE}};
    for (const auto& n : names) {
        EXPECT_EQ(UiIsUsableButtonName(n.name), n.usable);
    }

    UiCutToFolder(u"C:\\A\\b.zst", out, 64);
    EXPECT_EQ(Text(out), u"C:\\A");
    // The root keeps its backslash, since "C:" alone would mean the current folder of that drive.
    UiCutToFolder(u"C:\\b.zst", out, 64);
    EXPECT_EQ(Text(out), u"C:\\");
    // Without a folder part there is nothing to cut, and the text comes back whole.
    UiCutToFolder(u"b.zst", out, 64);
    EXPECT_EQ(Text(out), u"b.zst");
}

// The tests check a dialog in two ways. Prepared fills the block without showing anything, for a
// look at the starting values; Run plays a script against the dialog and gives 1 when it ends with
// a completed action and 0 when it is cancelled.
class SettingsFileDialogTest : public SubDialogTest {
  protected:
    void SetUp() override {
        SubDialogTest::SetUp();
        WCHAR folder[MAX_PATH + 1] = {};
        ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, folder), 0);
        documents = folder;
        // The extra folder "sub" serves the tests that save below Documents or spell a path
        // through it.
        std::filesystem::create_directories(machine.Host(documents) + "/sub");
    }
    PageRecord* Page(WORD id) { return StgFindPage(Pages(), UiPageFromNumber(id)); }
    // Each call starts from a fresh block, so what carries over between two preparations comes
    // from stored settings and not from the block. Preparing may also set items in the context, as
    // the spool folder test shows.
    std::unique_ptr<FileDialogBlock> Prepared(PageRecord* page) {
        auto block = std::make_unique<FileDialogBlock>();
        UiPrepareFileDialog(ctx, page, block.get());
        return block;
    }
    bool Exists(const Text& path) { return std::filesystem::exists(machine.Host(path)); }
    Text Doc(const char16_t* name) { return documents + u"\\" + name; }
    // A settings file of the context's own settings, in the driver's
    // section (a save) and in the printer's (a preset load reads that).
    void SaveSettings(const Text& path) {
        ASSERT_TRUE(CfgSaveSettingsFile(ctx->printer, path.c_str(), 0, ctx));
        const std::string host = machine.Host(path);
        std::string text = zelp::test::ReadHostFile(host);
        const std::string driver = "[ZELP Office 2070]";
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix. The header has to come first because the next step cuts it off by length.
        ASSERT_EQ(text.rfind(driver, 0), 0u) << text.substr(0, 40);
        // The text after the first header is repeated under a second one, which gives both
        // sections the same keys and values.
        zelp::test::WriteHostFile(host,
                                  text + "\r\n[ZELP Sample 186]" + text.substr(driver.size()));
    }
    // The value goes under the context's printer name, the section the tests also read remembered
    // folders from.
    void SetDriverIni(const char16_t* key, const Text& value) {
        WriteDriverIni(key, value.c_str(), CfgGetPrinterName(ctx));
    }

    Text documents;
};

TEST_F(SettingsFileDialogTest, FirstOpeningStartsInDocumentsThenInTheRememberedFolder) {
    PageRecord* save = Page(4009);
    ASSERT_NE(save, nullptr);
    auto block = Prepared(save);
    EXPECT_EQ(Text(block->initialFolder), documents);
    // With no file chosen yet, the name field offers the kind's pattern.
    EXPECT_EQ(Text(block->fileName), u"*.zst");
    EXPECT_EQ(Text(block->title), u"Save Settings File");
    EXPECT_EQ(block->ofn.Flags, 0x64u);
    // The filter contains nulls between its parts, so a fixed stretch is copied and then cut after
    // the first double null, which ends the list. The expected 30 characters are 22 for the label,
    // 1 null, 5 for the pattern and 2 closing nulls.
    const Text filter(block->filter, block->filter + 32);
    EXPECT_EQ(filter.substr(0, filter.find(Text(2, u'\0')) + 2),
              Text(u"Settings Files (*.zst)\0*.zst\0\0", 30));

    // The typed name is relative and has no extension. It must resolve against the starting folder
    // and gain the extension, and the folder remembered is the one the file went to, not the one
    // the dialog opened in.
    EXPECT_EQ(Run(4, 4009, "type 1152 sub\\office\nclick IDOK\n"), 1);
    const Text saved = Doc(u"sub\\office.zst");
    EXPECT_TRUE(Exists(saved));
    EXPECT_EQ(Text(ctx->work->chosenFilePath), saved);
    // The folder is kept in the driver ini, so it outlives the program.
    WCHAR kept[MAX_PATH] = {};
    CfgReadIniString(CfgGetPrinterName(ctx), u"ZstSavePath", u"", kept, MAX_PATH,
                     CfgGetDriverIniPath(ctx));
    EXPECT_EQ(Text(kept), documents + u"\\sub");
    EXPECT_EQ(Text(Prepared(save)->initialFolder), documents + u"\\sub");
    // Another kind keeps its own folder.
    EXPECT_EQ(Text(Prepared(Page(4002))->initialFolder), documents);
    // This page sets the bits 0x40200 on top of the 0x64 that the save page has.
    EXPECT_EQ(Prepared(Page(4001))->ofn.Flags, 0x40264u);
}

TEST_F(SettingsFileDialogTest, OverlaySaveStartsInTheStoredPathsFolderEvenWhenTheFileIsGone) {
    // Nothing creates C:\Gone, so the starting folder must come from cutting the stored text and
    // not from looking for the file. The name field keeps the full path.
    StgSetItemText(ctx, StgFindItem(ctx, kOverlayPathItem), u"C:\\Gone\\form.zpo");
    auto block = Prepared(Page(4007));
    EXPECT_EQ(Text(block->initialFolder), u"C:\\Gone");
    EXPECT_EQ(Text(block->fileName), u"C:\\Gone\\form.zpo");
}

TEST_F(SettingsFileDialogTest, ColourProfileBrowseFiltersZcmThenAnyAndFillsItsOwnControl) {
    BindPages();
    PageRecord* refer = Page(4003);
    ASSERT_NE(refer, nullptr);
    // The test borrows the bitmap page by changing its flags, and puts them back at the end.
    const WORD kept = refer->flags;
    // Both kinds are set at once, the case in which the colour profile must win.
    refer->flags = kFileKindColorProfile | kFileKindBitmap;
    auto block = Prepared(refer);
    // The 51 characters are 23 and a null, 5 and a null, 15 and a null, 3 and the two closing
    // nulls.
    EXPECT_EQ(Text(block->filter, block->filter + 51),
              Text(u"Colour Profiles (*.zcm)\0*.zcm\0All Files (*.*)\0*.*\0\0", 51));
    EXPECT_EQ(Text(block->title), u"Select Colour Profile");
    EXPECT_EQ(block->ofn.lpfnHook, &FmColorProfileDialogHook);

    zelp::test::WriteHostFile(machine.Host(Doc(u"print.icc")), zelp::test::MakerProfileBytes());
    // The bitmap control's text is noted first, because a profile stored through the wrong target
    // would show up there.
    WCHAR before[kFileDialogChars] = {};
    StgGetControlText(ctx, kBitmapControl, before);
    // Choosing the second filter changes the name field to "*.*". The typed name already has an
    // extension, so it must be kept and not turned into a .zcm name.
    EXPECT_EQ(
        Run(4, 4003, "select 1136 2\nexpect 1152 text *.*\ntype 1152 print.icc\nclick IDOK\n"), 1);
    EXPECT_EQ(Text(ctx->work->chosenFilePath), Doc(u"print.icc"));
    // The profile goes to the file edit's entry copy; the bitmap's control
    // keeps its file.
    EXPECT_EQ(Text(FmGetCmmEditText(ctx, kFmCmmFileEdit)), Doc(u"print.icc"));
    WCHAR after[kFileDialogChars] = {};
    StgGetControlText(ctx, kBitmapControl, after);
    EXPECT_EQ(Text(after), Text(before));
    refer->flags = kept;
}

TEST_F(SettingsFileDialogTest, ABitmapMustCarryAnInfoHeaderAndGoesToItsControl) {
    BindPages();
    // This is the smallest header a bitmap can show here: 14 bytes of file header with the "BM"
    // mark, then a 40-byte info header whose first field, at offset 14, gives its own size.
    std::string bitmap(54, '\0');
    bitmap[0] = 'B';
    bitmap[1] = 'M';
    bitmap[14] = 40;
    zelp::test::WriteHostFile(machine.Host(Doc(u"mark.bmp")), bitmap);
    zelp::test::WriteHostFile(machine.Host(Doc(u"text.bmp")), "not a bitmap at all");
    // The right extension is not enough, since the contents are looked at. After the message the
    // dialog is still open, so the script has to cancel it, which gives 0.
    EXPECT_EQ(Run(4, 4003, "type 1152 text.bmp\nclick IDOK\nanswer #10043 OK\nclick IDCANCEL\n"),
              0);
    // The name is typed without an extension, so ".bmp" must be added before the file can be found
    // and checked.
    EXPECT_EQ(Run(4, 4003, "type 1152 mark\nclick IDOK\n"), 1);
    WCHAR chosen[kFileDialogChars] = {};
    StgGetControlText(ctx, kBitmapControl, chosen);
    EXPECT_EQ(Text(chosen), Doc(u"mark.bmp"));
    WCHAR kept[MAX_PATH] = {};
    CfgReadIniString(CfgGetPrinterName(ctx), u"RefFilePath", u"", kept, MAX_PATH,
                     CfgGetDriverIniPath(ctx));
    EXPECT_EQ(Text(kept), documents);
}

TEST_F(SettingsFileDialogTest, SpoolFolderFromTheMachineThePrinterOrTheWindowsTemp) {
    PageRecord* spool = Page(4015);
    ASSERT_NE(spool, nullptr);
    // Nothing stored anywhere: the Windows temp folder.
    auto block = Prepared(spool);
    EXPECT_EQ(Text(block->initialFolder), u"C:\\Windows\\temp");
    // Preparing the page also sets the item for all printers, according to where the folder came
    // from: 0 here, and 1 once the machine-wide value supplies it.
    EXPECT_EQ(StgGetItem(ctx, kSpoolFolderAllItem), 0);
    EXPECT_EQ(block->ofn.nFilterIndex, 0u);
    // A machine-wide value checks the box for all printers.
    ASSERT_TRUE(CfgWriteDriverRegistry(u"SpoolDirectory", u"C:\\Spool", 18));
    block = Prepared(spool);
    EXPECT_EQ(Text(block->initialFolder), u"C:\\Spool");
    EXPECT_EQ(StgGetItem(ctx, kSpoolFolderAllItem), 1);
    ASSERT_TRUE(CfgWriteDriverRegistry(u"SpoolDirectory", u"", 2));
    // Without a temp folder: the Windows folder.
    std::filesystem::remove_all(machine.Host(u"C:\\Windows\\Temp"));
    block = Prepared(spool);
    EXPECT_EQ(Text(block->initialFolder), u"C:\\Windows");
}

TEST_F(SettingsFileDialogTest, ConfirmingTheTempFolderStoresEmptyAnotherFolderItsPath) {
    std::filesystem::create_directories(machine.Host(u"C:\\Windows\\Temp"));
    // The second script picks by position, entry 0 and then entry 1 of list 1121, and must land in
    // this folder. Adding other folders to the drive can change what it lands on.
    std::filesystem::create_directories(machine.Host(u"C:\\AJobs"));
    const struct {
        const char* script;
        const char16_t* stored;
    } cases[] = {
        {"click IDOK\n", u""},
        {"select 1121 0\nselect 1121 1\nclick IDOK\n", u"C:\\AJobs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Every case begins with the temp path stored, so the empty result of the first one proves
        // that confirming rewrote the value. The 32 bytes are 15 characters and a null at two
        // bytes each.
        ASSERT_TRUE(CfgSetPrinterDataTyped(ctx->printer, u"C:\\Windows\\Temp", 32, REG_SZ,
                                           u"SpoolDirectory"));
        Run(4, 4015, c.script);
        // The buffer starts with a question mark, so an empty text afterwards must come from the
        // read and not from an untouched buffer.
        WCHAR stored[MAX_PATH] = {u'?'};
        ASSERT_TRUE(CfgGetPrinterDataString(ctx->printer, stored, MAX_PATH, u"SpoolDirectory"));
        EXPECT_EQ(Text(stored), c.stored);
    }
}

TEST_F(SettingsFileDialogTest, SaveAddsTheExtensionAndReplacesAnotherOne) {
    EXPECT_EQ(Run(4, 4009, "type 1152 plain\nclick IDOK\n"), 1);
    EXPECT_TRUE(Exists(Doc(u"plain.zst")));

    // Saving is stricter than building the path, which would leave "notes.txt" as typed. Here the
    // extension is replaced after a message, and no file with the typed name may appear.
    EXPECT_EQ(Run(4, 4009, "type 1152 notes.txt\nclick IDOK\nanswer #10025 OK\n"), 1);
    EXPECT_TRUE(Exists(Doc(u"notes.zst")));
    EXPECT_FALSE(Exists(Doc(u"notes.txt")));

    // Cancelling the overwrite question keeps the dialog open and the file.
    const std::string kept = zelp::test::ReadHostFile(machine.Host(Doc(u"plain.zst")));
    // The file exists from the first save, so the same name now brings up the question. The final
    // IDCANCEL would have no dialog to close if declining had ended it.
    EXPECT_EQ(Run(4, 4009, "type 1152 plain\nclick IDOK\nanswer #10026 CANCEL\nclick IDCANCEL\n"),
              0);
    EXPECT_EQ(zelp::test::ReadHostFile(machine.Host(Doc(u"plain.zst"))), kept);
}

TEST_F(SettingsFileDialogTest, EnterInTheCombinedDialogSavesAndADeclinedOverwriteIsAskedAgain) {
    EXPECT_EQ(Run(4, 4002, "type 1152 fresh\nclick IDOK\n"), 1);
    EXPECT_TRUE(Exists(Doc(u"fresh.zst")));
    // IDOK must be recorded as the save button, since this dialog offers more than one action on
    // the typed name.
    EXPECT_EQ(ctx->work->fileDialogButton, kSaveButton);

    const std::string kept = zelp::test::ReadHostFile(machine.Host(Doc(u"fresh.zst")));
    // Changing the copies makes the current settings differ from the saved file, so an overwrite
    // despite the refusal would alter its bytes.
    StgSetItem(ctx, SettingItem::dmCopies, 9);
    // The second IDOK has the same name still in the field. The question must come again, so an
    // earlier refusal may neither be remembered as an answer nor let the save through.
    EXPECT_EQ(Run(4, 4002,
                  "type 1152 fresh\nclick IDOK\nanswer #10026 CANCEL\n"
                  "click IDOK\nanswer #10026 CANCEL\nclick IDCANCEL\n"),
              0);
    EXPECT_EQ(zelp::test::ReadHostFile(machine.Host(Doc(u"fresh.zst"))), kept);
}

TEST_F(SettingsFileDialogTest, DeleteKeepsARegisteredPresetAndAsksForAnyOther) {
    const Text registered = Doc(u"kept.zst"), other = Doc(u"other.zst");
    SaveSettings(registered);
    SaveSettings(other);
    // A count of 1 with an entry at index 0 registers just this file, which leaves the other one
    // free to be deleted.
    SetDriverIni(u"Count", u"1");
    SetDriverIni(u"PresetList0", registered);
    // For a registered preset the delete button leads to a message and no question. The dialog
    // stays open and has to be cancelled.
    EXPECT_EQ(Run(4, 4002, "type 1152 kept.zst\nclick 5003\nanswer #375 OK\nclick IDCANCEL\n"), 0);
    EXPECT_TRUE(Exists(registered));
    // For an unregistered file the confirmed delete completes the dialog, hence 1 without any
    // further click.
    EXPECT_EQ(Run(4, 4002, "type 1152 other.zst\nclick 5003\nanswer #10028 OK\n"), 1);
    EXPECT_FALSE(Exists(other));
    EXPECT_NE(Log().find("Do you want to delete the file?"), std::string::npos) << Log();
}

TEST_F(SettingsFileDialogTest, SeveralFilesNeedFreePresetPlacesAndLeaveTheSettingsAsTheyWere) {
    SaveSettings(Doc(u"a.zst"));
    // The second file holds 3 copies while the context goes back to 1 before the run, so settings
    // left over from loading that file would show in the comparison.
    StgSetItem(ctx, SettingItem::dmCopies, 3);
    SaveSettings(Doc(u"b.zst"));
    StgSetItem(ctx, SettingItem::dmCopies, 1);
    const auto before = std::make_unique<SettingsBlock>(*ctx->settings);
    // With 15 presets registered, two more would make 17 and are refused together; with 14 they
    // make 16 and fit. The number of chosen files therefore counts, and not just whether one place
    // is free.
    SetDriverIni(u"Count", u"15");
    EXPECT_EQ(Run(4, 4001,
                  "type 1152 \"a.zst b.zst\"\nclick IDOK\nanswer #10049 OK\n"
                  "click IDCANCEL\n"),
              0);
    SetDriverIni(u"Count", u"14");
    // The names are typed without extensions inside one pair of quotes, and each must gain its
    // own.
    EXPECT_EQ(Run(4, 4001, "type 1152 \"a b\"\nclick IDOK\n"), 1) << Log();
    EXPECT_EQ(std::memcmp(ctx->settings, before.get(), sizeof(SettingsBlock)), 0);
    // The result is one text, the folder followed by the file names with spaces between them, so
    // it cannot be used as a single path.
    EXPECT_EQ(Text(ctx->work->chosenFilePath), documents + u" a.zst b.zst");
}

TEST_F(SettingsFileDialogTest, AFileRegisteredElsewhereIsInUseAndNothingIsWritten) {
    const Text preset = Doc(u"shared.zst"), copy = Doc(u"copy.zst");
    SaveSettings(preset);
    SaveSettings(copy);
    const std::string bytes = zelp::test::ReadHostFile(machine.Host(preset));
    // The same path is checked before it is registered, so the later answer can come only from the
    // entry written in between.
    EXPECT_FALSE(UiIsSettingsFileInUse(ctx, preset.c_str()));
    // Another process registers the file as a quality through the driver ini.
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    // The entries are written straight to the ini file and not through the context, so the check
    // has to see what the file holds now.
    ASSERT_TRUE(WritePrivateProfileStringW(CfgGetPrinterName(ctx), u"QualityCount", u"1", ini));
    ASSERT_TRUE(
        WritePrivateProfileStringW(CfgGetPrinterName(ctx), u"QualityList0", preset.c_str(), ini));
    EXPECT_TRUE(UiIsSettingsFileInUse(ctx, preset.c_str()));
    // The spelling differs in case and goes through "sub" and back, so the paths must be compared
    // after resolving them and without regard to case.
    Text spelled = documents + u"\\sub\\..\\SHARED.ZST";
    EXPECT_TRUE(UiIsSettingsFileInUse(ctx, spelled.c_str()));
    // This file was saved from the same settings, so being in use depends on the path and not on
    // the contents.
    EXPECT_FALSE(UiIsSettingsFileInUse(ctx, copy.c_str()));
    EXPECT_EQ(zelp::test::ReadHostFile(machine.Host(preset)), bytes);
}

} // namespace

} // namespace ui_file_dialog_test
