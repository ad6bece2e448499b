// The bundled sample printers through the settings interface, as a program
// meets them: every status item read and written back, every value a caps
// list offers set and read back, every caps item and the aggregate of all
// of them.  A refusal is expected only where the printer lacks the function
// (a monochrome engine has no colour settings, a printer without finisher
// no folding, ...); any other refusal means the description and the
// interface disagree.
#include "api/api_caps.h"
#include "api/api_caps_aggregate.h"
#include "api/api_devmode.h"
#include "api/api_item_tables.h"
#include "api/api_session.h"
#include "api/api_status.h"
#include "api/api_status_records.h"
#include "api/api_support.h"
#include "build_paths.h"
#include "config/cfg_device_config.h"
#include "context/context_open.h"
#include "description/command_table.h"
#include "description/desc_image.h"
#include "description/node_queries.h"
#include "description/option_lists.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/item_ids.h"
#include "settings/settings_block.h"
#include "settings/vocab_lookup.h"
#include "tests/support/fixture_printer.h"
#include "tests/ui/ui_entry_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace api_sample_printers_test {

namespace {

namespace fs = std::filesystem;

struct SamplePrinter {
    const char* folder; // under data/
    // Status items the printer refuses, because it lacks their function.
    std::set<DWORD> refusedStatus;
    // Caps items that answer -1 on this printer by design.
    std::set<DWORD> failingCaps;
    // Installed options an administrator changes in the device settings.
    std::vector<std::pair<SettingItem, LONG_PTR>> installedChanges;
};
void PrintTo(const SamplePrinter& p, std::ostream* out) {
    *out << p.folder;
}

// The name, description and files of a driver folder's manifest.
struct Manifest {
    std::string name;
    std::string data;
    std::vector<std::string> files;
};

Manifest ReadManifest(const std::string& folder) {
    Manifest m;
    std::ifstream in(folder + "/driver.conf");
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "name") {
            m.name = value;
        } else if (key == "data") {
            m.data = value;
        }
        if ((key == "data" || key == "help" || key == "dependent") &&
            fs::exists(folder + "/" + value)) {
            m.files.push_back(value);
        }
    }
    return m;
}

