// Journeys of an outside program through the settings interface of the
// application library: status items set and read back through the exports,
// the records laid out by hand as the program's own author lays them out.
#include "tests/journeys/journey_fixture.h"

#include <gtest/gtest.h>

namespace api_journeys_test {

namespace {

using zelp::journey_test::BitSet;
using zelp::journey_test::JourneyTest;
using zelp::journey_test::kBitmapBytes;
using zelp::journey_test::kClientVersion;
using zelp::journey_test::Record;

// Job type (item 10), revision 3: 484 bytes.
constexpr uint32_t kJobTypeItem = 10;
constexpr std::size_t kJobTypeSize = 484;
constexpr std::size_t kJobTypeAt = 4, kFieldsAt = 8, kUserIdAt = 12, kJobPasswordAt = 21,
                      kStoredPasswordAt = 26, kDocumentAt = 48, kJobPasswordLongAt = 390,
                      kStoredPasswordLongAt = 399, kSavePasswordAt = 442,
                      kPrintSavePasswordAt = 468;

// Chapters (item 67), revision 2: 40 bytes.
constexpr uint32_t kChapterItem = 67;
constexpr std::size_t kChapterSize = 40;
constexpr std::size_t kEnabledAt = 4, kOperationAt = 8, kCountAt = 12, kIndexAt = 16, kPageAt = 20,
                      kKindAt = 24, kTrayAt = 28, kPrintAt = 32, kLastPageAt = 36;

// Switch items: 32 bytes, the switch at 28.
constexpr std::size_t kSwitchSize = 32, kSwitchAt = 28;

class ApiJourney : public JourneyTest {
  protected:
    void SetUp() override {
        JourneyTest::SetUp();
        if (!HasFatalFailure()) {
            session = OpenSession();
        }
    }
    Record JobType() {
        Record r(kJobTypeSize, 3);
        EXPECT_EQ(lib.getStatus(session, kJobTypeItem, r.data(), 3),
                  static_cast<int32_t>(kJobTypeSize));
        return r;
    }
    Record Chapters(uint32_t index = 0) {
        Record r(kChapterSize, 2);
        r.Set(kIndexAt, index);
        EXPECT_EQ(lib.getStatus(session, kChapterItem, r.data(), 2),
                  static_cast<int32_t>(kChapterSize));
        return r;
    }
    int32_t AddChapter(uint32_t page, uint8_t* changed) {
        Record r(kChapterSize, 2);
        r.Set(kEnabledAt, 1);
        r.Set(kOperationAt, 1);
        r.Set(kPageAt, page);
        r.Set(kKindAt, 1); // a break
        return lib.setStatus(session, kChapterItem, r.data(), changed, 0);
    }

    // The pages of the list, entry by entry.
    std::vector<uint32_t> Pages() {
        std::vector<uint32_t> pages;
        const uint32_t count = Chapters().Get(kCountAt);
        for (uint32_t n = 1; n <= count; ++n) {
            pages.push_back(Chapters(n).Get(kPageAt));
        }
        return pages;
    }

