// A printer user at a shell with the habits of lp, lpstat, lpoptions and
// lpadmin: the words they type get a hint, job numbers stand for job files,
// a print says one line, an installed option is set from the shell, and a
// job of three copies, two-sided, A3, two pages a sheet is printed by the
// settings' words alone.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace shell_user_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";
const std::string kJob1 = "C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL";

class ShellUserTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

// The words of lp -o, lpadmin and rm are told the settings and commands
// that do the same here; they are not taken.
TEST_F(ShellUserTest, CupsWordsAreAnsweredWithTheSettingsThatDoTheSame) {
    struct Case {
        std::vector<std::string> args;
        std::string told;
    };
    const Case cases[] = {
        {{"devmode", kPrinter, "--set", "sides=two-sided-long-edge"}, "zdmFuncSelectDuplex=on"},
        {{"print", kPrinter, "--set", "media=A3"}, "dmPaperSize=A3"},
        {{"devmode", kPrinter, "--set", "number-up=2"}, "zdmNUPType=UP2"},
        {{"options", kPrinter, "sides"},
         "zdmFuncSelectDuplex=on (not allowed now: needs the Duplex Unit)"},
        {{"printer", "remove", kPrinter}, "(did you mean 'printer delete'?)"},
        {{"printer", "rm", kPrinter}, "(did you mean 'printer delete'?)"},
        {{"printer", "del", kPrinter}, "(did you mean 'printer delete'?)"},
    };
    for (const Case& c : cases) {
        const HostResult r = RunHost(c.args);
        EXPECT_NE(r.status, 0) << c.args[1];
        EXPECT_NE(r.err.find(c.told), std::string::npos) << c.args[1] << "\n" << r.err;
    }
}

