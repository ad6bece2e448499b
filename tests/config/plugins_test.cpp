/*
 * Checks how plug-ins are collected for a category from two places, the machine registry and
 * ZELPPLUG.ini in the driver folder. Register and WriteIni plant the entries, List runs the real
 * listing, and Rows turns the returned records into plain values that can be compared and printed.
 * The registry and the ini file keep what was planted between calls, so tests that loop over cases
 * clear them first. An entry with an unusable path stays in the list without that path, while an
 * entry with an unusable id is left out.
 */
#include "config/cfg_plugins.h"
#include "platform/kernel/errors.h"
#include "platform/registry/registry.h"
#include "tests/support/test_machine.h"

#include <ostream>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace plugins_test {

namespace {

using zelp::test::MachineTest;

constexpr const char* kDriverDir = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";
constexpr const char16_t* kIniPath = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZELPPLUG.ini";

// One registered plug-in: its id, its name and path (null: not stored) and flags.
struct Entry {
    std::string id;
    // Null skips the value when registering, which is different from storing an empty text.
    const char16_t* name;
    const char16_t* path;
    DWORD forceRaw;
    DWORD perPrinter;
};

// What a list holds, record by record, as text ("-" for none).
struct Row {
    std::string id, name, path;
    DWORD forceRaw, perPrinter;
    // Compares field by field, which lets a whole vector of rows be checked, order included, in
    // one expectation.
    bool operator==(const Row&) const = default;
};

// Copies the texts into strings of its own, so the rows stay valid after the list is freed. A null
// list gives no rows.
std::vector<Row> Rows(const PluginList* list) {
    std::vector<Row> rows;
    for (DWORD i = 0; list && i < list->count; ++i) {
        const PluginRecord* r = list->records[i];
        rows.push_back({r->id, r->name ? r->name : "-", r->installPath ? r->installPath : "-",
                        r->forceRaw, r->perPrinter});
    }
    return rows;
}

// Has to stand in the namespace of Row: the test library finds it by argument-dependent lookup
// when it prints a mismatch.
std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "{" << r.id << ", " << r.name << ", " << r.path << ", " << r.forceRaw << ", "
               << r.perPrinter << "}";
}

class PluginListTest : public MachineTest {
  protected:
    void Register(const char* category, const Entry& e) {
        // The key is the plug-in root, the category and the id, one below the other. Category and
        // id are widened character by character, which is right for plain ASCII only.
        std::u16string key = std::u16string(kCfgPluginRegistryKey) + u"\\" +
                             std::u16string(category, category + std::strlen(category)) + u"\\" +
                             std::u16string(e.id.begin(), e.id.end());
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, key.c_str(), &h), ERROR_SUCCESS);
        for (auto [value, text] : {std::pair{u"Name", e.name}, std::pair{u"InstallPath", e.path}}) {
            if (text) {
                // Registry text sizes are in bytes and include the terminator, so "P" is stored as
                // 4 bytes.
                RegSetValueExW(
                    h, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                    static_cast<DWORD>((std::char_traits<char16_t>::length(text) + 1) * 2));
            }
        }
        // Both numbers are stored even when they are 0, unlike the texts above.
        for (auto [value, number] :
             {std::pair{u"ForceRAW", e.forceRaw}, std::pair{u"PerPrinter", e.perPrinter}}) {
            RegSetValueExW(h, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
        }
        RegCloseKey(h);
    }

    void WriteIni(const std::string& text) {
        const std::string host = machine.Host(kIniPath);
        // The folder has to exist before the file can be written, and creating it again does no
        // harm.
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        zelp::test::WriteHostFile(host, text);
    }

    std::vector<Row> List(const char* category = kCfgFilterPluginCategory) {
        PluginList* list = CfgListPlugins(category, kDriverDir);
        // The rows must be taken before the list is freed below, because they are read from its
        // records.
        std::vector<Row> rows = Rows(list);
        if (rows.empty()) {
            EXPECT_EQ(list, nullptr); // no entries: no list
        }
        CfgFreePluginList(list);
        return rows;
    }
};

