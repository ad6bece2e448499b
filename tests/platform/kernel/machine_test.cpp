/*
 * Tests the layer that presents a host folder as a Windows machine: the facts in machine.conf, the
 * mapping of Windows paths to host paths and back, text conversion, and the change notices that
 * keep remembered folder listings correct. Tests that alter the environment or machine.conf by
 * hand call MachineReset afterwards, so that the new state is read. The later tests change the
 * tree in a child process and map the same path in the parent right after, where an answer from a
 * stale listing would show.
 */
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/security.h"
#include "platform/kernel/utf.h"
#include "tests/support/test_machine.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

using namespace zelp::platform;
using zelp::test::MachineTest;

// Works without the fixture because it sets the environment variable itself. It removes the
// variable and resets at the end, so that later tests do not start from the bad root.
TEST(MachineRootTest, MissingOrBadRootIsReportedClearly) {
    unsetenv(kMachineEnv);
    MachineReset();
    std::string why;
    EXPECT_TRUE(MachineRoot(&why).empty());
    EXPECT_NE(why.find("ZELP_MACHINE"), std::string::npos);

    setenv(kMachineEnv, "/nonexistent/zelp", 1);
    MachineReset();
    EXPECT_TRUE(MachineRoot(&why).empty());
    EXPECT_NE(why.find("not a folder"), std::string::npos);

    std::string host;
    // Without a usable root even a well-formed path has nothing to map to, so the mapping fails
    // too.
    EXPECT_FALSE(MapPath(u"C:\\Windows", host));
    unsetenv(kMachineEnv);
    MachineReset();
}

// Reads defaults first, then sets values and reads them back; a code page of 932 in place of 1252
// cannot be mistaken for the default. The ü in the name shows that text outside ASCII survives.
TEST_F(MachineTest, FactsRoundTripAndDefaults) {
    EXPECT_EQ(Facts().codePage, 1252u);
    EXPECT_EQ(Facts().osMajor, 6u);
    EXPECT_EQ(Facts().osMinor, 1u);
    MachineFacts f;
    f.codePage = 932;
    f.userLcid = 0x411;
    f.administrator = false;
    f.terminalServer = true;
    f.userName = u"Jürgen";
    machine.SetFacts(f);
    EXPECT_EQ(Facts().codePage, 932u);
    EXPECT_EQ(Facts().userLcid, 0x411u);
    EXPECT_FALSE(Facts().administrator);
    EXPECT_TRUE(Facts().terminalServer);
    EXPECT_EQ(Facts().userName, u"Jürgen");
}

// The bad value stands on the second line, so the message has to hold ":2:" as well as the key.
// One bad fact makes the whole root unusable and is not replaced by a default.
TEST_F(MachineTest, BadFactsFileNamesLineAndKey) {
    zelp::test::WriteHostFile(machine.root() + "/machine.conf", "codepage=1252\nosmajor=six\n");
    MachineReset();
    std::string why;
    EXPECT_TRUE(MachineRoot(&why).empty());
    EXPECT_NE(why.find(":2:"), std::string::npos) << why;
    EXPECT_NE(why.find("osmajor"), std::string::npos) << why;
}