// A machine with the sample driver's data files and one printer of it,
// and a session of the settings interface on that printer at version 16.
class SamplePrinterApiTest : public zelp::test::MachineTest,
                             public ::testing::WithParamInterface<SamplePrinter> {
  protected:
    void SetUp() override {
        const std::string folder = std::string(ZELP_SOURCE_DIR) + "/data/" + GetParam().folder;
        manifest = ReadManifest(folder);
        ASSERT_FALSE(manifest.name.empty());
        const std::string dir = machine.Host(u"C:\\Windows\\System32\\spool\\drivers\\x64");
        fs::create_directories(dir);
        for (const char* f : {"zelpgr.dll", "zelpui.dll"}) {
            zelp::test::WriteHostFile(dir + "/" + f, "");
        }
        for (const std::string& f : manifest.files) {
            fs::copy_file(folder + "/" + f, dir + "/" + f, fs::copy_options::overwrite_existing);
        }
        std::u16string driver(manifest.name.begin(), manifest.name.end());
        std::u16string data(manifest.data.begin(), manifest.data.end());
        name = driver;
        HANDLE added = zelp::test::AddFixturePrinter(name, driver, data);
        ASSERT_NE(added, nullptr);
        ClosePrinter(added);
        // The data files where the spooler keeps the driver's files.
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &defaults));
        DWORD needed = 0;
        GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
        std::vector<BYTE> bytes(needed);
        ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 3, bytes.data(), needed, &needed));
        ClosePrinter(printer);
        const std::u16string dataPath = reinterpret_cast<DRIVER_INFO_3W*>(bytes.data())->pDataFile;
        const std::string driverDir = machine.Host(dataPath.substr(0, dataPath.rfind(u'\\')));
        for (const std::string& f : manifest.files) {
            fs::copy_file(folder + "/" + f, driverDir + "/" + f,
                          fs::copy_options::overwrite_existing);
        }

        *ApiGetVersionBlock() = ApiVersionBlock{{}, {}, kApiInitialVersion, kApiNewestVersion};
        ASSERT_EQ(ApiCheckApiVersion(manifest.name.c_str()), 16);
        handle = ApiEnable(manifest.name.c_str());
        ASSERT_NE(handle, 0u);
        const ApiInitRecord record{0, 16};
        ApiInit(1, &record);
    }
    void TearDown() override {
        if (handle != 0) {
            ApiDisable(handle);
        }
        StgFlushContextCaches(TRUE);
    }

    // The status items the session offers, by caps item 0.
    std::vector<DWORD> AvailableStatusItems() {
        BYTE bitmap[64] = {};
        EXPECT_EQ(ApiGetCaps(handle, 0, bitmap), 64);
        std::vector<DWORD> ids;
        for (DWORD id = 1; id <= 512; ++id) {
            if (ApiTestItemBit(bitmap, id)) {
                ids.push_back(id);
            }
        }
        return ids;
    }
    // The values of a value-list caps item (empty when it offers none).
    std::vector<DWORD> CapsValues(DWORD caps) {
        const INT count = ApiGetCaps(handle, caps, nullptr);
        if (count <= 0) {
            return {};
        }
        std::vector<DWORD> values(static_cast<std::size_t>(count) + 1);
        const INT answer = ApiGetCaps(handle, caps, values.data());
        values.resize(answer > 0 ? static_cast<std::size_t>(answer) : 0);
        return values;
    }
    static DWORD Level(DWORD item) {
        const StatusItemRecord* row = ApiFindStatusItem(item);
        return row != nullptr ? row->level : 0;
    }
    INT Get(DWORD item, std::vector<BYTE>& record) {
        record.assign(kRecordBytes, 0);
        const DWORD level = Level(item);
        std::memcpy(record.data(), &level, sizeof level);
        return ApiGetStatus(handle, item, record.data(), level);
    }
    INT Set(DWORD item, std::vector<BYTE>& record) {
        return ApiSetStatus(handle, item, record.data(), nullptr, 0);
    }
    static DWORD Word(const std::vector<BYTE>& record, std::size_t offset) {
        DWORD v = 0;
        std::memcpy(&v, record.data() + offset, sizeof v);
        return v;
    }
    static void PutWord(std::vector<BYTE>& record, std::size_t offset, DWORD v) {
        std::memcpy(record.data() + offset, &v, sizeof v);
    }
    bool Refused(DWORD item) const { return GetParam().refusedStatus.count(item) != 0; }
    std::string ListDisagreements();
    // What a program does first on a printer whose description has the
    // user quality box (caps item 270): it picks a quality of its own,
    // the current settings kept as one (160, the first value caps item
    // 271 lists), in which alone it may set the resolution and the colour
    // adjustments.  False when the printer has no such box.
    bool PickOwnQuality() {
        if (ApiGetCaps(handle, kUserQualityCaps, nullptr) <= 0) {
            return false;
        }
        std::vector<BYTE> record;
        EXPECT_GT(Get(kQualityMacro, record), 0);
        PutWord(record, kUserQualityWord, kOwnQuality);
        PutWord(record, kEnabledWord, 1);
        EXPECT_NE(Set(kQualityMacro, record), -1)
            << "the program's own quality, last error " << ApiGetLastError(handle);
        return true;
    }

    static constexpr DWORD kQualityMacro = 262;
    static constexpr DWORD kUserQualityCaps = 270;
    static constexpr DWORD kOwnQuality = 160;
    static constexpr std::size_t kUserQualityWord = 12;
    static constexpr std::size_t kEnabledWord = 28;

    static constexpr std::size_t kRecordBytes = 1024;
    Manifest manifest;
    std::u16string name;
    DWORD handle = 0;
};

// Items that read what the record names or the printer stores: a settings
// file (1), the stored custom watermark (16), a stored preset (56), a tray
// (63).
const std::set<DWORD> kNeedsInput = {1, 16, 56, 63};
// The quality macros and their settings: print quality, colour balance,
// the user quality (32 to 39 the saved ones) and whether it is used.
constexpr DWORD kQualityMacroItem = 262;
constexpr SettingItem kPrintMacro = SettingItem::zdmPrintMacro;
constexpr SettingItem kBalanceMacro = SettingItem::zdmBalanceMacro;
constexpr SettingItem kUserPrintMacro = SettingItem::zdmUserPrintMacro;
constexpr SettingItem kUseUserMacro = SettingItem::zdmUseUserMacro;
constexpr DWORD kFirstUserQuality = 32;

