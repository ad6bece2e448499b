// The custom watermark status item: its record, the tests of a set, the
// stored stamp 256 and the session's settings left as they were.
#include "api/api_status_handlers.h"
#include "config/cfg_stamp_list.h"
#include "tests/api/api_status_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace api_status_watermark_test {

namespace {

using zelp::api_test::ApiStatusTest;

// Each test here works on status number 16 through the base fixture's calls. A refused call
// answers -1, and LastError then tells the reason.
class ApiWatermarkStatusTest : public ApiStatusTest {
  protected:
    void SetUp() override {
        // The ini text is assigned before the base SetUp runs, so it is in place for whatever that
        // step does with it. ZUDAVAZFunc1=1 matters to the pattern tests: with 0 a pattern record
        // is refused.
        modelIni = "[ZUDAVAZ]\r\nZUDAVAZVer=16\r\nZUDAVAZFunc1=1\r\n";
        ApiStatusTest::SetUp();
    }
    // Gives the record from which the tests change one thing at a time, so that a refusal can be
    // put down to that change. Fields not set here start cleared, so the angle is 0 and the image
    // name is empty.
    CustomWatermarkStatusRecord TextMark(const std::string& face) {
        CustomWatermarkStatusRecord r{};
        r.revision = 2;
        r.kind = 1;
        r.position = 2;
        r.opaque = 1;
        r.fontStyle = 1;
        r.effect = 2;
        r.color = 3; // blue
        r.density = 40;
        r.size = 72;
        std::strcpy(r.text, "DRAFT");
        // The copy is bounded by the field and always ends in a zero. A longer face name would be
        // cut, and the comparison with the whole name after reading back would then fail.
        std::snprintf(r.fontName, sizeof(r.fontName), "%s", face.c_str());
        return r;
    }
    // Builds the ini section name of the stored stamp, so a test can look into the driver ini
    // without going through Get. The returned string is a copy and outlives the local buffer.
    std::u16string StampSection() {
        WCHAR section[64] = {};
        CfgFormatStampSection(section, kCfgStampUncounted, 0, session);
        return section;
    }
};

TEST_F(ApiWatermarkStatusTest, RecordSizesByRevision) {
    // With a null buffer the call only answers the size. It grows with the revision: 372, then 40
    // bytes more, then 8 more.
    EXPECT_EQ(Get(16, nullptr, 1), 372);
    EXPECT_EQ(Get(16, nullptr, 2), 412);
    EXPECT_EQ(Get(16, nullptr, 3), 420);
    EXPECT_EQ(Get(16, nullptr, 0), 420); // revision 0: the item's own level
    // The same revision 3 query that gave 420 above must fail once the current version is 9.
    ApiGetVersionBlock()->currentVersion = 9;
    EXPECT_EQ(Get(16, nullptr, 3), -1);
    EXPECT_EQ(LastError(), 6);
    // The block is reached without naming a session, so the old number is put back to keep the
    // change from reaching later tests.
    ApiGetVersionBlock()->currentVersion = 16;
}

TEST_F(ApiWatermarkStatusTest, TextStoredAsStamp256AndReadBack) {
    const std::string face = InstalledFace();
    if (face.empty()) {
        GTEST_SKIP() << "no TrueType font on this machine";
    }
    // Both values are taken before the first Set, because the checks further down compare with
    // whatever the set-up left.
    const LONG_PTR kindBefore = Setting(SettingItem::zdmWmKind);
    const std::string charBefore = Text(929);
    CustomWatermarkStatusRecord r = TextMark(face);
    r.angle = 45;
    EXPECT_EQ(Set(16, &r), -1); // turned text only centred or at the page's centre line
    EXPECT_EQ(LastError(), 7);
    r.position = 64;
    // The angle is still 45, so the new position alone turns the refusal into success.
    ASSERT_EQ(Set(16, &r), 1);
    EXPECT_EQ(Verify(16, &r), 1);
    EXPECT_EQ(DriverIni(StampSection().c_str(), u"wdmWmChar"), u"DRAFT");
    // The session's own settings are as they were.
    EXPECT_EQ(Setting(SettingItem::zdmWmKind), kindBefore);
    EXPECT_EQ(Text(929), charBefore);

    CustomWatermarkStatusRecord back{};
    // The filler shows which bytes Get writes: linePitch must become 0, while twoPlane must keep
    // 0xEE. A zeroed buffer could not tell the two apart.
    std::memset(&back, 0xEE, sizeof(back));
    EXPECT_EQ(Get(16, &back, 2), 412);
    EXPECT_EQ(back.kind, 1u);
    EXPECT_EQ(back.position, 64u);
    EXPECT_EQ(back.angle, 45u);
    EXPECT_EQ(back.size, 72u);
    EXPECT_EQ(back.color, 3u);
    EXPECT_EQ(back.density, 40u);
    EXPECT_STREQ(back.text, "DRAFT");
    EXPECT_EQ(std::string(back.fontName), face);
    EXPECT_EQ(back.linePitch, 0u);         // no tile fields for text
    EXPECT_EQ(back.twoPlane, 0xEEEEEEEEu); // beyond revision 2: untouched
    EXPECT_EQ(Setting(SettingItem::zdmWmKind), kindBefore);
}

TEST_F(ApiWatermarkStatusTest, RefusedRecords) {
    const std::string face = InstalledFace();
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*change)(CustomWatermarkStatusRecord*);
        INT error;
    };
    const Case cases[] = {
        {"text below 6 points", [](CustomWatermarkStatusRecord* r) { r->size = 5; }, 7},
        {"image below 30 percent",
         [](CustomWatermarkStatusRecord* r) {
             // Kind and size change together: 20 would pass the text limit of 6 points but is
             // below the 30 percent an image needs.
             r->kind = 2;
             r->size = 20;
         },
         7},
        {"unknown kind", [](CustomWatermarkStatusRecord* r) { r->kind = 4; }, 7},
        {"position not listed", [](CustomWatermarkStatusRecord* r) { r->position = 3; }, 7},
        {"density above 100", [](CustomWatermarkStatusRecord* r) { r->density = 101; }, 7},
        {"empty text", [](CustomWatermarkStatusRecord* r) { r->text[0] = 0; }, 7},
        {"text without an end",
         [](CustomWatermarkStatusRecord* r) { std::memset(r->text, 'A', sizeof(r->text)); }, 7},
        {"font not installed",
         [](CustomWatermarkStatusRecord* r) { std::strcpy(r->fontName, "No Such Face"); }, 8},
        {"overlay that is missing",
         [](CustomWatermarkStatusRecord* r) {
             r->kind = 3;
             std::strcpy(r->image, "C:\\Windows\\Temp\\none.zpo");
         },
         10},
        {"pattern at revision 1",
         [](CustomWatermarkStatusRecord* r) {
             r->kind = 128;
             r->revision = 1;
             r->text[0] = 0;
         },
         7},
    };
    for (const Case& c : cases) {
        // A fresh record for each case keeps one change from leaking into the next. Without an
        // installed face only the error 8 case runs, as it puts in its own missing font name; the
        // others could fail over the font instead.
        CustomWatermarkStatusRecord r = TextMark(face.empty() ? "x" : face);
        c.change(&r);
        if (face.empty() && c.error != 8) {
            continue;
        }
        EXPECT_EQ(Set(16, &r), -1) << c.what;
        EXPECT_EQ(LastError(), c.error) << c.what;
    }
}