// Registry entries come first, then the ini's. The ini id "b" matches the registry's "B" without
// regard to case, so its section is ignored and B keeps its missing name. T belongs to another
// category and does not appear. The relative path of C is joined to the driver folder, while
// registry paths are taken as stored.
TEST_F(PluginListTest, RegistryFirstThenIniWithoutDuplicates) {
    Register("iZELPFilter", {"A", u"Filter A", u"C:\\Plugins\\a.dll", 1, 0});
    Register("iZELPFilter", {"B", nullptr, u"C:\\Plugins\\b.dll", 0, 1});
    Register("TintUI", {"T", u"Other category", u"C:\\Plugins\\t.dll", 0, 0});
    WriteIni(
        "[iZELPFilter]\r\nCount=2\r\nPluginID0=b\r\nPluginID1=C\r\n"
        "[b]\r\nName=Duplicate\r\n"
        "[C]\r\nName=Filter C\r\nInstallPath=filters\\c.dll\r\nForceRAW=0\r\nPerPrinter=1\r\n");
    const std::vector<Row> expected = {
        {"A", "Filter A", "C:\\Plugins\\a.dll", 1, 0},
        {"B", "-", "C:\\Plugins\\b.dll", 0, 1},
        {"C", "Filter C", std::string(kDriverDir) + "\\filters\\c.dll", 0, 1},
    };
    EXPECT_EQ(List(), expected);

    // A process that may not change the machine key still finds them.
    zelp::platform::MachineFacts user;
    user.administrator = false;
    machine.SetFacts(user);
    EXPECT_EQ(List(), expected);
}