    uint32_t session = 0;
};

// A getter hands out no password: the field stays empty and the record's
// flags tell that one is set.
struct SecretCase {
    const char* name;
    uint32_t jobType;
    uint32_t fields;  // what the setter is given
    std::size_t at;   // where the setter finds the password
    uint32_t setFlag; // the getter's flag for a set password
};

TEST_F(ApiJourney, GettersHandOutNoPassword) {
    const SecretCase cases[] = {
        {"locked print", 1, 0x1 | 0x80, kJobPasswordLongAt, 0x80},
        {"stored print", 3, 0x1 | 0x100, kStoredPasswordLongAt, 0x100 | 0x800 | 0x2000},
        {"stored print, short field", 3, 0x1 | 0x4, kStoredPasswordAt, 0x100 | 0x800 | 0x2000},
    };
    // Before any password is given, no flag says one is set.
    EXPECT_EQ(JobType().Get(kFieldsAt) & (0x2 | 0x4 | 0x80 | 0x100 | 0x800 | 0x2000), 0u);
    for (const SecretCase& c : cases) {
        SCOPED_TRACE(c.name);
        Record set(kJobTypeSize, 3);
        set.Set(kJobTypeAt, c.jobType);
        set.Set(kFieldsAt, c.fields);
        set.Text(kUserIdAt, "ALICE");
        set.Text(kDocumentAt, "Report");
        set.Text(c.at, "4711");
        if (lib.setStatus(session, kJobTypeItem, set.data(), nullptr, 0) != 0) {
            ADD_FAILURE() << "job type " << c.jobType << " refused: " << lib.lastError(session);
            continue;
        }
        const Record got = JobType();
        EXPECT_EQ(got.Get(kJobTypeAt), c.jobType);
        EXPECT_EQ(got.TextAt(kUserIdAt, 9), "ALICE");
        for (std::size_t field : {kJobPasswordAt, kStoredPasswordAt, kJobPasswordLongAt,
                                  kStoredPasswordLongAt, kSavePasswordAt, kPrintSavePasswordAt}) {
            EXPECT_EQ(got.TextAt(field, 5), "") << "field at " << field;
        }
        EXPECT_EQ(got.Get(kFieldsAt) & c.setFlag, c.setFlag) << std::hex << got.Get(kFieldsAt);
    }
}

// A held print type the printer keeps for its documents (a program's job
// type, the printer's driver ini) never makes a job nobody can release: a
// document whose settings name no user ID is kept under the user who
// prints it, and when that user's name is no user ID the job is refused
// with the reason.
TEST_F(ApiJourney, AHeldJobAlwaysNamesTheUserWhoReleasesIt) {
    for (const char* type : {"1", "2", "3"}) {
        SCOPED_TRACE(type);
        SetDriverIni("PrnMethod", type);
        const zelp::test::HostResult printed = zelp::test::RunHost({"print", kPrinterAnsi});
        ASSERT_EQ(printed.status, 0) << printed.both();
        const std::size_t file = printed.out.find("job file: ");
        ASSERT_NE(file, std::string::npos) << printed.out;
        const std::string job =
            printed.out.substr(file + 10, printed.out.find('\n', file) - file - 10);
        const zelp::test::HostResult header = zelp::test::RunHost({"job", "header", job});
        EXPECT_NE(header.out.find("@PJL SET HOLD"), std::string::npos) << header.out;
        EXPECT_NE(header.out.find("@PJL SET USERNAME = \"User\" "), std::string::npos)
            << header.out;
    }
    const zelp::test::HostResult other =
        zelp::test::RunHost({"machine", "init", machine.root(), "--user", "Christopher"});
    ASSERT_EQ(other.status, 0) << other.both();
    const zelp::test::HostResult refused = zelp::test::RunHost({"print", kPrinterAnsi});
    EXPECT_NE(refused.status, 0) << refused.both();
    EXPECT_NE(refused.both().find("names no user ID"), std::string::npos) << refused.both();
}

// A chapter added without a changed-item bitmap is kept, and reaches the
// next session on the printer.
TEST_F(ApiJourney, ChapterAddWithoutBitmapIsStored) {
    SetDriverIni("ChapterMax", "8");
    std::vector<uint8_t> changed(kBitmapBytes);
    ASSERT_EQ(AddChapter(3, changed.data()), 0) << lib.lastError(session);
    ASSERT_EQ(AddChapter(7, nullptr), 0) << lib.lastError(session);
    EXPECT_EQ(Chapters().Get(kCountAt), 2u);
    CloseSession(session);
    session = OpenSession();
    const Record again = Chapters();
    EXPECT_EQ(again.Get(kCountAt), 2u);
    EXPECT_EQ(Chapters(2).Get(kPageAt), 7u);
}

// Many chapters added out of order one call at a time make exactly the
// sorted list: every entry read back field by field in the next session,
// and every key of the driver ini as the list's keys spell it.  (The
// sample offers no chapter trays, so its chapters are breaks.)
TEST_F(ApiJourney, ManyChapterAddsKeepTheWholeList) {
    SetDriverIni("ChapterMax", "64");
    constexpr uint32_t kBreak = 1;
    constexpr uint32_t kEntries = 48;
    auto pageOf = [](uint32_t i) { return 3 * i + 1; };
    auto add = [&](uint32_t page) {
        Record r(kChapterSize, 2);
        r.Set(kEnabledAt, 1);
        r.Set(kOperationAt, 1);
        r.Set(kPageAt, page);
        r.Set(kKindAt, kBreak);
        return lib.setStatus(session, kChapterItem, r.data(), nullptr, 0);
    };
    // Out of order (7 and 48 have no common factor); then pages already in
    // the list, which take their own places again.
    for (uint32_t n = 0; n < kEntries; ++n) {
        const uint32_t page = pageOf((7 * n) % kEntries);
        ASSERT_EQ(add(page), 0) << "page " << page << ", error " << lib.lastError(session);
    }
    for (const uint32_t i : {0u, kEntries / 2, kEntries - 1}) {
        ASSERT_EQ(add(pageOf(i)), 0) << lib.lastError(session);
    }

    CloseSession(session);
    session = OpenSession();
    ASSERT_EQ(Chapters().Get(kCountAt), kEntries);
    char path[261] = {};
    int32_t needed = 0;
    ASSERT_EQ(lib.getIniFileName(kPrinterAnsi, sizeof path, path, &needed), 0);
    auto key = [&](const std::string& name) {
        char value[64] = {};
        GetPrivateProfileStringA(kPrinterAnsi, name.c_str(), "missing", value, sizeof value, path);
        return std::string(value);
    };
    EXPECT_EQ(key("wdmChapterNum"), std::to_string(kEntries));
    for (uint32_t n = 1; n <= kEntries; ++n) {
        const uint32_t page = pageOf(n - 1);
        SCOPED_TRACE(testing::Message() << "entry " << n << ", page " << page);
        const Record got = Chapters(n);
        EXPECT_EQ(got.Get(kPageAt), page);
        EXPECT_EQ(got.Get(kKindAt), kBreak);
        EXPECT_EQ(got.Get(kTrayAt), 0u);
        EXPECT_EQ(got.Get(kPrintAt), 0u);
        EXPECT_EQ(got.Get(kLastPageAt), 0u);
        const std::string number = std::to_string(n);
        EXPECT_EQ(key("wdmChapterPage" + number), std::to_string(page));
        EXPECT_EQ(key("wdmChapterKind" + number), std::to_string(kBreak));
        EXPECT_EQ(key("wdmChapterTray" + number), "0");
        EXPECT_EQ(key("wdmChapterPrint" + number), "0");
        EXPECT_EQ(key("wdmChapterPageRange" + number), "");
    }
    // No entry beyond the list was written.
    EXPECT_EQ(key("wdmChapterPage" + std::to_string(kEntries + 1)), "missing");
}

// Two programs on one printer change the chapter list in turn, each one
// call at a time through its own session: this one adds pages in front of
// the list, which moves every entry, while the other, in its own process,
// swaps its one page at the end for another and so leaves the count as it
// found it.  Every add finds the list as the other left it: no chapter is
// lost and none that was deleted comes back.
TEST_F(ApiJourney, ChapterAddsFindTheListAsAnotherProcessLeftIt) {
    SetDriverIni("ChapterMax", "16");
    constexpr uint32_t kRounds = 4;
    auto theirs = [](uint32_t round) { return 1000 + round; };
    for (uint32_t round = 0; round < kRounds; ++round) {
        const uint32_t mine = 100 - 10 * round;
        ASSERT_EQ(AddChapter(mine, nullptr), 0)
            << "page " << mine << ": " << lib.lastError(session);
        // Its pages in front, then the other program's latest.
        std::vector<uint32_t> expected;
        for (uint32_t r = round + 1; r-- > 0;) {
            expected.push_back(100 - 10 * r);
        }
        if (round > 0) {
            expected.push_back(theirs(round - 1));
        }
        EXPECT_EQ(Pages(), expected) << "after round " << round << "'s add";
        ASSERT_EQ(zelp::test::RunInChild([&] {
                      const uint32_t other = OpenSession();
                      Record count(kChapterSize, 2);
                      lib.getStatus(other, kChapterItem, count.data(), 2);
                      bool ok = true;
                      if (round > 0) {
                          Record remove(kChapterSize, 2);
                          remove.Set(kEnabledAt, 1);
                          remove.Set(kOperationAt, 2);
                          remove.Set(kIndexAt, count.Get(kCountAt)); // its page, the last
                          ok = lib.setStatus(other, kChapterItem, remove.data(), nullptr, 0) == 0;
                      }
                      Record add(kChapterSize, 2);
                      add.Set(kEnabledAt, 1);
                      add.Set(kOperationAt, 1);
                      add.Set(kPageAt, theirs(round));
                      add.Set(kKindAt, 1);
                      ok = ok && lib.setStatus(other, kChapterItem, add.data(), nullptr, 0) == 0;
                      CloseSession(other);
                      return ok ? 0 : 1;
                  }),
                  0)
            << "round " << round;
    }
    std::vector<uint32_t> expected;
    for (uint32_t round = kRounds; round-- > 0;) {
        expected.push_back(100 - 10 * round);
    }
    expected.push_back(theirs(kRounds - 1));
    // This session's list, and a new one's, hold exactly these.
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "a new session" : "the adding session");
        if (fresh) {
            CloseSession(session);
            session = OpenSession();
        }
        EXPECT_EQ(Pages(), expected);
    }
}