// Every status item reads, and what it reads it takes back unchanged; an
// item of a function the printer lacks refuses the set (or, without a
// setter, the read).
constexpr DWORD kStapleStatusItem = 20;
constexpr DWORD kPunchStatusItem = 21;

TEST_P(SamplePrinterApiTest, EveryStatusItemReadsAndTakesBackWhatItRead) {
    PickOwnQuality();
    for (const DWORD id : AvailableStatusItems()) {
        const StatusItemRecord* row = ApiFindStatusItem(id);
        ASSERT_NE(row, nullptr) << id;
        if (row->getter == nullptr || kNeedsInput.count(id) != 0) {
            continue;
        }
        std::vector<BYTE> record;
        const INT size = Get(id, record);
        if (Refused(id) && (row->setter == nullptr || size == -1)) {
            EXPECT_EQ(size, -1) << "status item " << id << " is offered on this printer";
            continue;
        }
        ASSERT_GT(size, 0) << "status item " << id << " refused, last error "
                           << ApiGetLastError(handle);
        if (row->setter == nullptr) {
            continue;
        }
        std::vector<BYTE> again = record;
        const INT set = Set(id, again);
        if (Refused(id)) {
            // Stapling or punching switched off is taken also where the
            // printer cannot staple or punch.
            const bool off =
                (id == kStapleStatusItem || id == kPunchStatusItem) && Word(record, 28) == 0;
            EXPECT_EQ(set != -1, off) << "status item " << id << " is offered on this printer";
            continue;
        }
        EXPECT_NE(set, -1) << "status item " << id << " refuses what it read, last error "
                           << ApiGetLastError(handle);
        std::vector<BYTE> after;
        ASSERT_GT(Get(id, after), 0) << id;
        EXPECT_EQ(after, record) << "status item " << id << " changed by its own record";
    }
}

// A status item, the record word that carries its value, the caps item that
// lists the values, the setting the value is stored in and whether the record
// has a switch word at 28.
struct ValueWalk {
    DWORD status;
    std::size_t offset;
    DWORD caps;
    SettingItem setting;
    bool switched;
    // The caps list is made from the printer's description (its options, or
    // the resolution codes of its resolutions): every value it offers must
    // be taken.
    bool described = false;
};
constexpr ValueWalk kValueWalks[] = {
    {2, 4, 2, SettingItem::dmDefaultSource, false},           // paper source
    {3, 4, 4, SettingItem::zdmMediaType, false},              // media type
    {4, 4, 6, SettingItem::zdmOutputTrayID, false},           // output tray
    {5, 4, 107, SettingItem::dmColor, false},                 // colour
    {8, 4, 15, SettingItem::zdmOutPaperSize, false},          // output paper size
    {13, 4, 56, SettingItem::zdmMarkPaperType, true},         // mark paper type
    {15, 4, 103, SettingItem::zdmDuplexType, true},           // duplex type
    {19, 4, 39, SettingItem::zdmSortType, true},              // sort type
    {20, 4, 40, SettingItem::zdmStapleType, true},            // staple position
    {21, 4, 41, SettingItem::zdmPunchType, true},             // punch position
    {27, 4, 47, SettingItem::zdmExtPrintArea, false},         // print area
    {34, 4, 54, SettingItem::zdmDstResolutionW, false, true}, // resolution code
    {262, 4, 266, SettingItem::zdmPrintMacro, false, true},   // print quality macro
    {262, 8, 268, SettingItem::zdmBalanceMacro, false, true}, // colour balance macro
    {264, 4, 275, SettingItem::zdmTonerSave, true, true},     // toner saving level
};

