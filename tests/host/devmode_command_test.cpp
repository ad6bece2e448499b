// zelphost devmode shows the sample printer's device mode and writes values
// through validation; zelphost settings lists the validated values.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include "config/cfg_public_field_ranges.h"
#include "settings/item_table.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace devmode_command_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";

class DevmodeCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
    static bool Has(const HostResult& r, const std::string& text) {
        return r.both().find(text) != std::string::npos;
    }
    // devmode NAME --set PAIR for each pair.
    static HostResult Set(const std::vector<std::string>& pairs) {
        std::vector<std::string> args{"devmode", kPrinter};
        for (const std::string& pair : pairs) {
            args.push_back("--set");
            args.push_back(pair);
        }
        return RunHost(args);
    }
};

// Adding the printer set it up and stored the driver's default device mode,
// whose paper follows the user's region (Letter here).
TEST_F(DevmodeCommandTest, ShowsPublicFieldsAndTheStamp) {
    const HostResult r = RunHost({"devmode", kPrinter});
    ASSERT_EQ(r.status, 0) << r.both();
    for (const char* line :
         {"built from:       the printer's stored device mode", "  dmSize                 220",
          "  dmPaperSize            1\n", "  signature              \"ZELP\"",
          "  version                322 (3.22)", "  area offsets           0 1236 6500",
          "  model code, variant    186, 1", "  identity               this driver's (exact)"}) {
        EXPECT_TRUE(Has(r, line)) << line << "\n" << r.both();
    }
}