TEST_F(ApiWatermarkStatusTest, OverlayAndPattern) {
    // The overlay file has to exist first, since a missing one is refused with error 10.
    zelp::test::WriteHostFile(machine.Host(u"C:\\Windows\\Temp\\form.zpo"), "x");
    CustomWatermarkStatusRecord r{};
    r.revision = 2;
    r.kind = 3;
    r.size = 5; // not tested for overlays
    std::strcpy(r.image, "C:\\Windows\\Temp\\form.zpo");
    ASSERT_EQ(Set(16, &r), 1);
    CustomWatermarkStatusRecord back{};
    EXPECT_EQ(Get(16, &back, 2), 412);
    EXPECT_EQ(back.kind, 3u);
    EXPECT_STREQ(back.image, "C:\\Windows\\Temp\\form.zpo");
    EXPECT_EQ(back.size, 0u);

    // A pattern without a text: its name and the secret pattern only.
    CustomWatermarkStatusRecord p{};
    p.revision = 2;
    p.kind = 128;
    p.secretPattern = 5;
    p.linePitch = 5000; // tile fields belong to patterns with a text
    std::strcpy(p.image, "Guilloche");
    ASSERT_EQ(Set(16, &p), 1);
    std::memset(&back, 0, sizeof(back));
    EXPECT_EQ(Get(16, &back, 2), 412);
    EXPECT_EQ(back.kind, 128u);
    EXPECT_STREQ(back.image, "Guilloche");
    EXPECT_EQ(back.secretPattern, 5u);
    EXPECT_EQ(back.linePitch, 0u);
    EXPECT_EQ(Get(16, &back, 1), -1); // revision 1 cannot carry a pattern
    EXPECT_EQ(LastError(), 6);

    // This name has 35 characters; the rest of the record is the one accepted above, so the length
    // causes the refusal.
    std::strcpy(p.image, "A name longer than thirty-two chars");
    EXPECT_EQ(Set(16, &p), -1);
}

TEST_F(ApiWatermarkStatusTest, PatternNeedsTheInterfaceFunction) {
    // The ini is rewritten after SetUp, so the refusal also shows that the new value counts
    // without another set-up.
    WriteModelIni("[ZUDAVAZ]\r\nZUDAVAZVer=16\r\nZUDAVAZFunc1=0\r\n");
    CustomWatermarkStatusRecord p{};
    p.revision = 2;
    p.kind = 128;
    std::strcpy(p.image, "Guilloche");
    EXPECT_EQ(Set(16, &p), -1);
}

TEST_F(ApiWatermarkStatusTest, NoStoredWatermark) {
    // A null key removes the whole section, not one entry. The ASSERT below confirms it, since
    // error 9 means something only when no watermark is stored.
    CfgWriteIniString(StampSection().c_str(), nullptr, nullptr, CfgGetDriverIniPath(session));
    ASSERT_FALSE(ApiHasSessionWatermark(session));
    CustomWatermarkStatusRecord back{};
    EXPECT_EQ(Get(16, &back, 3), -1);
    EXPECT_EQ(LastError(), 9);
}

} // namespace

} // namespace api_status_watermark_test