// Every value a caps list offers that the printer's description offers too
// is taken by its status item and read back.  (The lists other than paper
// source, media, output size and duplex type come from the built-in value
// lists of the settings, which may also name values a printer's
// description does not offer: those the setters refuse.)
TEST_P(SamplePrinterApiTest, EveryOfferedValueIsTakenAndReadBack) {
    SettingContext* ctx = ApiGetSessionContext(handle);
    PickOwnQuality();
    int taken = 0;
    for (const ValueWalk& walk : kValueWalks) {
        if (Refused(walk.status)) {
            continue;
        }
        std::vector<BYTE> base;
        ASSERT_GT(Get(walk.status, base), 0) << walk.status;
        for (const DWORD value : CapsValues(walk.caps)) {
            bool described = walk.described;
            if (!described) {
                const ApiSessionPrinter open(ctx);
                described = ApiStatusValueAllowed(ctx, walk.setting, value) != FALSE;
            }
            if (!described) {
                continue;
            }
            std::vector<BYTE> record = base;
            PutWord(record, walk.offset, value);
            if (walk.switched) {
                PutWord(record, 28, 1);
            }
            if (walk.status == kQualityMacroItem) {
                PutWord(record, kEnabledWord, 0); // a print quality, not a user quality
            }
            EXPECT_NE(Set(walk.status, record), -1)
                << "status item " << walk.status << " refuses " << value << " of caps item "
                << walk.caps << ", last error " << ApiGetLastError(handle);
            std::vector<BYTE> after;
            ASSERT_GT(Get(walk.status, after), 0) << walk.status;
            EXPECT_EQ(Word(after, walk.offset), value)
                << "status item " << walk.status << " after setting " << value;
            ++taken;
        }
        std::vector<BYTE> restore = base;
        EXPECT_NE(Set(walk.status, restore), -1) << walk.status;
    }
    EXPECT_GT(taken, 20);
}

// The on/off items whose settings only a description node offers (preview
// print, the bypass tray's own paper direction with that direction, paper
// face, page separation, colour matching by the system or by the printer)
// take each value and read it back where the printer offers them.
struct OnOffWalk {
    DWORD status;
    DWORD value;
    DWORD second; // the record word at 8 (the bypass tray's direction)
};
constexpr OnOffWalk kOnOffWalks[] = {
    {57, 1, 0}, {57, 0, 0}, {58, 1, 1},  {58, 1, 0},  {58, 0, 0},  {72, 1, 0},  {72, 0, 0},
    {73, 1, 0}, {73, 0, 0}, {265, 1, 0}, {265, 0, 0}, {268, 1, 0}, {268, 0, 0},
};

TEST_P(SamplePrinterApiTest, EveryOnOffItemTakesBothValues) {
    PickOwnQuality();
    int taken = 0;
    for (const OnOffWalk& walk : kOnOffWalks) {
        std::vector<BYTE> record;
        if (Refused(walk.status)) {
            continue;
        }
        ASSERT_GT(Get(walk.status, record), 0) << walk.status;
        PutWord(record, 4, walk.value);
        PutWord(record, 8, walk.second);
        EXPECT_NE(Set(walk.status, record), -1)
            << "status item " << walk.status << " refuses " << walk.value << "/" << walk.second
            << ", last error " << ApiGetLastError(handle);
        std::vector<BYTE> after;
        ASSERT_GT(Get(walk.status, after), 0) << walk.status;
        EXPECT_EQ(Word(after, 4), walk.value) << "status item " << walk.status;
        if (walk.value != 0 && walk.status == 58) {
            EXPECT_EQ(Word(after, 8), walk.second) << "status item 58's direction";
        }
        ++taken;
    }
    EXPECT_GE(taken, 9);
}

// Every caps item answers, a list into a buffer of the size it asked for,
// and the aggregate of all caps items is built and freed.
TEST_P(SamplePrinterApiTest, EveryCapsItemAndTheAggregateAnswer) {
    std::vector<DWORD> ids;
    for (DWORD id = 1; id <= 127; ++id) {
        ids.push_back(id);
    }
    for (DWORD id = kApiFirstExtendedId; id <= 282; ++id) {
        ids.push_back(id);
    }
    ids.push_back(0x30000);
    const std::set<DWORD>& failing = GetParam().failingCaps;
    for (const DWORD id : ids) {
        const INT needed = ApiGetCaps(handle, id, nullptr);
        if (failing.count(id) != 0) {
            EXPECT_EQ(needed, -1) << "caps item " << id;
            continue;
        }
        EXPECT_NE(needed, -1) << "caps item " << id << ", last error " << ApiGetLastError(handle);
        const std::size_t bytes = ApiCapsBufferSize(id, needed);
        if (needed <= 0 || bytes == 0) {
            continue;
        }
        std::vector<BYTE> buffer(bytes + 64, 0xA5);
        const INT answer = ApiGetCaps(handle, id, buffer.data());
        EXPECT_NE(answer, -1) << "caps item " << id;
        EXPECT_LE(answer, needed) << "caps item " << id;
        for (std::size_t i = bytes; i < buffer.size(); ++i) {
            ASSERT_EQ(buffer[i], 0xA5) << "caps item " << id << " wrote past its size";
        }
    }
    const INT all = ApiGetCaps(handle, CapsItem::All, nullptr);
    ASSERT_NE(all, 0);
    ASSERT_NE(all, -1);
    EXPECT_EQ(ApiGetCaps(handle, CapsItem::FreeAll, ApiAllCapsFromAnswer(all)), 1);
}

