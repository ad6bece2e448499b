// The chapter dialog's actions: the typed pages added from its edit, a
// refusal putting the focus back on it, and the list box following the
// list.
#include "platform/user/window.h"
#include "tests/modules/chapter_fixture.h"

#include <gtest/gtest.h>

namespace zelp::test {
namespace chapter_dialog_test {
namespace {

class ChapterDialogTest : public ChapterTest {
  protected:
    void SetUp() override {
        ChapterTest::SetUp();
        dialog = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
        edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, dialog,
                               reinterpret_cast<HMENU>(2776), nullptr, nullptr);
        list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, 30, 200,
                               160, dialog, reinterpret_cast<HMENU>(2800), nullptr, nullptr);
        for (int i = 0; i < 20; ++i) {
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"ABCDEFG"));
        }
        page.pageId = 1044;
        page.hwnd = dialog;
        ctx->pages = {1, &page};
    }
    void TearDown() override {
        ctx->pages = {0, nullptr};
        DestroyWindow(dialog);
        ChapterTest::TearDown();
    }

    HWND dialog = nullptr;
    HWND edit = nullptr;
    HWND list = nullptr;
    PageRecord page{};
};

TEST_F(ChapterDialogTest, TheTypedPagesAreAddedAndTheLastNewRowSelected) {
    SetWindowTextW(edit, u"3,1-2");
    EXPECT_EQ(FmCoverChapterOnAction(ctx, 300, nullptr), 1);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"1/0/0/0", "2/0/0/0", "3/0/0/0"}));
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
}

TEST_F(ChapterDialogTest, ARefusalPutsTheFocusBackOnThePageText) {
    SetFocus(list);
    SetWindowTextW(edit, u"1 2");
    EXPECT_EQ(FmCoverChapterOnAction(ctx, 300, nullptr), 1);
    EXPECT_EQ(FmGetChapterCount(ctx), 0);
    EXPECT_EQ(GetFocus(), edit);
}

TEST_F(ChapterDialogTest, NothingHappensWhileTheDialogIsClosed) {
    page.hwnd = nullptr;
    SetWindowTextW(edit, u"4");
    EXPECT_EQ(FmCoverChapterOnAction(ctx, 300, nullptr), 1);
    EXPECT_EQ(FmCoverChapterOnAction(ctx, 302, nullptr), 1);
    EXPECT_EQ(FmGetChapterCount(ctx), 0);
}

} // namespace
} // namespace chapter_dialog_test
} // namespace zelp::test