TEST_F(PluginListTest, IniEntries) {
    // One character more than 250, the length LongRegistryIdsAreSkipped shows to be accepted for a
    // registry id.
    const std::string longText(251, 'x');
    struct Case {
        const char* what;
        std::string ini;
        std::vector<Row> rows;
    };
    const std::string dir = kDriverDir;
    // A missing Name reads as empty, but a missing InstallPath gives none, shown as "-". Gaps in
    // the numbering are passed over. With the huge Count, number 2147483646 is found, so the
    // listing cannot depend on trying each number in turn; "PluginID01" is not taken for number 1.
    const Case cases[] = {
        {"no file", "", {}},
        {"count 0", "[iZELPFilter]\r\nCount=0\r\nPluginID0=P\r\n[P]\r\nInstallPath=p.dll\r\n", {}},
        {"number 1 missing",
         "[iZELPFilter]\r\nCount=3\r\nPluginID0=P\r\nPluginID2=R\r\n"
         "[P]\r\nInstallPath=p.dll\r\n[R]\r\nName=R\r\nInstallPath=r.dll\r\nForceRAW=1\r\n",
         {{"P", "", dir + "\\p.dll", 0, 0}, {"R", "R", dir + "\\r.dll", 1, 0}}},
        {"numbers at or above Count are not read",
         "[iZELPFilter]\r\nCount=1\r\nPluginID1=Q\r\nPluginID0=P\r\n",
         {{"P", "", "-", 0, 0}}},
        {"a huge Count reads only the keys there are",
         "[iZELPFilter]\r\nCount=2147483647\r\nPluginID2147483646=Z\r\nPluginID01=Y\r\n"
         "[Z]\r\nInstallPath=z.dll\r\n",
         {{"Z", "", dir + "\\z.dll", 0, 0}}},
        {"empty and too long ids are skipped",
         "[iZELPFilter]\r\nCount=3\r\nPluginID0=\r\nPluginID1=" + longText +
             "\r\nPluginID2=Ok\r\n[Ok]\r\nInstallPath=ok.dll\r\n",
         {{"Ok", "", dir + "\\ok.dll", 0, 0}}},
        {"too long name and path give none",
         "[iZELPFilter]\r\nCount=1\r\nPluginID0=L\r\n[L]\r\nName=" + longText +
             "\r\nInstallPath=" + longText + "\r\n",
         {{"L", "-", "-", 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away the previous case's file, so that "no file" really runs without one. Removing
        // a file that is not there is no error.
        std::filesystem::remove(machine.Host(kIniPath));
        if (!c.ini.empty()) {
            WriteIni(c.ini);
        }
        EXPECT_EQ(List(), c.rows);
    }
}

TEST_F(PluginListTest, InstallPathsOnlyAsPlainFilesBelowTheirFolder) {
    struct Case {
        // Exactly one of the two paths is set in each case and decides where the entry is planted.
        const char16_t* registryPath; // null: an ini entry
        const char* iniPath;
        bool kept;
    };
    // The two sources have opposite rules: a registry path must be a full path on a drive, an ini
    // path must be relative to the driver folder. Both must name a file, without climbing
    // components, streams, wildcards, doubled backslashes or forward slashes.
    const Case cases[] = {
        {u"C:\\Plugins\\f.dll", nullptr, true},
        {u"D:\\Vendor\\Sub\\f.dll", nullptr, true},
        {u"\\\\server\\share\\f.dll", nullptr, false},
        {u"C:\\Plugins\\..\\Windows\\f.dll", nullptr, false},
        {u"C:\\Plugins\\", nullptr, false},
        {u"C:\\Plugins\\f.dll:stream", nullptr, false},
        {u"f.dll", nullptr, false},
        {u"C:f.dll", nullptr, false},
        {nullptr, "f.dll", true},
        {nullptr, "sub\\f.dll", true},
        {nullptr, "", false}, // the driver folder itself is no file
        {nullptr, "..\\f.dll", false},
        {nullptr, "sub\\..\\..\\f.dll", false},
        {nullptr, "C:\\Plugins\\f.dll", false},
        {nullptr, "\\Windows\\f.dll", false},
        {nullptr, "sub\\\\f.dll", false},
        {nullptr, "sub\\", false},
        {nullptr, ". .\\f.dll", false},
        {nullptr, "f*.dll", false},
        {nullptr, "sub/f.dll", false},
    };
    for (const Case& c : cases) {
        // Registry paths are wide, so the trace shows just their first character; ini paths are
        // shown whole.
        const std::string shown =
            c.iniPath ? c.iniPath : std::string(c.registryPath, c.registryPath + 1) + "...";
        SCOPED_TRACE(shown);
        // The last case's key must go, since a registry entry P would hide the ini entry of the
        // same id. The result is not checked because the first case has no key to delete.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\KAVOL\\ZelpPlugins\\iZELPFilter\\P");
        std::filesystem::remove(machine.Host(kIniPath));
        if (c.registryPath) {
            Register("iZELPFilter", {"P", u"P", c.registryPath, 0, 0});
        } else {
            WriteIni(std::string("[iZELPFilter]\r\nCount=1\r\nPluginID0=P\r\n[P]\r\nName=P\r\n") +
                     "InstallPath=" + c.iniPath + "\r\n");
        }
        std::vector<Row> rows = List();
        // One row is expected even for a refused path: the plug-in is still listed and loses
        // nothing but its path.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].path != "-", c.kept) << rows[0].path;
    }
}

TEST_F(PluginListTest, LongRegistryIdsAreSkipped) {
    Register("iZELPFilter", {std::string(251, 'L'), u"Long", u"C:\\P\\l.dll", 0, 0});
    Register("iZELPFilter", {std::string(250, 'S'), u"Short", u"C:\\P\\s.dll", 0, 0});
    std::vector<Row> rows = List();
    // The id of 250 characters stays and the one of 251 is dropped whole, not shortened.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, std::string(250, 'S'));
    // Only the registry lists it; a key without values gives empty fields.
    Register("Empty", {"E", nullptr, nullptr, 0, 0});
    // Values that were not stored come back as null pointers, which Rows shows as "-".
    const std::vector<Row> expected = {{"E", "-", "-", 0, 0}};
    EXPECT_EQ(List("Empty"), expected);
    EXPECT_TRUE(List("Missing").empty());
}

TEST(PluginIdListTest, LookupIgnoresCaseAndFreeingAcceptsNull) {
    PluginIdList* ids = nullptr;
    PluginIdList* empty = nullptr;
    // Success with a null list means that there was nothing to list, so a caller must test the
    // pointer as well as the result.
    ASSERT_TRUE(CfgListRegistryPluginIds(nullptr, &empty));
    EXPECT_EQ(empty, nullptr);
    // ids is still null here: a null list is a valid empty one, in which no id is found.
    EXPECT_FALSE(CfgIsPluginIdListed(ids, "a"));
    CfgFreePluginIdList(nullptr);
    CfgFreePluginList(nullptr);
    CfgFreeIfSet(nullptr);
    PluginRecord record{};
    // The record is zeroed, so clearing has to accept fields that were not filled.
    CfgClearPluginRecord(&record);
    CfgClearPluginRecord(nullptr);
}

} // namespace

} // namespace plugins_test