// The values a choice node offers: its options, or off and on.
std::vector<DWORD> NodeChoices(const ItemNode* node) {
    const WORD type = static_cast<WORD>(DscGetNodeTypeWord(node) & 0xFF);
    std::vector<DWORD> values;
    if ((type & kDscTypePickOne) != 0) {
        for (const void* o = StgNextOption(node, nullptr); o != nullptr;
             o = StgNextOption(node, o)) {
            values.push_back(StgGetOptionValue(node, o, nullptr));
        }
    } else if (type == kDscTypeBoolean) {
        values = {0, 1};
    }
    return values;
}

// Every choice of every list, set alone from the printer's defaults with
// the rules the choice runs, leaves settings that no rule refuses; choices
// the rules refuse are not made, as the pages refuse them.
TEST_P(SamplePrinterApiTest, EveryChoiceAloneLeavesSettingsTheRulesAccept) {
    SettingContext* ctx = ApiGetSessionContext(handle);
    ASSERT_NE(ctx, nullptr);
    const ApiSessionPrinter open(ctx);
    const DescImage* image = DscContextImage(ctx);
    ASSERT_NE(image, nullptr);
    std::vector<const ItemNode*> nodes;
    for (DscNodeView n = DscImageFirstNode(image); n; n = n.next()) {
        if (!NodeChoices(reinterpret_cast<const ItemNode*>(n.at)).empty()) {
            nodes.push_back(reinterpret_cast<const ItemNode*>(n.at));
        }
    }
    ASSERT_GT(nodes.size(), 40u);
    auto symbolName = [](const ItemNode* node) {
        const SymbolRecord* s =
            StgFindSymbolById(DscNodeView{reinterpret_cast<const BYTE*>(node)}.symbol());
        return std::string(s != nullptr && s->name != nullptr ? s->name : "?");
    };
    // The nodes whose current choice the rules refuse.
    auto refused = [&]() {
        std::string list;
        for (const ItemNode* node : nodes) {
            const DWORD id = DscNodeView{reinterpret_cast<const BYTE*>(node)}.itemId();
            const std::optional<SettingItem> item = SettingItemFromNumber(id);
            if (!item) {
                list += " " + symbolName(node) + ": no item " + std::to_string(id);
                continue;
            }
            const LONG_PTR current = StgGetItemOption(ctx, *item);
            // An option's own rule refuses it; a switch is refused on while
            // its item's rule holds.
            const bool pick = (DscGetNodeTypeWord(node) & kDscTypePickOne) != 0;
            const WORD asked = pick ? static_cast<WORD>(current) : 0;
            if (current != 0 && DscIsOptionExcluded(node, asked, ctx) != 0) {
                list += " " + symbolName(node) + "=" + std::to_string(current);
            }
        }
        return list;
    };
    const std::vector<BYTE> defaults(ctx->settings->bytes,
                                     ctx->settings->bytes + StgSettingsBlockSize);
    EXPECT_EQ(refused(), "") << "the defaults";
    int made = 0;
    for (const ItemNode* node : nodes) {
        const std::optional<SettingItem> item =
            SettingItemFromNumber(DscNodeView{reinterpret_cast<const BYTE*>(node)}.itemId());
        ASSERT_TRUE(item) << symbolName(node);
        for (const DWORD value : NodeChoices(node)) {
            std::memcpy(ctx->settings->bytes, defaults.data(), defaults.size());
            // A control whose item the rules grey is not changed, nor set to
            // an option they refuse.
            const bool pick = (DscGetNodeTypeWord(node) & kDscTypePickOne) != 0;
            if (DscIsOptionExcluded(node, 0, ctx) != 0 ||
                (pick && DscIsOptionExcluded(node, static_cast<WORD>(value), ctx) != 0)) {
                continue;
            }
            StgSetItemOption(ctx, *item, static_cast<LONG_PTR>(value));
            DscRunNodeTransacts(node, ctx);
            ++made;
            EXPECT_EQ(refused(), "") << symbolName(node) << " = " << value;
        }
    }
    std::memcpy(ctx->settings->bytes, defaults.data(), defaults.size());
    EXPECT_GT(made, 100);
}