// Folders that exist take their host spelling, and names that do not exist keep the caller's:
// X.INI stays in capitals behind windows/system32. The dot and the space at the end of "name. "
// are dropped. Dots that would climb above a drive are refused, as are network and device paths.
TEST_F(MachineTest, PathMappingTable) {
    const std::string& r = machine.root();
    struct Case {
        std::u16string win;
        std::string host; // empty: refused
        // Compared for refused rows only; a path that maps leaves it unchecked.
        DWORD error;
    } cases[] = {
        {u"C:\\Windows\\System32\\x.ini", r + "/c/windows/system32/x.ini", 0},
        {u"c:/WINDOWS/system32/X.INI", r + "/c/windows/system32/X.INI", 0},
        {u"C:\\windows\\SYSTEM32\\spool\\DRIVERS\\x64\\3",
         r + "/c/windows/system32/spool/drivers/x64/3", 0},
        {u"\\Windows\\Temp", r + "/c/windows/temp", 0},
        {u"Windows", r + "/c/windows", 0},
        {u"C:\\", r + "/c", 0},
        {u"D:\\Data\\a.txt", r + "/d/Data/a.txt", 0},
        {u"C:\\Windows\\..\\Users\\.\\User", r + "/c/users/User", 0},
        {u"C:\\Windows\\Temp\\name. ", r + "/c/windows/temp/name", 0},
        {u"C:\\..\\etc\\passwd", "", ERROR_BAD_PATHNAME},
        {u"C:\\Windows\\..\\..\\x", "", ERROR_BAD_PATHNAME},
        {u"\\\\server\\share\\x", "", ERROR_BAD_NETPATH},
        {u"\\\\.\\PhysicalDrive0", "", ERROR_BAD_NETPATH},
        {u"\\\\?\\C:\\x", "", ERROR_BAD_NETPATH},
        {u"C:\\a|b", "", ERROR_INVALID_NAME},
        {u"C:\\Windows\\*.ini", "", ERROR_INVALID_NAME},
        {u"1:\\x", "", ERROR_INVALID_NAME},
        {u"", "", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        std::string host;
        SetLastError(0);
        bool ok = MapPath(c.win, host);
        std::string name;
        Utf16ToUtf8(c.win, name);
        if (c.host.empty()) {
            EXPECT_FALSE(ok) << name;
            EXPECT_EQ(GetLastError(), c.error) << name;
        } else {
            EXPECT_TRUE(ok) << name;
            EXPECT_EQ(host, c.host) << name;
        }
    }
    std::string host;
    // The last argument permits wildcards. Without it the same pattern is refused as an invalid
    // name, as the table shows.
    EXPECT_TRUE(MapPath(u"C:\\Windows\\*.ini", host, true));
    EXPECT_EQ(host, r + "/c/windows/*.ini");
}

// The first part matches existing folders in any case and keeps the caller's spelling for what is
// missing. The second maps Ünïcode before the folder exists and again, in capitals, after it was
// made, so case is folded beyond ASCII and the earlier miss is not held on to.
TEST_F(MachineTest, ExistingNamesAreFoundWhateverTheirCase) {
    std::filesystem::create_directories(machine.root() + "/c/program files/KAVOL/MixedCase");
    std::string host;
    ASSERT_TRUE(MapPath(u"C:\\PROGRAM FILES\\kavol\\mixedcase\\new.txt", host));
    EXPECT_EQ(host, machine.root() + "/c/program files/KAVOL/MixedCase/new.txt");
    ASSERT_TRUE(MapPath(u"C:\\Program Files\\Ünïcode\\Ä", host));
    EXPECT_EQ(host, machine.root() + "/c/program files/Ünïcode/Ä");
    std::filesystem::create_directories(machine.root() + "/c/program files/Ünïcode");
    ASSERT_TRUE(MapPath(u"C:\\program files\\ÜNÏCODE\\x", host));
    EXPECT_EQ(host, machine.root() + "/c/program files/Ünïcode/x");
}

TEST_F(MachineTest, UnmapGivesWindowsPath) {
    std::u16string win;
    ASSERT_TRUE(UnmapPath(machine.root() + "/c/windows/system32/zelpui.dll", win));
    EXPECT_EQ(win, u"C:\\windows\\system32\\zelpui.dll");
    ASSERT_TRUE(UnmapPath(machine.root() + "/d", win));
    EXPECT_EQ(win, u"D:\\");
    EXPECT_FALSE(UnmapPath("/etc/passwd", win));
    EXPECT_FALSE(UnmapPath(machine.root() + "/machine.conf", win));
}

// The strict conversions refuse a text as a whole when a part of it is bad. The good sample has
// characters of one, two, three and four bytes, so 10 bytes become 5 units, the last character
// taking two.
TEST(TextTest, Utf8Utf16RoundTripAndRejects) {
    std::u16string w;
    std::string s;
    ASSERT_TRUE(Utf8ToUtf16("a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", w));
    EXPECT_EQ(w, (std::u16string{u'a', 0xE9, 0x65E5, 0xD83D, 0xDE00}));
    ASSERT_TRUE(Utf16ToUtf8(w, s));
    EXPECT_EQ(s, "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
    // C0 80 would spell 0 in two bytes where one is enough, ED A0 80 would give D800, which is
    // half of a pair, and E6 97 lacks its third byte.
    EXPECT_FALSE(Utf8ToUtf16("\xC0\x80", w));     // overlong
    EXPECT_FALSE(Utf8ToUtf16("\xED\xA0\x80", w)); // surrogate
    EXPECT_FALSE(Utf8ToUtf16("\xE6\x97", w));     // cut
    EXPECT_FALSE(Utf16ToUtf8(std::u16string{0xD800, u'a'}, s));
    // The ß is the same on both sides, so this does not test it against SS.
    EXPECT_TRUE(EqualNoCase(u"Straße", u"STRAßE"));
    EXPECT_TRUE(EqualNoCase(u"привет", u"ПРИВЕТ"));
    EXPECT_FALSE(EqualNoCase(u"abc", u"abd"));
}

// Texts shown to people keep what converts and mark what does not: a
// character outside the basic plane is one surrogate pair both ways, never
// two three-byte halves.
TEST(TextTest, ShownTextsRoundTripPairsAndMarkBrokenUnits) {
    struct Case {
        std::u16string wide;
        std::string utf8;
        // Also tells whether the strict Utf16ToUtf8 accepts the text. It refuses a lone half,
        // where Utf8Shown writes U+FFFD, the bytes EF BF BD, and goes on.
        bool roundTrip;
    };
    // In hex, the pair D83D DE00 gives 10000 + 3D * 400 + 200 = 1F600. With the halves swapped
    // neither has its partner, so two marks come out and not one.
    const Case cases[] = {
        {u"\U0001F600", "\xF0\x9F\x98\x80", true},                           // emoji: D83D DE00
        {u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true}, // plane edges
        {u"a\U00020BB7b",
         "a\xF0\xA0\xAE\xB7"
         "b",
         true},                                                 // a CJK extension B ideograph
        {std::u16string{0xD83D, u'x'}, "\xEF\xBF\xBDx", false}, // high half alone
        {std::u16string{0xDE00}, "\xEF\xBF\xBD", false},        // low half alone
        {std::u16string{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD", false}, // halves swapped
    };
    for (const Case& c : cases) {
        const std::string shown = Utf8Shown(c.wide);
        EXPECT_EQ(shown, c.utf8);
        std::string strict;
        EXPECT_EQ(Utf16ToUtf8(c.wide, strict), c.roundTrip);
        if (c.roundTrip) {
            EXPECT_EQ(strict, c.utf8);
            EXPECT_EQ(Utf16Shown(c.utf8), c.wide);
            std::u16string back;
            ASSERT_TRUE(Utf8ToUtf16(c.utf8, back));
            EXPECT_EQ(back, c.wide);
        }
    }
    // Bad UTF-8 is marked one byte at a time and the text after it kept.
    EXPECT_EQ(Utf16Shown("a\xF0\x9F"
                         "b"),
              (std::u16string{u'a', 0xFFFD, 0xFFFD, u'b'}));
    // These six bytes spell D83D and DE00 as three bytes each. They must not be joined into a
    // pair, so every byte gets a mark.
    EXPECT_EQ(Utf16Shown("\xED\xA0\xBD\xED\xB8\x80"), std::u16string(6, u'\xFFFD'));
    EXPECT_EQ(Utf16Shown("\xF4\x90\x80\x80"), std::u16string(4, u'\xFFFD')); // past U+10FFFF
    // One code point at each edge of the byte counts, as the job reader
    // shows a string record's characters.
    const struct {
        char32_t code;
        const char* utf8;
    } points[] = {{0x7F, "\x7F"},
                  {0x80, "\xC2\x80"},
                  {0x7FF, "\xDF\xBF"},
                  {0x800, "\xE0\xA0\x80"},
                  {0xFFFF, "\xEF\xBF\xBF"},
                  {0x10000, "\xF0\x90\x80\x80"},
                  {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
    for (const auto& p : points) {
        // The "x" shows that AppendUtf8 adds to the string and does not replace what it holds.
        std::string out = "x";
        AppendUtf8(p.code, out);
        EXPECT_EQ(out, std::string("x") + p.utf8) << static_cast<unsigned>(p.code);
    }
}

// Checks that a server's facts come back as set, and that a producttype of 4 is refused on
// reading, which leaves the machine without a root.
TEST_F(MachineTest, ServerProductTypeAndSystemLocale) {
    MachineFacts f;
    f.osMajor = 5;
    f.osMinor = 2;
    f.productType = 3;
    f.systemLcid = 0x407;
    machine.SetFacts(f);
    EXPECT_EQ(Facts().productType, 3u);
    EXPECT_EQ(Facts().systemLcid, 0x407u);
    zelp::test::WriteHostFile(machine.root() + "/machine.conf", "producttype=4\n");
    MachineReset();
    EXPECT_TRUE(MachineRoot().empty());
}

// Remembered listings save reading folders again, but must not outlive a change. The steps run in
// order on one tree, and the second round repeats them after a pause, so that listings old enough
// to be relied on are tested as well.
TEST_F(MachineTest, RememberedFoldersSeeEveryChangeAtOnce) {
    const std::string temp = machine.root() + "/c/windows/temp";
    std::string host;
    // Wait out the clock granularity so that the listings become trusted.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(MapPath(u"C:\\WINDOWS\\TEMP\\Report.TXT", host));
    EXPECT_EQ(host, temp + "/Report.TXT");
    // An unchanged count after the next lookup shows that it was answered from memory, although it
    // asks for another file in the same folder.
    std::uint64_t reads = PathListingReads();
    ASSERT_TRUE(MapPath(u"C:\\Windows\\Temp\\x.txt", host));
    EXPECT_EQ(PathListingReads(), reads) << "an unchanged tree was read again";

    // Changes made by another process, each looked up right after it.
    struct Step {
        const char* name;
        std::function<void()> change;
        std::u16string win;
        // The spelling on disk if the file exists, otherwise the spelling asked for. After "gone"
        // that is OTHER.TXT again and not the remembered Other.txt.
        std::string expected;
    } steps[] = {
        {"created", [&] { zelp::test::WriteHostFile(temp + "/report.txt", "1"); },
         u"C:\\WINDOWS\\TEMP\\Report.TXT", temp + "/report.txt"},
        {"renamed", [&] { std::filesystem::rename(temp + "/report.txt", temp + "/Other.txt"); },
         u"C:\\Windows\\Temp\\OTHER.TXT", temp + "/Other.txt"},
        {"gone", [&] { std::filesystem::remove(temp + "/Other.txt"); },
         u"C:\\Windows\\Temp\\OTHER.TXT", temp + "/OTHER.TXT"},
        {"folder created", [&] { std::filesystem::create_directory(temp + "/deep"); },
         u"C:\\Windows\\Temp\\DEEP\\f.txt", temp + "/deep/f.txt"},
        {"file in a new folder", [&] { zelp::test::WriteHostFile(temp + "/deep/F.txt", "2"); },
         u"C:\\Windows\\Temp\\DEEP\\f.txt", temp + "/deep/F.txt"},
        {"folder replaced",
         [&] {
             // The new folder differs from the old one in the case of its name and its file, so
             // the listing of temp and that of the folder itself both go out of date at once.
             std::filesystem::remove_all(temp + "/deep");
             std::filesystem::create_directory(temp + "/Deep");
             zelp::test::WriteHostFile(temp + "/Deep/f.TXT", "3");
         },
         u"C:\\Windows\\Temp\\DEEP\\f.txt", temp + "/Deep/f.TXT"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& step : steps) {
            // The change is made in a child, so the parent can learn of it from the host alone and
            // not from its own calls.
            int rc = zelp::test::RunInChild([&] {
                step.change();
                return 0;
            });
            ASSERT_EQ(rc, 0) << step.name;
            ASSERT_TRUE(MapPath(step.win, host)) << step.name;
            EXPECT_EQ(host, step.expected) << step.name << " (round " << round << ")";
        }
        // Clears away what the last step left, so that the first step of the next round meets the
        // tree it expects.
        std::filesystem::remove_all(temp + "/Deep");
        // The second round runs after the folders have settled.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Looks the path up once more after the pause, so that the next round starts from
        // remembered listings.
        ASSERT_TRUE(MapPath(u"C:\\Windows\\Temp\\DEEP\\f.txt", host));
    }
}

// A file's watch stays unchanged until any process changes the file, an
// entry of its folder or a folder on its path; a change elsewhere leaves it.
TEST_F(MachineTest, FileWatchSeesAnotherProcessesChanges) {
    const std::string temp = machine.root() + "/c/windows/temp";
    // Spelled in another case than the folder and file on the host, so the watch has to follow the
    // mapping and not the text of the path.
    const std::u16string win = u"C:\\Windows\\Temp\\Watched\\Data.txt";
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Windows\\Temp\\watched", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Windows\\Temp\\other", nullptr));
    zelp::test::WriteHostFile(temp + "/watched/data.txt", "1");
    zelp::test::WriteHostFile(temp + "/other/data.txt", "1");
    struct Step {
        const char* name;
        std::function<void()> change; // in the child
        bool seen;
    } steps[] = {
        {"file written", [&] { zelp::test::WriteHostFile(temp + "/watched/data.txt", "2"); }, true},
        {"file's mode changed",
         [&] {
             // Adding a mode bit changes neither the content nor the size, so a comparison of
             // those would miss it.
             std::filesystem::permissions(temp + "/watched/data.txt",
                                          std::filesystem::perms::owner_exec,
                                          std::filesystem::perm_options::add);
         },
         true},
        {"neighbour created", [&] { zelp::test::WriteHostFile(temp + "/watched/n.txt", "3"); },
         true},
        {"folder on the path renamed",
         [&] { std::filesystem::rename(temp + "/watched", temp + "/Watched"); }, true},
        {"file in another folder written",
         [&] { zelp::test::WriteHostFile(temp + "/other/data.txt", "4"); }, false},
    };
    // Every other step arms the watch through the form that maps the path
    // itself; it gives the same host path.
    bool mapsItself = false;
    for (const auto& step : steps) {
        std::string host;
        // Mapped afresh for each step, because the rename changes the host path from watched to
        // Watched for the step that follows.
        ASSERT_TRUE(MapPath(win, host)) << step.name;
        std::string mapped;
        auto watch = mapsItself ? WatchMappedFile(win, mapped) : WatchFile(win, host);
        if (mapsItself) {
            EXPECT_EQ(mapped, host) << step.name;
        }
        mapsItself = !mapsItself;
        ASSERT_NE(watch, nullptr) << step.name;
        // Checked ahead of the change, so that a watch which reports a change all the time cannot
        // pass.
        EXPECT_TRUE(FileUnchanged(*watch)) << step.name;
        ASSERT_EQ(zelp::test::RunInChild([&] {
                      step.change();
                      return 0;
                  }),
                  0)
            << step.name;
        EXPECT_EQ(FileUnchanged(*watch), !step.seen) << step.name;
    }
    // A path that does not map to the file it is said to, or without notices,
    // has no watch: the caller asks the file's status.
    std::string host;
    ASSERT_TRUE(MapPath(win, host));
    EXPECT_EQ(WatchFile(win, temp + "/other/data.txt"), nullptr);
    SetPathListingCache(false);
    EXPECT_EQ(WatchFile(win, host), nullptr);
    std::string mapped;
    EXPECT_EQ(WatchMappedFile(win, mapped), nullptr);
    EXPECT_EQ(mapped, host); // mapped all the same, for the status call
    // Switched back on before the last check and for the tests that follow, since the setting is
    // not tied to this test's paths.
    SetPathListingCache(true);
    EXPECT_EQ(WatchMappedFile(u"C:\\Zelp\\no\\such\\folder\\x.txt", mapped), nullptr);
}

// Mappings are remembered while no folder they were read from changes, and
// another process's change is seen by the very next lookup: each step runs
// in a child through the platform's own calls (or, for a link, the host),
// and the parent maps the same Windows path right after it.
TEST_F(MachineTest, RememberedMappingsFollowAnotherProcess) {
    const std::string temp = machine.root() + "/c/windows/temp";
    const std::u16string win = u"C:\\Windows\\Temp\\Outer\\Inner\\Data.txt";
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Windows\\Temp\\outer", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Windows\\Temp\\outer\\inner", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Windows\\Temp\\elsewhere", nullptr));
    zelp::test::WriteHostFile(temp + "/outer/inner/data.txt", "1");
    zelp::test::WriteHostFile(temp + "/elsewhere/DATA.TXT", "2");
    std::string host;
    std::vector<PathLevel> levels;
    ASSERT_TRUE(MapPathEx(win, host, kMapFollowLeaf, &levels));
    EXPECT_EQ(host, temp + "/outer/inner/data.txt");
    std::uint64_t reads = PathListingReads();
    ASSERT_TRUE(MapPathEx(win, host, kMapFollowLeaf, &levels));
    EXPECT_EQ(PathListingReads(), reads) << "an unchanged path was walked again";
    ASSERT_EQ(levels.size(), 6u); // c, windows, temp, outer, inner, the file
    // Index 3 is the folder outer. It has no security record yet; the step that sets one expects
    // this level to report it.
    EXPECT_FALSE(levels[3].hasRecord);

    // Builds a descriptor that lets everyone read, with its access list in the same buffer right
    // behind it. The descriptor holds a pointer into the vector's storage, so it must not be
    // copied to another buffer: returning d keeps the storage, while a copy would still point at
    // the old one.
    const auto sd = [] {
        // One entry needs 8 bytes for the list header, 8 for the entry's head and mask and 12 for
        // the SID, 28 in all, so 128 bytes are enough.
        std::vector<BYTE> d(SECURITY_DESCRIPTOR_MIN_LENGTH + 128);
        auto* acl = reinterpret_cast<PACL>(d.data() + SECURITY_DESCRIPTOR_MIN_LENGTH);
        InitializeAcl(acl, 128, ACL_REVISION);
        BYTE sid[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof sid;
        CreateWellKnownSid(WinWorldSid, nullptr, sid, &size);
        AddAccessAllowedAce(acl, ACL_REVISION, FILE_GENERIC_READ, sid);
        InitializeSecurityDescriptor(d.data(), SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorDacl(d.data(), TRUE, acl, FALSE);
        return d;
    }();
    // The steps form a chain, each starting from the tree the one before left behind, so they
    // cannot be reordered or run alone.
    struct Step {
        const char* name;
        std::function<bool()> change; // in the child
        std::string expected;
        int recordLevel; // the level that must now carry a record, or -1
    } steps[] = {
        {"folder renamed away",
         [] { return MoveFileW(u"C:\\Windows\\Temp\\outer", u"C:\\Windows\\Temp\\gone") != FALSE; },
         temp + "/Outer/Inner/Data.txt", -1},
        {"folder made again in another case",
         [] {
             // Takes the file back from gone, where the first step moved it. Both folders and the
             // file now have other spellings, so several remembered levels have to be dropped
             // together.
             return CreateDirectoryW(u"C:\\Windows\\Temp\\OUTER", nullptr) &&
                    CreateDirectoryW(u"C:\\Windows\\Temp\\OUTER\\INNER", nullptr) &&
                    MoveFileW(u"C:\\Windows\\Temp\\gone\\inner\\data.txt",
                              u"C:\\Windows\\Temp\\OUTER\\INNER\\DATA.txt");
         },
         temp + "/OUTER/INNER/DATA.txt", -1},
        {"file renamed in its folder",
         [] {
             return MoveFileW(u"C:\\Windows\\Temp\\OUTER\\INNER\\DATA.txt",
                              u"C:\\Windows\\Temp\\OUTER\\INNER\\data.TXT") != FALSE;
         },
         temp + "/OUTER/INNER/data.TXT", -1},
        {"folder's security record set",
         [&] {
             // No name changes here, so the host path stays the same. The remembered levels must
             // be read again all the same, or hasRecord would still be false.
             return SetFileSecurityW(u"C:\\Windows\\Temp\\OUTER", DACL_SECURITY_INFORMATION,
                                     const_cast<BYTE*>(sd.data())) != FALSE;
         },
         temp + "/OUTER/INNER/data.TXT", 3},
        {"folder replaced by a link",
         [&] {
             std::error_code ec;
             std::filesystem::rename(temp + "/OUTER/INNER", temp + "/gone/INNER", ec);
             // The link takes the name that the rename has just freed. If the rename fails, the
             // name is still taken and this call fails too, so the one check of ec covers both.
             // The mapping then has to go through the link and pick up the spelling found in
             // elsewhere.
             std::filesystem::create_directory_symlink(temp + "/elsewhere", temp + "/OUTER/INNER",
                                                       ec);
             return !ec;
         },
         temp + "/elsewhere/DATA.TXT", -1},
    };
    for (const auto& step : steps) {
        // A step that fails ends the test here, so a wrong mapping cannot stem from a change that
        // did not take place.
        ASSERT_EQ(zelp::test::RunInChild([&] { return step.change() ? 0 : 1; }), 0) << step.name;
        ASSERT_TRUE(MapPathEx(win, host, kMapFollowLeaf, &levels)) << step.name;
        EXPECT_EQ(host, step.expected) << step.name;
        if (step.recordLevel >= 0) {
            // Stops the test before the next line can index past the end of the levels.
            ASSERT_GT(levels.size(), static_cast<size_t>(step.recordLevel)) << step.name;
            EXPECT_TRUE(levels[step.recordLevel].hasRecord) << step.name;
        }
        // Asked again with nothing changed, the answer stands.
        std::string again;
        ASSERT_TRUE(MapPathEx(win, again, kMapFollowLeaf));
        EXPECT_EQ(again, step.expected) << step.name;
    }
}

// A child made by fork shares its parent's change notices: the child must
// not take the notices its parent has yet to read.
TEST_F(MachineTest, AChildLeavesItsParentsNoticesAlone) {
    const std::string temp = machine.root() + "/c/windows/temp";
    const std::u16string win = u"C:\\Windows\\Temp\\Kept\\f.txt";
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Windows\\Temp\\kept", nullptr));
    std::string host;
    // Done before the child is made, so that the parent already remembers the folder and the child
    // starts out sharing its notices.
    ASSERT_TRUE(MapPath(win, host));
    EXPECT_EQ(host, temp + "/kept/f.txt");
    ASSERT_EQ(zelp::test::RunInChild([&] {
                  // The change, then lookups in the child that read notices.
                  zelp::test::WriteHostFile(temp + "/kept/F.TXT", "1");
                  // The child has to see its own new file, which makes it deal with notices while
                  // the parent has not read them yet.
                  std::string seen;
                  return MapPath(win, seen) && seen == temp + "/kept/F.TXT" ? 0 : 1;
              }),
              0);
    // Had the child used up the notice, the parent would answer from its old listing and return
    // kept/f.txt.
    ASSERT_TRUE(MapPath(win, host));
    EXPECT_EQ(host, temp + "/kept/F.TXT");
}