// The last error tells why the call that failed was refused, at every
// version that keeps codes, with and without a changed-item bitmap; a call
// that succeeds leaves the code of the last failure.
TEST_F(ApiJourney, LastErrorBelongsToTheFailedCall) {
    constexpr uint32_t kDuplexItem = 15, kNupItem = 14, kRefused = 7;
    constexpr int32_t kVersions[] = {9, 12, kClientVersion};
    EXPECT_EQ(lib.lastError(session), 0);
    for (const int32_t version : kVersions) {
        for (const bool withBitmap : {false, true}) {
            SCOPED_TRACE(testing::Message() << "version " << version << " bitmap " << withBitmap);
            const int32_t init[2] = {0, version};
            ASSERT_EQ(lib.init(1, init), 1);
            std::vector<uint8_t> changed(kBitmapBytes);
            uint8_t* bitmap = withBitmap ? changed.data() : nullptr;
            Record duplex(kSwitchSize, 1);
            duplex.Set(4, 1); // top binding
            duplex.Set(kSwitchAt, 1);
            ASSERT_EQ(lib.setStatus(session, kDuplexItem, duplex.data(), bitmap, 0), -1)
                << "the sample has no duplex unit";
            EXPECT_EQ(lib.lastError(session), static_cast<int32_t>(kRefused));
            Record nup(kSwitchSize, 1);
            nup.Set(4, 1);
            nup.Set(kSwitchAt, 1);
            ASSERT_EQ(lib.setStatus(session, kNupItem, nup.data(), bitmap, 0), 0);
            EXPECT_EQ(lib.lastError(session), static_cast<int32_t>(kRefused));
        }
    }
}

} // namespace

} // namespace api_journeys_test