// A value list of the caps items and the status item that sets its values
// (without a punch unit the punch list names only its 0, punching off,
// which the punch status item takes while it refuses every punch type):
// the record word the value goes in, the setting it is stored in and
// whether the record has a switch word at 28 (a switched list's 0 is the
// function switched off).
struct ListAgreement {
    const char* what;
    DWORD status;
    std::size_t offset;
    DWORD caps;
    SettingItem setting;
    bool switched;
};
constexpr ListAgreement kListAgreements[] = {
    {"paper source", 2, 4, 2, SettingItem::dmDefaultSource, false},
    {"media type", 3, 4, 4, SettingItem::zdmMediaType, false},
    {"output paper size", 8, 4, 15, SettingItem::zdmOutPaperSize, false},
    {"duplex type", 15, 4, 103, SettingItem::zdmDuplexType, true},
    {"output tray", 4, 4, 6, SettingItem::zdmOutputTrayID, false},
    {"sort", 19, 4, 39, SettingItem::zdmSortType, true},
    {"staple", 20, 4, 40, SettingItem::zdmStapleType, true},
    {"punch", 21, 4, 41, SettingItem::zdmPunchType, true},
};

// The values a program could try for a list: what the list offers, what
// the setting's description node offers and what the built-in value lists
// name.
std::set<DWORD> CandidateValues(SettingContext* ctx, const ListAgreement& row,
                                const std::vector<DWORD>& offered) {
    const ApiSessionPrinter open(ctx);
    std::set<DWORD> values(offered.begin(), offered.end());
    if (const ItemNode* node = DscFindEffectiveItemNode(ctx, ItemId(row.setting))) {
        for (const DWORD v : NodeChoices(node)) {
            values.insert(v);
        }
    }
    DWORD count = 0;
    if (DscListAllowedValues(ctx, ItemId(row.setting), 0, nullptr, &count) == 1 && count > 0) {
        std::vector<INT> listed(count);
        DWORD fetched = 0;
        DscListAllowedValues(ctx, ItemId(row.setting), count, listed.data(), &fetched);
        for (DWORD n = 0; n < fetched && n < count; ++n) {
            values.insert(static_cast<DWORD>(listed[n]));
        }
    }
    if (row.switched) {
        values.insert(0);
    }
    return values;
}

// Each list against its status item: the values the list names that the
// item refuses or does not read back, the values the item takes that the
// list does not name, and values named twice.  Empty when they agree.
std::string SamplePrinterApiTest::ListDisagreements() {
    std::ostringstream out;
    SettingContext* ctx = ApiGetSessionContext(handle);
    for (const ListAgreement& row : kListAgreements) {
        const std::vector<DWORD> offered = CapsValues(row.caps);
        const std::set<DWORD> named(offered.begin(), offered.end());
        if (named.size() != offered.size()) {
            out << " " << row.what << ": a value named twice;";
        }
        std::vector<BYTE> base;
        const bool readable = Get(row.status, base) > 0;
        // A printer that lacks the function (staple without a finisher)
        // refuses its item whole, off included; its list names no more
        // than the off value.
        if (readable && Refused(row.status)) {
            std::vector<BYTE> same = base;
            if (Set(row.status, same) == -1) {
                if (offered.size() > 1 || (offered.size() == 1 && offered[0] != 0)) {
                    out << " " << row.what << ": values named for a function the printer lacks;";
                }
                continue;
            }
        }
        for (const DWORD value : CandidateValues(ctx, row, offered)) {
            bool taken = false;
            if (readable) {
                std::vector<BYTE> record = base;
                if (row.switched && value == 0) {
                    PutWord(record, 28, 0);
                } else {
                    PutWord(record, row.offset, value);
                    if (row.switched) {
                        PutWord(record, 28, 1);
                    }
                }
                taken = Set(row.status, record) != -1;
                std::vector<BYTE> after;
                if (taken && Get(row.status, after) > 0) {
                    const bool off = row.switched && Word(after, 28) == 0;
                    const DWORD read = off ? 0 : Word(after, row.offset);
                    if (read != value) {
                        out << " " << row.what << " " << value << " reads back as " << read << ";";
                    }
                }
                std::vector<BYTE> restore = base;
                Set(row.status, restore);
            }
            if (taken && named.count(value) == 0) {
                out << " " << row.what << " " << value << " taken but not named;";
            }
            if (!taken && named.count(value) != 0) {
                out << " " << row.what << " " << value << " named but refused;";
            }
        }
    }
    return out.str();
}