TEST_F(DevmodeCommandTest, SetWritesThroughValidationAndStores) {
    struct Case {
        std::vector<std::string> set;
        int status;
        std::vector<std::string> output;
        std::string paper, copies; // the stored device mode afterwards
    } cases[] = {
        {{"dmCopies=1000"},
         1,
         {"refused: dmCopies=1000 breaks the description's ZPD_IDC_PRESET_EDIT_COPIES: it takes "
          "a number from 1 to 999; nothing stored"},
         "1",
         "1"},
        {{"zdmDstResolutionW=333"},
         1,
         {"refused: zdmDstResolutionW=333 breaks the description's ZPD_zdmDstResolutionW: it "
          "takes one of "},
         "1",
         "1"},
        {{"zdmGammaC=12"}, 1, {"refused: zdmGammaC=12 breaks the item's built-in rule"}, "1", "1"},
        {{"nosuch=1"}, 1, {"no setting item \"nosuch\""}, "1", "1"},
        {{"dmCopies=abc"},
         1,
         {"\"abc\" is not a value of dmCopies; dmCopies takes a number from 1 to 999"},
         "1",
         "1"},
        // A postcard is fed from the bypass tray: the rules change the source.
        {{"dmPaperSize=IDS_PAPERSIZE_43", "dmCopies=5"},
         0,
         {"set      dmPaperSize                  43", "set      dmCopies                     5",
          "changed  dmDefaultSource              7 -> 4",
          "stored as the printer's default device mode"},
         "43",
         "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set.front());
        const HostResult r = Set(c.set);
        EXPECT_EQ(r.status, c.status) << r.both();
        for (const std::string& line : c.output) {
            EXPECT_TRUE(Has(r, line)) << line << "\n" << r.both();
        }
        const HostResult shown = RunHost({"devmode", kPrinter});
        EXPECT_TRUE(Has(shown, "  dmPaperSize            " + c.paper + "\n")) << shown.both();
        EXPECT_TRUE(Has(shown, "  dmCopies               " + c.copies + "\n")) << shown.both();
    }
    // The stored device mode is the driver's own and is adopted.
    const HostResult shown = RunHost({"devmode", kPrinter});
    EXPECT_TRUE(Has(shown, "built from:       the printer's stored device mode"));
    EXPECT_TRUE(Has(shown, "identity               this driver's (exact)"));
}

// The width of a public field's storage, to pick values it can hold.
bool Holds(const ItemRecordStatic& row, long long v) {
    const DWORD type = StgDescriptorType(static_cast<ValueDescriptor>(row.descriptor));
    return type == kValueInt16    ? v >= -32768 && v <= 32767
           : type == kValueUInt16 ? v >= 0 && v <= 65535
                                  : v >= 0 && v <= 0xFFFFFFFFLL;
}

// Every public field with a range refuses the values just outside it (and
// the scale its odd ones), naming the field, on both roads that set one by
// name; the stored device mode stays as it was and no job is made.
TEST_F(DevmodeCommandTest, APublicFieldTakesOnlyItsRange) {
    const std::string before = RunHost({"devmode", kPrinter}).out;
    int tried = 0;
    for (DWORD id = 1; id <= 34; ++id) {
        StgPublicFieldRange r;
        if (!StgGetPublicFieldRange(nullptr, id, &r))
            continue;
        const ItemRecordStatic& row = kItemTable[id - 1];
        ASSERT_EQ(row.id, id);
        const std::string name(row.name, row.name + std::char_traits<char16_t>::length(row.name));
        std::vector<long long> outside = {static_cast<long long>(r.low) - 1,
                                          static_cast<long long>(r.high) + 1,
                                          static_cast<long long>(r.secondHigh) + 1,
                                          -32768,
                                          -1,
                                          0};
        for (const long long v : outside) {
            if (!Holds(row, v) || StgIsInPublicFieldRange(nullptr, id, static_cast<LONG_PTR>(v)))
                continue;
            const std::string pair = name + "=" + std::to_string(v);
            SCOPED_TRACE(pair);
            ++tried;
            const HostResult set = Set({pair});
            EXPECT_EQ(set.status, 1) << set.both();
            EXPECT_NE(set.err.find("refused: " + pair), std::string::npos) << set.err;
            // What the field takes: its range, or the description's options
            // where the description governs it.
            EXPECT_NE(set.err.find(" takes "), std::string::npos) << set.err;
        }
    }
    EXPECT_GT(tried, 40);
    EXPECT_EQ(RunHost({"devmode", kPrinter}).out, before);
    for (const char* value : {"-32768", "0", "-1", "1001"}) {
        const HostResult set = Set({std::string("dmScale=") + value});
        EXPECT_NE(set.err.find("dmScale takes a number from 1 to 1000"), std::string::npos)
            << set.both();
        const HostResult print =
            RunHost({"print", kPrinter, "--set", std::string("dmScale=") + value});
        EXPECT_EQ(print.status, 1) << print.both();
        EXPECT_NE(print.err.find("dmScale takes a number from 1 to 1000"), std::string::npos)
            << print.both();
        EXPECT_EQ(print.out.find("spooled"), std::string::npos) << print.out;
    }
    EXPECT_EQ(RunHost({"devmode", kPrinter, "--set", "dmScale=1000"}).status, 0);
}

// A value the printer's rules replace is not kept silently: "set" shows what
// was asked, stderr says what replaced it; a value kept gets no such line.
// The monochrome sample has no duplex unit.
TEST_F(DevmodeCommandTest, AReplacedValueIsToldOnStderr) {
    const std::string replaced = "dmDuplex=2 was replaced by 1";
    for (const char* verb : {"devmode", "print"}) {
        SCOPED_TRACE(verb);
        const HostResult r =
            RunHost({verb, kPrinter, "--set", "dmDuplex=2", "--set", "dmCopies=3"});
        ASSERT_EQ(r.status, 0) << r.both();
        EXPECT_TRUE(Has(r, std::string("zelphost: ") + verb + ": " + replaced)) << r.both();
        EXPECT_NE(r.err.find(replaced), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("dmCopies"), std::string::npos) << r.err;
    }
    const HostResult set = Set({"dmDuplex=2"});
    EXPECT_TRUE(Has(set, "set      dmDuplex                     2")) << set.both();
    EXPECT_TRUE(Has(set, "changed  dmDuplex                     2 -> 1")) << set.both();
    const HostResult kept = RunHost({"print", kPrinter, "--set", "dmCopies=3"});
    ASSERT_EQ(kept.status, 0) << kept.both();
    EXPECT_EQ(kept.err.find("replaced"), std::string::npos) << kept.err;
}

TEST_F(DevmodeCommandTest, WrongUsageChangesNothing) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"devmode", kPrinter, "--set", "dmCopies"},
          {"devmode", kPrinter, "--set", "=5"},
          {"devmode", kPrinter, "--set"},
          {"devmode", kPrinter, "dmCopies=5"},
          {"devmode"}}) {
        SCOPED_TRACE(args.back());
        const HostResult r = RunHost(args);
        EXPECT_EQ(r.status, 2) << r.both();
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    const HostResult shown = RunHost({"devmode", kPrinter});
    EXPECT_TRUE(Has(shown, "built from:       the printer's stored device mode")) << shown.both();
    EXPECT_TRUE(Has(shown, "  dmPaperSize            1\n")) << shown.both();
    EXPECT_TRUE(Has(shown, "  dmCopies               1\n")) << shown.both();
}

TEST_F(DevmodeCommandTest, SettingsListSymbolsAndOptionNames) {
    const HostResult r = RunHost({"settings", kPrinter});
    ASSERT_EQ(r.status, 0) << r.both();
    for (const char* line :
         {"    8  dmPaperSize                      1              "
          "ZPD_IDC_PRESET_CHOICE_PAPERSIZE      IDS_PAPERSIZE_1",
          "   35  zdmMachineID                     186            ZPD_zdmMachineID"}) {
        EXPECT_TRUE(Has(r, line)) << line;
    }
}

} // namespace

} // namespace devmode_command_test