// A job number as job list shows it stands for the job's spool file; a
// machine path the shell took the backslashes of is told so.
TEST_F(ShellUserTest, JobNumbersStandForTheirJobFiles) {
    ASSERT_EQ(RunHost({"print", kPrinter}).status, 0);
    const HostResult byFile = RunHost({"job", "decode", kJob1});
    ASSERT_EQ(byFile.status, 0) << byFile.both();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"job", "decode", "1"},
          {"job", "header", "1"},
          {"job", "render", "1", "--out", machine.root() + "/page.png"}}) {
        const HostResult r = RunHost(args);
        EXPECT_EQ(r.status, 0) << args[1] << "\n" << r.both();
    }
    EXPECT_EQ(RunHost({"job", "decode", "1"}).out.substr(0, 200), byFile.out.substr(0, 200));
    const HostResult missing = RunHost({"job", "decode", "28"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no job 28"), std::string::npos) << missing.err;
    const HostResult lost = RunHost({"job", "decode", "C:WindowsSystem32spoolPRINTERS00001.SPL"});
    EXPECT_EQ(lost.status, 1);
    EXPECT_NE(lost.err.find("loses its backslashes to the shell: quote it"), std::string::npos)
        << lost.err;
}

// A print says one line a job, as lp does; --verbose adds the pages and the
// document events, --quiet leaves nothing but errors.
TEST_F(ShellUserTest, PrintSaysOneLineAJob) {
    const HostResult plain = RunHost({"print", kPrinter, "--pages", "2"});
    ASSERT_EQ(plain.status, 0) << plain.both();
    EXPECT_EQ(plain.out, "job 1 spooled: 2 pages, " +
                             plain.out.substr(24, plain.out.find(" bytes") - 24) + " bytes, on \"" +
                             kPrinter + "\"; job file: " + kJob1 + "\n");
    EXPECT_EQ(plain.err, "");
    const HostResult verbose = RunHost({"print", kPrinter, "--verbose"});
    EXPECT_NE(verbose.out.find("document event STARTDOC: 1\n"), std::string::npos) << verbose.out;
    EXPECT_NE(verbose.out.find("page 1 of 1 sent"), std::string::npos) << verbose.out;
    const HostResult quiet = RunHost({"print", kPrinter, "--quiet"});
    EXPECT_EQ(quiet.status, 0) << quiet.both();
    EXPECT_EQ(quiet.out + quiet.err, "");
    const HostResult list = RunHost({"printer", "list"});
    EXPECT_EQ(list.out.rfind("PRINTER", 0), 0u) << list.out;
    EXPECT_NE(list.out.find("ATTRIBUTES\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("local"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("0x"), std::string::npos) << list.out;
}

// The installed options are set from the shell; a device mode does not hold
// them, and a --set of one is refused instead of stored nowhere.
TEST_F(ShellUserTest, InstalledOptionsAreSetFromTheShell) {
    const HostResult apart =
        RunHost({"devmode", kPrinter, "--set", "zdmSourceOptionTypeDuplex=on"});
    EXPECT_EQ(apart.status, 1) << apart.both();
    EXPECT_NE(apart.err.find("'zelphost device set \"" + kPrinter + "\" Duplex=on'"),
              std::string::npos)
        << apart.err;
    EXPECT_EQ(apart.out.find("stored"), std::string::npos) << apart.out;

    const HostResult before = RunHost({"options", kPrinter, "zdmFuncSelectDuplex"});
    EXPECT_NE(before.out.find("    on (not allowed now: needs the Duplex Unit)"), std::string::npos)
        << before.out;
    const HostResult set = RunHost({"device", "set", kPrinter, "Duplex=on"});
    ASSERT_EQ(set.status, 0) << set.both();
    EXPECT_NE(set.out.find("changed  Duplex               off -> on  (Duplex Unit)\n"),
              std::string::npos)
        << set.out;
    EXPECT_NE(RunHost({"options", kPrinter}).out.find("\nDuplex/"), std::string::npos);
    const HostResult after = RunHost({"options", kPrinter, "zdmFuncSelectDuplex"});
    EXPECT_EQ(after.out.find("not allowed"), std::string::npos) << after.out;
    const HostResult again = RunHost({"device", "set", kPrinter, "Duplex=on"});
    EXPECT_NE(again.out.find("nothing to store"), std::string::npos) << again.out;
    const HostResult unknown = RunHost({"device", "set", kPrinter, "Duplx=on"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("(did you mean 'Duplex'?)"), std::string::npos) << unknown.err;
}

// Three copies, two-sided, A3, two pages a sheet, by the settings' words.
TEST_F(ShellUserTest, ThreeCopiesTwoSidedA3TwoUpByWordsAlone) {
    ASSERT_EQ(RunHost({"device", "set", kPrinter, "Duplex=on"}).status, 0);
    const HostResult print =
        RunHost({"print", kPrinter, "--set", "dmCopies=3", "--set", "dmPaperSize=A3", "--set",
                 "zdmFuncSelectDuplex=on", "--set", "zdmDuplexType=LEFT", "--set",
                 "zdmFuncSelectNup=on", "--set", "zdmNUPType=UP2"});
    ASSERT_EQ(print.status, 0) << print.both();
    const HostResult header = RunHost({"job", "header", "1"});
    ASSERT_EQ(header.status, 0) << header.both();
    for (const char* line : {"@PJL SET COPIES = 3 ", "@PJL SET PAPER=A3", "@PJL SET NUP=2",
                             "@PJL SET DUPLEX=ON", "@PJL SET BINDING=LONGEDGE"})
        EXPECT_NE(header.out.find(line), std::string::npos) << line << "\n" << header.out;
}

// An installed option's name and lp's short options given to the commands
// of a document are answered with the command that does it here; the
// command named, run as it stands, does it.
TEST_F(ShellUserTest, InstalledOptionsAndLpFlagsNameTheirCommands) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string told;
    };
    const std::string finisher = "'zelphost device set \"" + kPrinter + "\" FinMF=on'";
    const Case cases[] = {
        {{"print", kPrinter, "--set", "FinMF=on"}, 1, finisher},
        {{"devmode", kPrinter, "--set", "finmf=on"}, 1, finisher},
        {{"print", kPrinter, "-n", "3"}, 2, "lp's -n 3 is --set dmCopies=3 here"},
        {{"print", kPrinter, "-n3"}, 2, "lp's -n 3 is --set dmCopies=3 here"},
        {{"print", kPrinter, "-o", "sides=one-sided"}, 2, "lp's -o sides=one-sided is --set "},
        {{"job", "cancel", "-a"}, 2, "cancel's -a is --all here"},
    };
    for (const Case& c : cases) {
        const HostResult r = RunHost(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[2] << "\n" << r.both();
        EXPECT_NE(r.err.find(c.told), std::string::npos) << c.args[2] << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.args[2];
    }
    const HostResult device = RunHost({"device", "set", kPrinter, "FinMF=on"});
    ASSERT_EQ(device.status, 0) << device.both();
    const HostResult copies = RunHost({"print", kPrinter, "--set", "dmCopies=3"});
    ASSERT_EQ(copies.status, 0) << copies.both();
    EXPECT_NE(RunHost({"job", "header", "1"}).out.find("@PJL SET COPIES = 3 "), std::string::npos);
}

// device set says what changed in the words it was given (FinMF off -> on),
// and a switch the rules turned back is told as on or off, as typed.
TEST_F(ShellUserTest, ChangesAreToldInTheWordsTyped) {
    const HostResult finisher = RunHost({"device", "set", kPrinter, "FinMF=on"});
    ASSERT_EQ(finisher.status, 0) << finisher.both();
    EXPECT_NE(finisher.out.find("changed  FinMF                off -> on  ("), std::string::npos)
        << finisher.out;
    const HostResult memory = RunHost({"device", "set", kPrinter, "zdmPrinterMemory=RAM512"});
    ASSERT_EQ(memory.status, 0) << memory.both();
    EXPECT_TRUE(std::regex_search(
        memory.out, std::regex("changed  zdmPrinterMemory +RAM[0-9]+ -> RAM512  \\(")))
        << memory.out;
    for (const HostResult& r : {finisher, memory}) {
        EXPECT_EQ(r.out.find("zdmOutputOption"), std::string::npos) << r.out;
        EXPECT_FALSE(std::regex_search(r.out, std::regex(" [0-9]+ -> [0-9]+"))) << r.out;
    }
    const HostResult replaced = RunHost({"print", kPrinter, "--set", "zdmFuncSelectDuplex=on"});
    EXPECT_NE(replaced.err.find("zdmFuncSelectDuplex=on was replaced by off: needs the Duplex "
                                "Unit"),
              std::string::npos)
        << replaced.err;
}

// Without a machine root every command names the one that makes one, and
// that command, then the variable it names, gives the commands a machine.
TEST(ShellUserMachineTest, NoMachineRootNamesMachineInit) {
    zelp::test::TempMachine scratch;
    const HostResult none = RunHost({"printer", "list"}, {"ZELP_MACHINE="});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("'zelphost machine init DIR' makes one, and 'export "
                            "ZELP_MACHINE=DIR' names it"),
              std::string::npos)
        << none.err;
    const std::string root = scratch.root() + "/made";
    ASSERT_EQ(RunHost({"machine", "init", root}, {"ZELP_MACHINE="}).status, 0);
    const HostResult listed = RunHost({"printer", "list"}, {"ZELP_MACHINE=" + root});
    EXPECT_EQ(listed.status, 0) << listed.both();
}

// The terminal columns a cell takes: two for a Japanese character, one for
// an accented letter (two bytes) as for a plain one.
std::size_t Columns(const std::string& text) {
    std::size_t columns = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        columns += (b & 0xC0) == 0x80 ? 0 : b >= 0xE0 ? 2 : 1;
    }
    return columns;
}

// The columns at which each word of the header begins, and whether every
// other line has a blank before each such column and a letter at it (or ends
// there): the rows line up under the header as a terminal shows them.
void ExpectColumnsLineUp(const std::string& table, std::size_t lines) {
    std::vector<std::string> rows;
    for (std::size_t at = 0; at < table.size();) {
        const std::size_t end = table.find('\n', at);
        rows.push_back(table.substr(at, end - at));
        at = end == std::string::npos ? table.size() : end + 1;
    }
    ASSERT_EQ(rows.size(), lines) << table;
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < rows[0].size(); ++i)
        if (rows[0][i] != ' ' && (i == 0 || rows[0][i - 1] == ' '))
            starts.push_back(i);
    for (const std::string& row : rows) {
        // Where each cell of the row begins, in terminal columns.
        std::vector<std::size_t> cells;
        for (std::size_t i = 0; i < row.size(); ++i)
            if (row[i] != ' ' && i >= 2 && row.compare(i - 2, 2, "  ") == 0)
                cells.push_back(Columns(row.substr(0, i)));
        for (std::size_t c = 1; c < starts.size(); ++c)
            EXPECT_TRUE(std::find(cells.begin(), cells.end(), starts[c]) != cells.end())
                << "column " << c << " of\n"
                << row << "\nunder\n"
                << rows[0];
    }
}