// A program that sets a value a caps list offered has it taken, and every
// value it can set is offered: on the printer as installed, and after an
// administrator changed its installed options in the device settings.
// The quality macros read, before any set, what the printer's settings
// hold: the user quality a sheet opened on the printer shows and a job
// printed with its device mode carries.
TEST_P(SamplePrinterApiTest, QualityMacrosReadTheSettingsBeforeAnySet) {
    std::vector<BYTE> read;
    ASSERT_GT(Get(kQualityMacroItem, read), 0);
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &defaults));
    SettingContext* sheet = StgOpenContext(printer, printer, nullptr, kKindGeneral);
    ASSERT_NE(sheet, nullptr);
    const SettingItem settings[] = {kPrintMacro, kBalanceMacro, kUserPrintMacro, kUseUserMacro};
    const std::size_t offsets[] = {4, 8, 12, 28};
    for (std::size_t n = 0; n < std::size(settings); ++n) {
        EXPECT_EQ(Word(read, offsets[n]), static_cast<DWORD>(StgGetItem(sheet, settings[n])))
            << "setting " << settings[n];
    }
    EXPECT_GE(Word(read, 12), kFirstUserQuality) << "the user quality";
    StgCloseContext(sheet);
    ClosePrinter(printer);
    std::vector<BYTE> devmode(StgDevmodeSize);
    ASSERT_EQ(ApiGetDevmode(handle, kApiDevmodeFresh, devmode.data()),
              static_cast<INT>(StgDevmodeSize));
    const ItemRecord* user = StgFindItem(ApiGetSessionContext(handle), kUserPrintMacro);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(devmode[user->offset], Word(read, 12)) << "the device mode a job prints with";
}

// Both samples have the user quality box: a program sets the resolution
// (status item 34) only in a quality of its own; picked, the quality takes
// it; a saved place picked instead locks it again.
TEST_P(SamplePrinterApiTest, TheResolutionWaitsForTheProgramsOwnQuality) {
    ASSERT_EQ(ApiGetCaps(handle, kUserQualityCaps, nullptr), 1);
    const std::vector<DWORD> saved = CapsValues(271);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.front(), kOwnQuality);
    constexpr DWORD kResolutionItem = 34;
    std::vector<BYTE> resolution;
    ASSERT_GT(Get(kResolutionItem, resolution), 0);
    std::vector<BYTE> again = resolution;
    EXPECT_EQ(Set(kResolutionItem, again), -1);
    EXPECT_EQ(ApiGetLastError(handle), 1000u);
    ASSERT_TRUE(PickOwnQuality());
    std::vector<BYTE> quality;
    ASSERT_GT(Get(kQualityMacro, quality), 0);
    EXPECT_EQ(Word(quality, kUserQualityWord), kOwnQuality);
    EXPECT_EQ(Word(quality, kEnabledWord), 1u);
    again = resolution;
    EXPECT_NE(Set(kResolutionItem, again), -1) << "last error " << ApiGetLastError(handle);
    PutWord(quality, kUserQualityWord, kFirstUserQuality + 1);
    ASSERT_NE(Set(kQualityMacro, quality), -1) << "last error " << ApiGetLastError(handle);
    again = resolution;
    EXPECT_EQ(Set(kResolutionItem, again), -1);
    EXPECT_EQ(ApiGetLastError(handle), 1000u);
}

