// What a person keeps for later comes back, or the person is told why not:
// Printing Preferences kept for the user who pressed OK (their new
// documents and plain prints start from them, other users' do not); the
// administrator's default lock holding a user's new documents at the
// settings of the lock's moment; the name a person signs in with reaching
// their jobs on a printer without a job-control component, its password
// kept nowhere; a stored job's password that stays with the user who typed
// it, told to another user who prints the device mode; and a named custom
// size redefined under a stored document, told at the print.
#include "tests/journeys/journey_machine.h"
#include "tests/journeys/print_road.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kept_settings_journey_test {
namespace {

using zelp::journey_test::FactsOf;
using zelp::journey_test::InstallSheetHost;
using zelp::journey_test::kMachineLanguages;
using zelp::journey_test::MachineLanguage;
using zelp::test::HostResult;
using zelp::test::ReadHostFile;
using zelp::test::RunHost;
using zelp::test::TempMachine;
using zelp::test::WriteHostFile;

constexpr const char* kMono = "ZELP Sample 186";
constexpr const char* kColour = "ZELP Sample 186 C";

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The machine with the property-sheet host and one sample printer, added by
// the administrator.
::testing::AssertionResult AddSample(const TempMachine& machine, const char* printer) {
    if (auto host = InstallSheetHost(machine); !host)
        return host;
    return zelp::journey_test::AddPrinter(
        printer, printer == std::string(kMono) ? "data/sample" : "data/sample-color");
}

// The machine's user from now on.
::testing::AssertionResult SignIn(const TempMachine& machine, const std::string& user,
                                  bool administrator) {
    const HostResult r = RunHost({"machine", "init", machine.root(), "--user", user,
                                  administrator ? "--admin" : "--no-admin"});
    if (r.status != 0)
        return ::testing::AssertionFailure() << r.both();
    return ::testing::AssertionSuccess();
}

HostResult Sheet(const TempMachine& machine, const std::string& printer, const std::string& steps,
                 std::vector<std::string> more = {}) {
    const std::string script = machine.root() + "/steps.script";
    WriteHostFile(script, steps);
    std::vector<std::string> args{"sheet", "document", printer, "--script", script};
    args.insert(args.end(), more.begin(), more.end());
    return RunHost(args);
}

// The job header's text of the printer's latest job.
std::string LatestJob(const std::string& printer) {
    const HostResult r = RunHost({"job", "header", printer});
    EXPECT_EQ(r.status, 0) << r.both();
    return r.out;
}

// --- Printing Preferences ---------------------------------------------------------------

struct PreferencesCase {
    const char* name;
    const char* printer;
    std::size_t language; // of kMachineLanguages
    bool administrator;
    const char* steps;               // the choices made in Printing Preferences
    std::vector<std::string> kept;   // job lines the kept choices print
    std::vector<std::string> others; // the same lines of a user who kept nothing
    const char* field;               // a public field the choice sets, and its value
    long value;
};

void PrintTo(const PreferencesCase& c, std::ostream* os) {
    *os << c.name;
}

const PreferencesCase kPreferences[] = {
    {"ColourBlackAndWhiteAdministratorEnglish",
     kColour,
     0,
     true,
     "select 0x3020 1\nselect 2044 39\nok\n",
     {"@PJL SET RENDERMODE=GRAYSCALE"},
     {"@PJL SET RENDERMODE=COLOR"},
     "dmColor",
     1},
    {"ColourBlackAndWhiteUserJapanese",
     kColour,
     1,
     false,
     "select 0x3020 1\nselect 2044 39\nok\n",
     {"@PJL SET RENDERMODE=GRAYSCALE"},
     {"@PJL SET RENDERMODE=COLOR"},
     "dmColor",
     1},
    {"MonoCopiesAndTwoUpUserEnglish",
     kMono,
     0,
     false,
     "select 0x3020 1\nset 2059 3\nselect 0x3020 2\nclick 2082\nok\n",
     {"@PJL SET COPIES = 3", "@PJL SET NUP=2"},
     {"@PJL SET COPIES = 1"},
     "dmCopies",
     3},
    {"MonoCopiesAndTwoUpAdministratorJapanese",
     kMono,
     1,
     true,
     "select 0x3020 1\nset 2059 3\nselect 0x3020 2\nclick 2082\nok\n",
     {"@PJL SET COPIES = 3", "@PJL SET NUP=2"},
     {"@PJL SET COPIES = 1"},
     "dmCopies",
     3},
};

class PrintingPreferencesKept : public ::testing::TestWithParam<PreferencesCase> {};

TEST_P(PrintingPreferencesKept, TheUsersNewDocumentsAndPrintsStartFromThemAndNoOtherUsers) {
    const PreferencesCase& c = GetParam();
    const TempMachine machine(FactsOf(kMachineLanguages[c.language]));
    ASSERT_TRUE(SignIn(machine, "Admin", true));
    ASSERT_TRUE(AddSample(machine, c.printer));
    ASSERT_TRUE(SignIn(machine, "u1", c.administrator));
    // (an administrator's first Printing Preferences ask for the installed
    // options first: their dialog takes the first OK)
    HostResult r = Sheet(machine, c.printer, std::string(c.administrator ? "ok\n" : "") + c.steps,
                         {"--preferences"});
    ASSERT_EQ(r.status, 0) << r.both();
    ASSERT_TRUE(Has(r.out, "result 1 (OK)")) << r.out;

    // Printing Preferences opened again show what was kept.
    if (std::string(c.field) == "dmColor") {
        r = Sheet(machine, c.printer, "select 0x3020 1\nexpect 2044 data 39\ncancel\n",
                  {"--preferences"});
        EXPECT_EQ(r.status, 0) << r.both();
        EXPECT_FALSE(Has(r.out, "failed")) << r.out;
    }
    // A new document of the user.
    const std::string made = machine.root() + "/new.dm";
    r = RunHost({"docprops", c.printer, "--out", made});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_EQ(zelp::road_test::FieldOf(ReadHostFile(made), c.field), c.value);
    // A plain print, and what the job header and options promise.
    r = RunHost({"print", c.printer});
    ASSERT_EQ(r.status, 0) << r.both();
    const std::string job = LatestJob(c.printer);
    const HostResult promised = RunHost({"job", "header", c.printer, "--settings"});
    for (const std::string& line : c.kept) {
        EXPECT_TRUE(Has(job, line)) << line << "\n" << job;
        EXPECT_TRUE(Has(promised.out, line)) << line << "\n" << promised.out;
    }
    const HostResult options = RunHost({"options", c.printer, c.field, "--json"});
    EXPECT_TRUE(Has(options.out, "\"value\": " + std::to_string(c.value) + ",")) << options.out;

    // Another user who is no administrator kept nothing: the printer's.
    ASSERT_TRUE(SignIn(machine, "u2", false));
    r = RunHost({"print", c.printer});
    ASSERT_EQ(r.status, 0) << r.both();
    const std::string theirs = LatestJob(c.printer);
    for (const std::string& line : c.others)
        EXPECT_TRUE(Has(theirs, line)) << line << "\n" << theirs;
    r = RunHost({"docprops", c.printer, "--out", made});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_NE(zelp::road_test::FieldOf(ReadHostFile(made), c.field), c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintingPreferencesKept, ::testing::ValuesIn(kPreferences),
                         [](const ::testing::TestParamInfo<PreferencesCase>& info) {
                             return std::string(info.param.name);
                         });

// The administrator's colour lock holds over what a user keeps, and the
// print says so.
TEST(PrintingPreferencesLocked, TheAdministratorsLockHoldsOverTheUsersOwnDefaults) {
    const TempMachine machine;
    ASSERT_TRUE(SignIn(machine, "Admin", true));
    ASSERT_TRUE(AddSample(machine, kColour));
    HostResult r = RunHost({"lock", kColour, "colour", "on"});
    ASSERT_EQ(r.status, 0) << r.both();
    ASSERT_TRUE(SignIn(machine, "u1", false));
    r = Sheet(machine, kColour, "select 0x3020 1\nselect 2044 39\nok\n", {"--preferences"});
    ASSERT_EQ(r.status, 0) << r.both();
    r = RunHost({"print", kColour});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_TRUE(Has(r.err, "locked by the administrator")) << r.both();
    EXPECT_TRUE(Has(LatestJob(kColour), "@PJL SET RENDERMODE=COLOR"));
}

// --- The default lock -------------------------------------------------------------------

TEST(DefaultLock, AUsersNewDocumentsStartFromTheSettingsOfTheLocksMoment) {
    const TempMachine machine;
    ASSERT_TRUE(SignIn(machine, "Admin", true));
    ASSERT_TRUE(AddSample(machine, kColour));
    HostResult r = RunHost({"devmode", kColour, "--set", "dmColor=MONO", "--set", "dmPaperSize=A4",
                            "--set", "dmCopies=2"});
    ASSERT_EQ(r.status, 0) << r.both();
    r = RunHost({"lock", kColour, "default", "on"});
    ASSERT_EQ(r.status, 0) << r.both();
    // The printer's default changes; the administrator is told what the
    // lock still holds.
    r = RunHost({"devmode", kColour, "--set", "dmColor=COLOR", "--set", "dmCopies=1"});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_TRUE(Has(r.out, "note: the default lock holds dmColor at MONO")) << r.out;
    EXPECT_TRUE(Has(r.out, "note: the default lock holds dmCopies at 2")) << r.out;

    ASSERT_TRUE(SignIn(machine, "u2", false));
    const std::string made = machine.root() + "/new.dm";
    r = RunHost({"docprops", kColour, "--out", made});
    ASSERT_EQ(r.status, 0) << r.both();
    const std::string devmode = ReadHostFile(made);
    EXPECT_EQ(zelp::road_test::FieldOf(devmode, "dmColor"), 1);
    EXPECT_EQ(zelp::road_test::FieldOf(devmode, "dmCopies"), 2);
    EXPECT_EQ(zelp::road_test::FieldOf(devmode, "dmPaperSize"), 9); // A4
    for (const std::vector<std::string>& print :
         {std::vector<std::string>{"print", kColour, "--devmode", made},
          std::vector<std::string>{"print", kColour}}) {
        r = RunHost(print);
        ASSERT_EQ(r.status, 0) << r.both();
        const std::string job = LatestJob(kColour);
        EXPECT_TRUE(Has(job, "@PJL SET RENDERMODE=GRAYSCALE")) << print.size() << "\n" << job;
        EXPECT_TRUE(Has(job, "@PJL SET COPIES = 2")) << job;
    }
    r = RunHost({"job", "header", kColour, "--settings"});
    EXPECT_TRUE(Has(r.out, "@PJL SET RENDERMODE=GRAYSCALE")) << r.out;
    r = RunHost({"options", kColour, "dmColor"});
    EXPECT_TRUE(Has(r.out, "*MONO")) << r.out;
    // A value the user picks for a document is the user's own.
    r = RunHost({"print", kColour, "--set", "dmColor=COLOR"});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_TRUE(Has(LatestJob(kColour), "@PJL SET RENDERMODE=COLOR"));

    // The administrator's own new documents start from the printer's.
    ASSERT_TRUE(SignIn(machine, "Admin", true));
    r = RunHost({"print", kColour});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_TRUE(Has(LatestJob(kColour), "@PJL SET RENDERMODE=COLOR"));
}

// --- The sign-in name -------------------------------------------------------------------

TEST(SignIn, TheNameTypedReachesTheUsersJobsWithoutAJobControlComponent) {
    const TempMachine machine;
    ASSERT_TRUE(SignIn(machine, "Admin", true));
    ASSERT_TRUE(AddSample(machine, kMono));
    const HostResult on = RunHost({"sheet", "device", kMono, "--script",
                                   ZELP_SOURCE_DIR "/scripts/walks/authentication-switch.txt"});
    ASSERT_EQ(on.status, 0) << on.both();
    ASSERT_TRUE(SignIn(machine, "u1", false));
    const std::string password = "k3yw0rd";
    const std::string made = machine.root() + "/signed.dm";
    HostResult r =
        Sheet(machine, kMono,
              "select 0x3020 7\nclick 3009\ntype 3003 \"yamada\"\ntype 3006 \"" + password +
                  "\"\nclick IDOK\ntype 2996 \"" + password + "\"\nclick IDOK\nok\n",
              {"--out", made});
    ASSERT_EQ(r.status, 0) << r.both();
    ASSERT_TRUE(Has(r.out, "wrote wdmAuthenticationUserName = \"yamada\"")) << r.out;
    EXPECT_FALSE(Has(r.both(), password)) << r.both();
    for (const std::vector<std::string>& print :
         {std::vector<std::string>{"print", kMono, "--devmode", made},
          std::vector<std::string>{"print", kMono}}) {
        r = RunHost(print);
        ASSERT_EQ(r.status, 0) << r.both();
        EXPECT_TRUE(Has(LatestJob(kMono), "@PJL SET AUTHUSER = \"yamada\"")) << print.size();
    }
    // The password is in no file of the machine, in the clear (the
    // person's steps gone).
    std::filesystem::remove(machine.root() + "/steps.script");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(machine.root())) {
        if (entry.is_regular_file()) {
            EXPECT_FALSE(Has(ReadHostFile(entry.path().string()), password)) << entry.path();
        }
    }
    // Another user's job does not sign in as this one.
    ASSERT_TRUE(SignIn(machine, "u2", false));
    r = RunHost({"print", kMono, "--devmode", made});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_FALSE(Has(LatestJob(kMono), "AUTHUSER"));
}

// --- A stored job's password ------------------------------------------------------------

struct HeldCase {
    std::size_t language;
    const char* told; // a part of what the other user is told
};

class StoredJobPassword : public ::testing::TestWithParam<HeldCase> {};

TEST_P(StoredJobPassword, AnotherUserPrintingTheDeviceModeIsToldThePasswordStaysBehind) {
    const HeldCase& c = GetParam();
    const TempMachine machine(FactsOf(kMachineLanguages[c.language]));
    ASSERT_TRUE(SignIn(machine, "Admin", true));
    ASSERT_TRUE(AddSample(machine, kMono));
    ASSERT_TRUE(SignIn(machine, "u1", false));
    const std::string made = machine.root() + "/stored.dm";
    HostResult r = Sheet(machine, kMono,
                         "select 0x3020 0\nselect 2032 56\nclick 2033\ntype 2241 \"u1\"\n"
                         "type 2532 \"\xE4\xBC\x9A\xE8\xAD\xB0\xE8\xB3\x87\xE6\x96\x99\"\n"
                         "type 2533 \"1234\"\nclick IDOK\ntype 2527 \"1234\"\nclick IDOK\nok\n",
                         {"--out", made});
    ASSERT_EQ(r.status, 0) << r.both();
    ASSERT_TRUE(Has(r.out, "result 1 (OK)")) << r.out;
    r = RunHost({"print", kMono, "--devmode", made});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_FALSE(Has(r.err, c.told)) << r.err;
    EXPECT_TRUE(Has(LatestJob(kMono), "@PJL SET HOLDKEY = \"1234\""));

    ASSERT_TRUE(SignIn(machine, "u2", false));
    r = RunHost({"print", kMono, "--devmode", made});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_TRUE(Has(r.err, c.told)) << r.err;
    const std::string job = LatestJob(kMono);
    EXPECT_TRUE(Has(job, "@PJL SET HOLD=STORE")) << job;
    EXPECT_FALSE(Has(job, "HOLDKEY")) << job;
    r = RunHost({"job", "header", kMono, "--settings", "--devmode", made});
    EXPECT_TRUE(Has(r.err, c.told)) << r.err;
    EXPECT_FALSE(Has(r.out, "HOLDKEY")) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Languages, StoredJobPassword,
    ::testing::Values(HeldCase{0, "stays with the user who typed it"},
                      // "...入力したユーザーだけに保持されます"
                      HeldCase{1, "\xE5\x85\xA5\xE5\x8A\x9B\xE3\x81\x97\xE3\x81\x9F\xE3\x83\xA6"
                                  "\xE3\x83\xBC\xE3\x82\xB6\xE3\x83\xBC\xE3\x81\xA0\xE3\x81\x91"
                                  "\xE3\x81\xAB\xE4\xBF\x9D\xE6\x8C\x81"}),
    [](const ::testing::TestParamInfo<HeldCase>& info) {
        return std::string(kMachineLanguages[info.param.language].name);
    });

// --- A named custom size redefined ------------------------------------------------------

struct SizeCase {
    std::size_t language;
    int length, width, widened; // slider places of the Custom Paper Sizes dialog
    const char* told;           // a part of what the print tells
};

class RedefinedNamedSize : public ::testing::TestWithParam<SizeCase> {};

std::string DefineSize(const std::string& name, int length, int width) {
    std::string s = "select 0x3020 7\nclick 2158\nselect 2364 111\nfocus 2365\nkey END\n";
    for (int i = 0; i < 16; ++i)
        s += "key BACK\n";
    return s + "type 2365 \"" + name + "\"\nscroll 2221 THUMB " + std::to_string(length) +
           "\nscroll 2225 THUMB " + std::to_string(width) + "\nclick IDOK\n";
}

TEST_P(RedefinedNamedSize, TheStoredDocumentPrintsTheNewSizeAndThePrintSaysSo) {
    const SizeCase& c = GetParam();
    const TempMachine machine(FactsOf(kMachineLanguages[c.language]));
    ASSERT_TRUE(SignIn(machine, "Admin", true));
    ASSERT_TRUE(AddSample(machine, kMono));
    const std::string made = machine.root() + "/flyer.dm";
    HostResult r = Sheet(machine, kMono,
                         DefineSize("Flyer", c.length, c.width) + "select 0x3020 1\n"
                                                                  "select 2017 111\nok\n",
                         {"--out", made});
    ASSERT_EQ(r.status, 0) << r.both();
    r = RunHost({"print", kMono, "--devmode", made});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_FALSE(Has(r.err, c.told)) << r.err;
    const std::string before = LatestJob(kMono);

    // Another sheet renames it and widens it.
    r = Sheet(machine, kMono, DefineSize("Poster", c.length, c.widened) + "ok\n");
    ASSERT_EQ(r.status, 0) << r.both();
    r = RunHost({"print", kMono, "--devmode", made});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_TRUE(Has(r.err, c.told)) << r.err;
    EXPECT_TRUE(Has(r.err, "\"Poster\"")) << r.err;
    EXPECT_NE(LatestJob(kMono), before) << "the job prints the size as it now is";
}

INSTANTIATE_TEST_SUITE_P(Languages, RedefinedNamedSize,
                         ::testing::Values(SizeCase{0, 1000, 700, 780, "7.00 x 10.00 in"},
                                           SizeCase{1, 2540, 1778, 1980, "177.8 x 254.0 mm"}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             return std::string(kMachineLanguages[info.param.language].name);
                         });

} // namespace
} // namespace kept_settings_journey_test