// printer list, job list and preset list line their columns up after a
// Japanese name and after "Café" as a terminal shows them.
TEST_F(ShellUserTest, TablesLineUpAfterJapaneseAndAccentedNames) {
    // Each name as a machine of its code page holds it.
    zelp::platform::MachineFacts japanese;
    japanese.codePage = 932;
    const std::string colour = "\u30AB\u30E9\u30FC\u8907\u5408\u6A5F"; // カラー複合機
    for (const std::string& name : {std::string("Caf\u00E9"), colour}) {
        if (name == colour)
            machine.SetFacts(japanese);
        const HostResult add =
            RunHost({"printer", "add", name, "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                     "--libs", ZELP_BINARY_DIR "/lib"});
        ASSERT_EQ(add.status, 0) << add.both();
        ASSERT_EQ(RunHost({"print", name}).status, 0);
    }
    ASSERT_EQ(RunHost({"print", kPrinter}).status, 0);
    ExpectColumnsLineUp(RunHost({"printer", "list"}).out, 4);
    ExpectColumnsLineUp(RunHost({"job", "list"}).out, 4);
    // A preset list: its name column, then the file.
    for (const std::string& preset : {std::string("\u5199\u771F"), std::string("Draft")}) {
        const HostResult saved = RunHost({"preset", "save", colour, preset});
        ASSERT_EQ(saved.status, 0) << saved.both();
    }
    const HostResult presets = RunHost({"preset", "list", colour});
    std::vector<std::size_t> files;
    for (std::size_t at = presets.out.find('\n'); at != std::string::npos;
         at = presets.out.find('\n', at + 1)) {
        const std::size_t file = presets.out.find("  C:\\", at);
        if (file != std::string::npos && file < presets.out.find('\n', at + 1))
            files.push_back(Columns(presets.out.substr(at + 1, file - at - 1)));
    }
    ASSERT_GE(files.size(), 2u) << presets.out;
    for (const std::size_t file : files)
        EXPECT_EQ(file, files.front()) << presets.out;
}

// Every file of the machine root with its bytes (the registry database's
// shared-memory index, which every reader writes, left out).
std::map<std::string, std::string> Files(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().string().ends_with("-shm"))
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// The words of the tools a shell user brings, typed wrong or at the wrong
// command, are refused as mistakes (exit status 1 or 2) and change nothing.
TEST_F(ShellUserTest, HabitsRefusedChangeNothing) {
    ASSERT_EQ(RunHost({"device", "set", kPrinter, "Duplex=on"}).status, 0);
    const std::vector<std::vector<std::string>> refused = {
        {"print", kPrinter, "-n", "3"},
        {"print", kPrinter, "-d", kPrinter},
        {"job", "cancel", "-a"},
        {"job", "cancel", "--all", "3"},
        {"job", "cancel"},
        {"print", kPrinter, "--set", "sides=foo"},
        {"devmode", kPrinter, "--set", "Duplex=off"},
        {"devmode", kPrinter, "--set", "FinMF=on"},
        {"devmode", kPrinter, "--set", "dmOrientation=LANDSCAPE", "--set", "zdmDuplexType=LEFT"},
        {"print", kPrinter, "--set", "dmOrientation=LANDSCAPE", "--set", "zdmDuplexType=TOP"},
        {"preset", "save", kPrinter, "X", "--set", "nonsense"},
        {"preset", "save", kPrinter, "X", "--set", "FinMF=on"},
        {"preset", "save", kPrinter, "X", "--set", "zdmDuplexType=LEFTTURNED"},
        {"preset", "save", kPrinter, "X", "--devmode", machine.root() + "/none.dm"},
        {"print", kPrinter, "--preset", "NoSuch"},
        {"device", "set", kPrinter, "FinMF=maybe"},
    };
    const auto before = Files(machine.root());
    for (const std::vector<std::string>& args : refused) {
        const HostResult r = RunHost(args);
        EXPECT_TRUE(r.status == 1 || r.status == 2) << args[1] << " " << args.back() << "\n"
                                                    << r.both();
        EXPECT_NE(r.err, "") << args.back();
    }
    EXPECT_TRUE(Files(machine.root()) == before);
}

// A printer's name is taken from its driver folder when it is left out; a
// name with blanks given unquoted is one mistake with one exit code.
TEST_F(ShellUserTest, PrinterNamesAsAShellGivesThem) {
    const HostResult add =
        RunHost({"printer", "add", "--driver-dir", ZELP_SOURCE_DIR "/data/sample-color", "--libs",
                 ZELP_BINARY_DIR "/lib"});
    ASSERT_EQ(add.status, 0) << add.both();
    // The list says which printer prints in colour, as its driver answers.
    const HostResult list = RunHost({"printer", "list"});
    EXPECT_TRUE(
        std::regex_search(list.out, std::regex("\nZELP Sample 186 C +[^\n]*FILE: +colour ")))
        << list.out;
    EXPECT_TRUE(
        std::regex_search(list.out, std::regex("\nZELP Sample 186 +ZELP[^\n]*FILE: +mono ")))
        << list.out;
    EXPECT_NE(list.out.find(" COLOUR "), std::string::npos) << list.out;
    for (const char* verb : {"print", "options", "settings", "devmode"}) {
        const HostResult r = RunHost({verb, "ZELP", "Sample", "186"});
        EXPECT_EQ(r.status, 2) << verb << "\n" << r.both();
        EXPECT_NE(r.err.find("quote a"), std::string::npos) << verb << "\n" << r.err;
    }
}

// Messages that say what was done: a font list's slot is told as a list, not
// as the number that stands for it in memory.
TEST_F(ShellUserTest, SettingsShowNoNumbersOfMemory) {
    const HostResult r = RunHost({"settings", kPrinter, "zdmFontTable"});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_TRUE(r.out.find("(a list held in memory)") != std::string::npos ||
                r.out.find("(none)") != std::string::npos)
        << r.out;
    EXPECT_FALSE(std::regex_search(r.out, std::regex("zdmFontTable +[0-9]{4,}"))) << r.out;
}

// The commands make demo leaves a person to go on with set values by the
// words a user types (A4, not its string id), and each is taken as given.
TEST_F(ShellUserTest, TheDemoHintsSetValuesByTheirWords) {
    std::ifstream demo(ZELP_SOURCE_DIR "/scripts/demo.sh");
    ASSERT_TRUE(demo.good());
    const std::string text((std::istreambuf_iterator<char>(demo)),
                           std::istreambuf_iterator<char>());
    const std::regex pair("--set ([A-Za-z0-9]+)=([^ \n]+)");
    int pairs = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), pair), end; it != end; ++it) {
        const std::string value = (*it)[2];
        EXPECT_FALSE(std::regex_match(value, std::regex("ID[A-Z]*_.*"))) << (*it)[0];
        const HostResult r = RunHost({"devmode", kPrinter, "--set", (*it)[1].str() + "=" + value,
                                      "--out", machine.root() + "/demo.dm"});
        EXPECT_EQ(r.status, 0) << (*it)[0] << "\n" << r.both();
        EXPECT_EQ(r.err, "") << (*it)[0];
        ++pairs;
    }
    EXPECT_GT(pairs, 0);
}