TEST_P(SamplePrinterApiTest, CapsListsNameWhatTheStatusItemsTake) {
    EXPECT_EQ(ListDisagreements(), "") << "as installed";
    ASSERT_NE(CapsValues(2).size(), 0u);
    auto lists = [this] {
        std::vector<std::vector<DWORD>> all;
        for (const ListAgreement& row : kListAgreements) {
            all.push_back(CapsValues(row.caps));
        }
        return all;
    };
    const std::vector<std::vector<DWORD>> installed = lists();
    // The device settings store the installed options; a program's next
    // session finds them.
    ApiDisable(handle);
    handle = 0;
    StgFlushContextCaches(TRUE);
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &defaults));
    SettingContext* device = StgOpenContext(printer, printer, nullptr, kKindGeneral);
    ASSERT_NE(device, nullptr);
    std::string changed;
    for (const auto& [item, value] : GetParam().installedChanges) {
        StgSetItem(device, item, value);
        changed += " " + std::to_string(ItemId(item)) + "=" + std::to_string(value);
    }
    EXPECT_TRUE(CfgSaveDeviceItemsAndFonts(printer, device));
    StgCloseContext(device);
    ClosePrinter(printer);
    StgFlushContextCaches(TRUE);
    handle = ApiEnable(manifest.name.c_str());
    ASSERT_NE(handle, 0u);
    const ApiInitRecord record{0, 16};
    ApiInit(1, &record);
    SettingContext* ctx = ApiGetSessionContext(handle);
    for (const auto& [item, value] : GetParam().installedChanges) {
        EXPECT_EQ(StgGetItem(ctx, item), value) << "installed option " << item;
    }
    EXPECT_NE(lists(), installed) << "the lists do not follow" << changed;
    EXPECT_EQ(ListDisagreements(), "") << "with" << changed;
}

constexpr SettingItem kDuplexUnit = SettingItem::zdmSourceOptionTypeDuplex;
constexpr SettingItem kLargeCapacityTray = SettingItem::zdmSourceOptionTypeLCT1;

const SamplePrinter kSamplePrinters[] = {
    // The monochrome office printer: no duplex or punch unit or finisher
    // installed (so no staple either), no stored custom watermark, no colour
    // settings (its colour mode, black and white, is still taken), no merge
    // jobs or index paper; user authentication is off.  Caps
    // items that answer -1 by design: the emulation list of the model
    // variant this build's model record names (45).  Neither sample prints
    // a header or footer (47).
    {"sample",
     {15, 20, 21, 29, 35, 38, 39,  40,  41,  42,  43,  46, 47,
      49, 51, 59, 62, 69, 79, 257, 265, 266, 267, 268, 269},
     {45},
     // The duplex unit and the large-capacity tray added.
     {{kDuplexUnit, 1}, {kLargeCapacityTray, 1}}},
    // The colour multifunction printer: Z-fold, edge, corner and crop marks
    // and creep margins, but no folding unit's folds, margin overlap or
    // merge jobs; the colour modes and the colour-matching mode, type and
    // intent have no option constants in this build's vocabulary; user
    // authentication is off.
    {"sample-color",
     {29, 39, 47, 59, 62, 69, 79, 266, 267, 269},
     {45},
     // The duplex unit taken out, the large-capacity tray added.
     {{kDuplexUnit, 0}, {kLargeCapacityTray, 1}}},
};

// Both driver folders install into the one driver directory of the
// spooler: a file both name must be the same file, or the second printer
// added would change the first one's; the shared model ini names both.
TEST(SamplePrinterFoldersTest, SharedFilesAreTheSameBytes) {
    const std::string data = std::string(ZELP_SOURCE_DIR) + "/data/";
    std::map<std::string, std::string> seen; // file -> folder that has it
    for (const SamplePrinter& p : kSamplePrinters) {
        const Manifest m = ReadManifest(data + p.folder);
        ASSERT_FALSE(m.name.empty()) << p.folder;
        for (const std::string& f : m.files) {
            const auto [it, first] = seen.emplace(f, p.folder);
            if (!first) {
                EXPECT_EQ(zelp::test::ReadHostFile(data + p.folder + "/" + f),
                          zelp::test::ReadHostFile(data + it->second + "/" + f))
                    << f << " differs between " << p.folder << " and " << it->second;
            }
        }
        const std::string models = zelp::test::ReadHostFile(data + p.folder + "/ZLMODEL1.ini");
        const std::string key = m.data.substr(0, m.data.rfind('.'));
        EXPECT_NE(models.find("\r\n" + m.name + "=" + key + "\r\n"), std::string::npos) << m.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, SamplePrinterApiTest, ::testing::ValuesIn(kSamplePrinters),
                         [](const ::testing::TestParamInfo<SamplePrinter>& info) {
                             std::string n = info.param.folder;
                             for (char& c : n) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return n;
                         });

} // namespace

} // namespace api_sample_printers_test
