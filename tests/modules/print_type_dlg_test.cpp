// The print type module's dialogs driven as the user drives them: the
// password typed twice, the merge file check, the user ID paste filter, the
// user code confirmation, the authentication password and the hidden
// functions with the disk limit.
#include "modules/print_type.h"
#include "platform/kernel/errors.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "tests/ui/ui_sub_dialog_fixture.h"
#include "ui/ui_control_dispatch.h"

#include <filesystem>
#include <string>

namespace print_type_dlg_test {

namespace {

constexpr SettingItem kPrintMethod = SettingItem::zdmPrnMethod,
                      kStoredPassword = SettingItem::zdmStoredPassword,
                      kJobPassword = SettingItem::zdmJOBPassword;
constexpr SettingItem kAuthMode = SettingItem::zdmPrnFuncAuthenticationMode,
                      kAuthPassword = SettingItem::wdmAuthenticationPassword,
                      kAuthUser = SettingItem::wdmAuthenticationUserName;

class PrintTypeDialogTest : public SubDialogTest {
  protected:
    void SetUp() override {
        SubDialogTest::SetUp();
        if (HasFatalFailure())
            return;
        BindPages(); // the module table offers the pages' messages to the module
    }
    std::u16string Text(SettingItem id) {
        WCHAR text[kTextBufferChars] = {};
        StgGetItemText(ctx, StgFindItem(ctx, id), text);
        return text;
    }
    void SetText(SettingItem id, const char16_t* text) {
        StgSetItemText(ctx, StgFindItem(ctx, id), text);
    }
    DWORD PrinterDword(const char16_t* name, DWORD* type = nullptr) {
        DWORD value = 0;
        DWORD kind = 0;
        DWORD needed = 0;
        const DWORD rc = GetPrinterDataW(ctx->printer, const_cast<LPWSTR>(name), &kind,
                                         reinterpret_cast<BYTE*>(&value), sizeof value, &needed);
        if (type != nullptr)
            *type = rc == ERROR_SUCCESS ? kind : 0;
        return rc == ERROR_SUCCESS ? value : 0xDEADBEEF;
    }
};

TEST_F(PrintTypeDialogTest, StoredPasswordIsConfirmedBeforeTheDialogCloses) {
    StgSetItem(ctx, kPrintMethod, kFmPrintStored);
    SetText(kStoredPassword, u"");
    // Typed twice alike: the dialog closes with the password.
    EXPECT_EQ(Run(4, kFmPrintTypePage,
                  "type 2533 \"4711\"\nclick IDOK\n"
                  "type 2527 \"4711\"\nclick IDOK\n"),
              IDOK);
    EXPECT_EQ(Text(kStoredPassword), u"4711");
    EXPECT_EQ(ctx->work->pendingChanges & kFmPendingPasswordUnconfirmed, 0u);
    EXPECT_EQ(Text(SettingItem::ZPD_IDC_PASSWORD_INPUT_EDIT_PASSWORD),
              u""); // the repeated entry is not kept
    // Typed differently: the warning, the password emptied, the dialog stays.
    EXPECT_EQ(Run(4, kFmPrintTypePage,
                  "type 2533 \"1234\"\nclick IDOK\n"
                  "type 2527 \"9999\"\nclick IDOK\n"
                  "answer #10034 OK\n"
                  "expect 2533 text \"\"\n"
                  "click IDCANCEL\n"),
              IDCANCEL);
    EXPECT_EQ(Text(kStoredPassword), u"4711");
    EXPECT_EQ(ctx->work->pendingChanges & kFmPendingPasswordUnconfirmed, 0u);
    // Cancel in the repeat dialog empties the password and keeps the dialog.
    EXPECT_EQ(Run(4, kFmPrintTypePage,
                  "type 2533 \"1234\"\nclick IDOK\n"
                  "click IDCANCEL\n"
                  "expect 2533 text \"\"\n"
                  "click IDCANCEL\n"),
              IDCANCEL);
    EXPECT_EQ(Text(kStoredPassword), u"4711");
    EXPECT_EQ(Log().find("1234"), std::string::npos);
}

TEST_F(PrintTypeDialogTest, EmptyPasswordNeedsNoRepeat) {
    StgSetItem(ctx, kPrintMethod, kFmPrintStored);
    SetText(kStoredPassword, u"77");
    EXPECT_EQ(Run(4, kFmPrintTypePage,
                  "type 2533 \"\"\nfocus 2533\nkey BACK\nkey BACK\n"
                  "click IDOK\n"),
              IDOK);
    EXPECT_EQ(Text(kStoredPassword), u"");
}

TEST_F(PrintTypeDialogTest, PastesIntoTheUserIdAndPasswordEdits) {
    StgSetItem(ctx, kPrintMethod, kFmPrintLocked);
    SetText(SettingItem::zdmUserID, u"");
    SetText(kJobPassword, u"");
    EXPECT_EQ(Run(4, kFmPrintTypePage,
                  "paste 2241 \"AB-12\"\nexpect 2241 text \"\"\n"
                  "paste 2241 \"AB12\"\nexpect 2241 text \"AB12\"\n"
                  "paste 2245 \"secret\"\nexpect 2245 text \"\"\n"
                  "click IDCANCEL\n"),
              IDCANCEL);
}

// A held job whose user ID box is left empty (a user ID in characters the
// box refuses leaves it so) is held under the user's login name: OK says
// which.  A login name that cannot be a user ID would leave the job with
// none, so the dialog stays open on the box until one is typed.
TEST_F(PrintTypeDialogTest, AnEmptyUserIdSaysTheLoginNameTheJobIsHeldUnder) {
    const std::string heldUnderUser = "the printer holds the job under your login name, User.";
    for (const LONG_PTR type : {kFmPrintLocked, kFmPrintProof, kFmPrintStored}) {
        StgSetItem(ctx, kPrintMethod, type);
        SetText(SettingItem::zdmUserID, u"");
        SetText(kJobPassword, u"");
        SetText(kStoredPassword, u"");
        EXPECT_EQ(Run(4, kFmPrintTypePage,
                      "type 2241 \"\xE5\xB1\xB1\xE7\x94\xB0\"\nexpect 2241 text \"\"\n"
                      "click IDOK\nanswer #10087 OK\n"),
                  IDOK)
            << type;
        EXPECT_NE(Log().find(heldUnderUser), std::string::npos) << type << Log();
        EXPECT_EQ(Text(SettingItem::zdmUserID), u"");
        // A user ID typed: nothing to say.
        EXPECT_EQ(Run(4, kFmPrintTypePage, "type 2241 \"alice\"\nclick IDOK\n"), IDOK) << type;
        EXPECT_EQ(Log().find(heldUnderUser), std::string::npos) << type << Log();
        EXPECT_EQ(Text(SettingItem::zdmUserID), u"alice");
    }
    // A job that is not held carries no user ID.
    StgSetItem(ctx, kPrintMethod, kFmPrintNormal);
    SetText(SettingItem::zdmUserID, u"");
    EXPECT_EQ(Run(4, kFmPrintTypePage, "click IDOK\n"), IDOK);
    EXPECT_EQ(Log().find(heldUnderUser), std::string::npos) << Log();

    zelp::platform::MachineFacts facts;
    facts.userName = u"\u5C71\u7530";
    machine.SetFacts(facts);
    StgSetItem(ctx, kPrintMethod, kFmPrintProof);
    EXPECT_EQ(Run(4, kFmPrintTypePage,
                  "click IDOK\nanswer #10088 OK\ntype 2241 \"yamada\"\nclick IDOK\n"),
              IDOK);
    EXPECT_EQ(Text(SettingItem::zdmUserID), u"yamada");
}

TEST_F(PrintTypeDialogTest, MergeFileNameIsChecked) {
    StgSetItem(ctx, kPrintMethod, kFmPrintMerge);
    std::filesystem::create_directories(machine.Host(u"C:\\Windows\\Temp\\Zmp"));
    zelp::test::WriteHostFile(machine.Host(u"C:\\Windows\\Temp\\Zmp\\old.zmp"), "x");
    EXPECT_EQ(Run(4, kFmPrintTypePage,
                  "type 2243 \"a:b\"\nclick IDOK\nanswer #10051 OK\nclick IDCANCEL\n"),
              IDCANCEL);
    EXPECT_EQ(Run(4, kFmPrintTypePage,
                  "type 2243 \"old\"\nclick IDOK\nanswer #10050 OK\nclick IDCANCEL\n"),
              IDCANCEL);
    EXPECT_EQ(Run(4, kFmPrintTypePage, "type 2243 \"new job\"\nclick IDOK\n"), IDOK);
    EXPECT_EQ(Text(SettingItem::zdmMergeFileName), u"new job");
}

TEST_F(PrintTypeDialogTest, UserCodeStaysOpenUntilConfirmed) {
    EXPECT_EQ(Run(4, kFmUserCodeInputPage, "click IDOK\nclick IDNO\nclick IDOK\nclick IDYES\n"),
              IDOK);
}

TEST_F(PrintTypeDialogTest, AuthenticationPasswordIsRepeated) {
    StgSetItem(ctx, kAuthMode, 1);
    SetText(kAuthUser, u"");
    SetText(kAuthPassword, u"");
    EXPECT_EQ(Run(4, kFmAuthenticationPage,
                  "type 3003 \"jane\"\ntype 3006 \"pw\"\nclick IDOK\n"
                  "type 2996 \"px\"\nclick IDOK\nanswer #12013 OK\n"
                  "click IDCANCEL\n"),
              IDCANCEL);
    EXPECT_EQ(Text(kAuthPassword), u"");
    // An empty user name is cleared and the password still sent.
    EXPECT_EQ(Run(4, kFmAuthenticationPage,
                  "type 3006 \"pw\"\nclick IDOK\ntype 2996 \"pw\"\nclick IDOK\n"),
              IDOK);
    EXPECT_EQ(Text(kAuthUser), u"");
    EXPECT_EQ(Text(kAuthPassword), u"pw");
    EXPECT_EQ(Text(SettingItem::wdmChkAuthenticationPassword), u"");
    EXPECT_EQ(Log().find("pw"), std::string::npos);
}

TEST_F(PrintTypeDialogTest, HiddenFunctionsStoreTheirFlagsAndTheDiskLimit) {
    StgSetItem(ctx, SettingItem::zdmHidden2Func3, 1);
    StgSetItem(ctx, SettingItem::zdmHidden2Func4, 0);
    StgSetItem(ctx, SettingItem::zdmHidden2Func5, 0);
    EXPECT_EQ(Run(4, kFmHiddenFunctionPage, "click IDOK\n"), IDOK);
    DWORD type = 0;
    EXPECT_EQ(PrinterDword(u"ZMFSave", &type), 1u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(PrinterDword(u"ZDFSave"), 0xDEADBEEFu);
    // Clearing a flag deletes its value; the disk limit must be given.
    StgSetItem(ctx, SettingItem::zdmHidden2Func3, 0);
    StgSetItem(ctx, SettingItem::zdmHidden2Func5, 1);
    StgSetItem(ctx, SettingItem::zdmDiskSpace, 0xFFFFFFFF);
    EXPECT_EQ(Run(4, kFmHiddenFunctionPage,
                  "click IDOK\nclick IDOK\nclick IDCANCEL\n"
                  "click IDCANCEL\n"),
              IDCANCEL);
    EXPECT_EQ(PrinterDword(u"ZMFSave"), 0xDEADBEEFu);
    EXPECT_EQ(PrinterDword(u"DiskLimit"), 0xDEADBEEFu);
    StgSetItem(ctx, SettingItem::zdmDiskSpace, 500);
    EXPECT_EQ(Run(4, kFmDiskLimitPage, "click IDOK\n"), IDOK);
    EXPECT_EQ(PrinterDword(u"DiskLimit"), 500u);
}

} // namespace

} // namespace print_type_dlg_test