// A user named anew is an administrator unless --no-admin says not; --admin
// makes the root's user one again.
TEST(ShellUserMachineTest, AUserNamedAnewIsAnAdministratorAgain) {
    zelp::test::TempMachine scratch;
    const std::string root = scratch.root() + "/other";
    const std::vector<std::string> env = {"ZELP_MACHINE=" + root};
    ASSERT_EQ(RunHost({"machine", "init", root, "--no-admin"}).status, 0);
    EXPECT_EQ(RunHost({"machine", "show"}, env).out.find("(administrator)"), std::string::npos);
    const HostResult named = RunHost({"machine", "init", root, "--user", "Ann"});
    ASSERT_EQ(named.status, 0) << named.both();
    EXPECT_NE(named.out.find("(user Ann, an administrator)"), std::string::npos) << named.out;
    EXPECT_NE(RunHost({"machine", "show"}, env).out.find("Ann (administrator)"), std::string::npos);
    ASSERT_EQ(RunHost({"machine", "init", root, "--no-admin"}).status, 0);
    ASSERT_EQ(RunHost({"machine", "init", root, "--admin"}).status, 0);
    EXPECT_NE(RunHost({"machine", "show"}, env).out.find("Ann (administrator)"), std::string::npos);
    EXPECT_EQ(RunHost({"machine", "init", root, "--admin", "--no-admin"}).status, 2);
}

} // namespace

} // namespace shell_user_test
