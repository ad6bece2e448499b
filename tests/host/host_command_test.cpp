// zelphost as a command-line tool: each command line gives one exit code
// (0 success, 1 failure, 2 wrong usage) and names what went wrong.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::ReadHostFile;
using zelp::test::RunHost;
using zelp::test::WriteHostFile;

namespace host_command_test {

namespace {

namespace fs = std::filesystem;

// Both paths are built while the program starts, in the order written, so kSample has to stay
// above kSampleDescription. The tests read this folder in place; one that needs a broken file
// works on a copy.
const std::string kSample = std::string(ZELP_SOURCE_DIR) + "/data/sample";
const std::string kSampleDescription = kSample + "/ZLP186.ZPD";
const char kItem[] = "*OpenUI *ZPD_OptionDuplex: Boolean\n*CloseUI\n";

// A folder of input files beside the machine root, removed afterwards.
class Inputs {
  public:
    Inputs() {
        // mkdtemp overwrites the six X characters in place, so it needs the writable buffer of a
        // std::string and not a literal.
        std::string base = fs::temp_directory_path().string() + "/zelphost-inputs-XXXXXX";
        if (mkdtemp(base.data()) != nullptr)
            dir_ = base;
    }
    ~Inputs() {
        // The error_code overload reports a failure without throwing; an exception leaving a
        // destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Returns the full path, so a call can stand inside a command line of a case table. The name
    // may lead into a subfolder, as "busy/something" does, once Folder has made it.
    std::string File(const std::string& name, const std::string& bytes) const {
        WriteHostFile(dir_ + "/" + name, bytes);
        return dir_ + "/" + name;
    }
    std::string Folder(const std::string& name) const {
        fs::create_directories(dir_ + "/" + name);
        return dir_ + "/" + name;
    }
    const std::string& dir() const { return dir_; }

  private:
    std::string dir_;
};

// Every file and folder of a machine root with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    // Keyed by path relative to the root, so two snapshots can be compared with == whatever order
    // the directory walk took.
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        // The registry database's shared-memory index is no stored state:
        // SQLite rebuilds it from the database and its log.
        if (rel.size() > 4 && rel.compare(rel.size() - 4, 4, "-shm") == 0)
            continue;
        // The "file:" prefix keeps an empty file apart from a folder, and also a file whose text
        // happens to be "folder". Permissions and times are not recorded, so a change in those
        // alone does not show.
        tree[rel] = e.is_regular_file() ? "file:" + ReadHostFile(e.path().string()) : "folder";
    }
    return tree;
}

// One command line with its expected result. The status also decides where the fragment is looked
// for, so a message printed to the wrong stream fails the case.
struct Case {
    std::vector<std::string> args;
    int status;
    std::string fragment; // found in standard output (status 0) or standard error
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // The arguments go into the failure message, each in brackets, so that blanks inside an
        // argument and empty arguments stay visible.
        std::string line;
        for (const std::string& a : c.args)
            line += " [" + a + "]";
        HostResult r = RunHost(c.args);
        // EXPECT and not ASSERT: a failing case does not stop the loop, and one run reports all
        // the cases that differ.
        EXPECT_EQ(r.status, c.status) << line << "\n" << r.both();
        const std::string& stream = c.status == 0 ? r.out : r.err;
        EXPECT_NE(stream.find(c.fragment), std::string::npos)
            << line << "\nexpected: " << c.fragment << "\ngot:\n"
            << r.both();
    }
}

// The machine of the fixture has no printer, and no case here adds one successfully. The cases
// that expect "no printers on this machine" depend on that, so a successful add must not be placed
// before them.
TEST_F(MachineTest, HostCommandLinesGiveTheirExitCodeAndReason) {
    Inputs in;
    const std::string folder = in.Folder("a-folder");
    const std::string missing = in.dir() + "/missing.zpd";
    const std::string fifo = in.dir() + "/a-pipe";
    // Opening a pipe for reading normally blocks until a writer comes, and none does here. The
    // command must therefore look at the kind of file before it opens it, or the test would hang
    // instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The whole table is built before the first command runs, so the files made by in.File inside
    // it exist by then. Byte strings that contain NUL are given with their length, as in
    // binary.zpd with 8 bytes, because the conversion from a literal would stop at the first NUL.
    RunCases({
        // Help and versions: standard output, exit 0.
        {{"--help"}, 0, "usage: zelphost COMMAND"},
        {{"-h"}, 0, "printer add [NAME]"},
        {{"help"}, 0, "description check FILE"},
        {{"--version"}, 0, "zelphost 0."},
        {{"printer", "add", "--help"}, 0, "usage: zelphost printer add --driver-dir DIR [NAME]"},
        {{"help", "printer", "add"}, 0, "--libs DIR"},
        {{"printer", "--help"}, 0, "printer show NAME"},
        {{"settings", "-h"}, 0, "usage: zelphost settings NAME [ITEM...]"},
        {{"description", "check", "--help"}, 0, "left open"},
        {{"machine", "init", "--help"}, 0, "usage: zelphost machine init DIR"},
        // Wrong usage: standard error, exit 2, nothing done.
        {{}, 2, "usage: zelphost COMMAND"},
        {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
        {{"--frob"}, 2, "unknown option '--frob'"},
        {{"printer"}, 2, "missing command"},
        {{"printer", "frobnicate"}, 2, "unknown command 'frobnicate'"},
        {{"printer", "list", "--frob"}, 2, "unknown option '--frob'"},
        {{"printer", "list", "extra"}, 2, "unexpected argument 'extra'"},
        {{"printer", "show"}, 2, "missing NAME"},
        {{"printer", "show", "a", "b"}, 2, "unexpected argument 'b'"},
        {{"printer", "add", "P"}, 2, "missing option --driver-dir DIR"},
        {{"printer", "add", "P", "--driver-dir"}, 2, "option --driver-dir needs a value"},
        {{"printer", "add", "P", "--driver-dir", kSample, "--bidi=yes"}, 2, "takes no value"},
        {{"printer", "add", "P", "--driver-dir", kSample, "--port", "A", "--port", "B"},
         2,
         "given twice"},
        {{"printer", "add", "a\\b", "--driver-dir", kSample}, 2, "invalid printer name"},
        {{"printer", "add", "P", "--driver-dir", kSample, "--server", "SRV"},
         2,
         "invalid server name"},
        {{"machine", "init"}, 2, "missing DIR"},
        {{"machine", "init", in.dir() + "/m1", "--codepage", "abc"}, 2, "code page number"},
        {{"machine", "init", in.dir() + "/m2", "--codepage", "99999"},
         2,
         "code page 99999 cannot be converted"},
        {{"machine", "init", in.dir() + "/m3", "--codepage", "0"}, 2, "cannot be converted"},
        {{"machine", "init", in.dir() + "/m4", "--user", "a/b"}, 2, "invalid user name \"a/b\""},
        {{"machine", "init", in.dir() + "/m5", "--user", ".."}, 2, "invalid user name"},
        {{"machine", "init", in.dir() + "/m6", "--codepage", "1200"}, 2, "cannot be converted"},
        {{"--version", "x"}, 2, "unexpected argument 'x'"},
        {{"description", "check"}, 2, "missing FILE"},
        {{"settings"}, 2, "missing NAME"},
        // Failures: standard error, exit 1, the object and the reason in words.
        {{"description", "check", folder}, 1, "cannot read " + folder + ": it is a folder"},
        {{"description", "check", missing},
         1,
         "cannot read " + missing + ": No such file or directory"},
        {{"description", "check", "--", "-dash"}, 1, "cannot read -dash: No such file"},
        {{"description", "check", fifo}, 1, "cannot read " + fifo + ": it is not a regular file"},
        {{"description", "check", in.File("empty.zpd", "")}, 1, "the file is empty"},
        {{"description", "check", in.File("word.zpd", "hello")}, 1, "holds no statement"},
        {{"description", "check",
          in.File("binary.zpd", std::string("\x7f"
                                            "ELF\x02\x01\0\0",
                                            8))},
         1,
         "it is not text (byte 0x7F on line 1)"},
        {{"description", "check", in.File("nul.zpd", std::string(kItem) + "*A: x\n\x01\n")},
         1,
         "byte 0x01 on line 4"},
        {{"description", "check", in.File("noitem.zpd", "*FileVersion: \"1.00\"\n")},
         1,
         "defines no setting item"},
        {{"printer", "show", "Nobody"},
         1,
         "cannot open printer \"Nobody\": no printers on this machine"},
        {{"settings", "Nobody"}, 1, "cannot open printer \"Nobody\": no printers on this machine"},
        {{"description", "dump", "Nobody"},
         1,
         "cannot open printer \"Nobody\": no printers on this machine"},
        {{"printer", "add", "P", "--driver-dir", missing},
         1,
         "the driver folder " + missing + " does not exist"},
        {{"printer", "add", "P", "--driver-dir", folder},
         1,
         "cannot read " + folder + "/driver.conf: No such file or directory"},
        // Success.
        {{"description", "check", kSampleDescription}, 0, "0 refused"},
        {{"machine", "show"}, 0, "system code page: 1252"},
    });
    // Help never creates anything.
    EXPECT_FALSE(fs::exists("--help"));
    // These roots were named together with a bad code page or user name. Their absence shows that
    // the options are checked before any folder is made.
    EXPECT_FALSE(fs::exists(in.dir() + "/m1"));
    EXPECT_FALSE(fs::exists(in.dir() + "/m2"));
    EXPECT_FALSE(fs::exists(in.dir() + "/m4"));

    // A variable that is set but empty must give the same message as one that is not set at all,
    // rather than be taken as an empty path.
    HostResult noRoot = RunHost({"printer", "list"}, {"ZELP_MACHINE="});
    EXPECT_EQ(noRoot.status, 1);
    EXPECT_NE(noRoot.err.find("no machine root: ZELP_MACHINE is not set"), std::string::npos)
        << noRoot.err;
}

// Uses no fixture, since the creation of the root is itself under test. The steps build on each
// other: create, find again, show, update.
TEST(HostMachineInit, SaysWhetherItCreatedOrFoundTheRoot) {
    Inputs in;
    const std::string root = in.dir() + "/machine";
    // 932 differs from the 1252 that the fixture's machine shows, so finding it again later proves
    // that the value was stored and is not a default.
    HostResult created = RunHost({"machine", "init", root, "--codepage", "932"});
    EXPECT_EQ(created.status, 0) << created.both();
    EXPECT_NE(created.out.find("machine root created: " + root), std::string::npos) << created.out;
    // Kept from before the second init, which names no options and must leave the stored facts
    // byte for byte as they are.
    const std::string facts = ReadHostFile(root + "/machine.conf");
    // The literal is split after \x7f because a hex escape takes in every hex digit that follows,
    // and the E of ELF would be read as one.
    EXPECT_EQ(ReadHostFile(root + "/c/windows/system32/compstui.dll").substr(0, 4), "\x7f"
                                                                                    "ELF")
        << "the property-sheet host is installed";
    HostResult found = RunHost({"machine", "init", root});
    EXPECT_EQ(found.status, 0) << found.both();
    EXPECT_NE(found.out.find("machine root found: " + root), std::string::npos) << found.out;
    EXPECT_EQ(ReadHostFile(root + "/machine.conf"), facts);
    HostResult show = RunHost({"machine", "show"}, {"ZELP_MACHINE=" + root});
    EXPECT_NE(show.out.find("system code page: 932"), std::string::npos) << show.out;
    // The root exists already, but this time an option is given: that has to be reported as an
    // update of the facts, not as a root merely found.
    HostResult updated = RunHost({"machine", "init", root, "--no-admin"});
    EXPECT_EQ(updated.status, 0) << updated.both();
    EXPECT_NE(updated.out.find("facts updated"), std::string::npos) << updated.out;

    struct Refused {
        std::string dir;
        std::string fragment;
    } const refused[] = {
        {in.File("plain-file", "x"), "it is a file, not a folder"},
        {in.Folder("busy"), "the folder is not empty"},
    };
    // Written after the array, whose initialiser creates the folder "busy", and before the loop:
    // while the folder is still empty there would be no reason to refuse it.
    in.File("busy/something", "x");
    for (const Refused& r : refused) {
        HostResult result = RunHost({"machine", "init", r.dir});
        EXPECT_EQ(result.status, 1) << r.dir;
        EXPECT_NE(result.err.find(r.fragment), std::string::npos) << result.err;
    }
}

// The two halves check opposite ends of the diagnostics: many small errors are cut off at a limit
// but still counted in full, and one error that runs to the end of the file does not lose what was
// read before it.
TEST_F(MachineTest, DescriptionCheckBoundsItsDiagnosticsAndReportsWhatIsLeftOpen) {
    Inputs in;
    std::string many = kItem;
    for (int i = 0; i < 150; ++i)
        many += "*A b c d\n";
    HostResult bounded = RunHost({"description", "check", in.File("many.zpd", many)});
    EXPECT_EQ(bounded.status, 1);
    std::size_t lines = 0;
    // Each search starts one past the last hit, so no hit is counted twice. The leading colon and
    // the star keep the summary's "150 refused" out of the count; of the 150 bad statements 100
    // are listed, which leaves the 50 named below.
    for (std::size_t at = bounded.out.find(": refused *"); at != std::string::npos;
         at = bounded.out.find(": refused *", at + 1))
        ++lines;
    EXPECT_EQ(lines, 100u);
    EXPECT_NE(bounded.out.find("many.zpd: 50 more diagnostics not shown"), std::string::npos);
    EXPECT_NE(bounded.out.find("152 statements, 150 refused"), std::string::npos) << bounded.out;

    // What comes before an open statement is kept; the error names the line
    // where it was opened.
    const std::string open = in.File(
        "open.zpd", std::string(kItem) + "*Judge 1: ZPD_OptionDuplex == 1\n*Judge 2: (a\nb\nc\n");
    HostResult unclosed = RunHost({"description", "check", open});
    EXPECT_EQ(unclosed.status, 1);
    EXPECT_NE(unclosed.out.find(open + ":4: error: a parenthesis opened here is never closed; it "
                                       "swallows 3 lines"),
              std::string::npos)
        << unclosed.out;
    // Judge 1 was complete and counts; Judge 2, which holds the open parenthesis, does not.
    EXPECT_NE(unclosed.out.find("item nodes 1, judges 1"), std::string::npos) << unclosed.out;
}

TEST_F(MachineTest, FailedPrinterAddLeavesTheMachineAsItWas) {
    ASSERT_EQ(RunHost({"printer", "add", "First", "--driver-dir", kSample}).status, 0);
    // Taken once, after the first printer is in place. Each failed add below is compared with this
    // same state, so leftovers of an earlier failure cannot become the accepted state for a later
    // one.
    const auto before = Snapshot(machine.root());

    Inputs in;
    // A copy of the sample folder whose one file is broken in turn.
    auto brokenFolder = [&](const std::string& name, const std::string& file,
                            const std::string* bytes) {
        const std::string dir = in.Folder(name);
        for (const auto& e : fs::directory_iterator(kSample))
            fs::copy_file(e.path(), dir + "/" + e.path().filename().string(),
                          fs::copy_options::overwrite_existing);
        // A null pointer removes the file from the copy; a pointer to a string replaces its
        // content, and an empty string would leave an empty file.
        if (bytes == nullptr)
            fs::remove(dir + "/" + file);
        else
            WriteHostFile(dir + "/" + file, *bytes);
        return dir;
    };
    // The length 4 is needed because the bytes start with NUL: without it the string would be
    // empty and test a different failure.
    const std::string word = "hello", binary("\0\1\2\3", 4), altered = "*% changed\n";
    // The add of the existing name "First" brings a changed ZLMODEL1.ini on purpose. If the files
    // were copied before the name is checked, the snapshot would show the altered file.
    struct Failed {
        std::vector<std::string> args;
        std::string fragment;
    } const failed[] = {
        {{"printer", "add", "First", "--driver-dir",
          brokenFolder("changed", "ZLMODEL1.ini", &altered)},
         "the printer exists already"},
        {{"printer", "add", "Second", "--driver-dir", brokenFolder("word", "ZLP186.ZPD", &word)},
         "is not a printer description: it holds no statement"},
        {{"printer", "add", "Second", "--driver-dir",
          brokenFolder("binary", "ZLP186.ZPD", &binary)},
         "is not a printer description: it is not text"},
        {{"printer", "add", "Second", "--driver-dir",
          brokenFolder("nohelp", "ZLP186US.HLP", nullptr)},
         "ZLP186US.HLP: No such file or directory"},
        {{"printer", "add", "Second", "--driver-dir", kSample, "--libs", in.dir()},
         "cannot read " + in.dir() + "/"},
    };
    for (const Failed& f : failed) {
        HostResult r = RunHost(f.args);
        // args[4] is the driver folder, after "printer", "add", the name and "--driver-dir". A new
        // row has to keep that order for the messages to name the right case.
        EXPECT_EQ(r.status, 1) << f.args[4] << "\n" << r.both();
        EXPECT_NE(r.err.find(f.fragment), std::string::npos) << r.err;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both maps on failure, with the
        // bytes of every file in the machine root.
        EXPECT_TRUE(Snapshot(machine.root()) == before) << f.args[4];
    }

    // The same files under a second printer change only the spooler's records
    // and the model ini, which the first printer's set-up marked.
    HostResult second = RunHost({"printer", "add", "Second", "--driver-dir", kSample});
    // The failed adds above used this same name, so success here also shows that none of them left
    // a record that blocks it.
    EXPECT_EQ(second.status, 0) << second.both();
    EXPECT_NE(second.out.find("1 changed"), std::string::npos) << second.out;
}

TEST_F(MachineTest, SettingsNamesEveryItemAndShowsTheChosenOnes) {
    ASSERT_EQ(RunHost({"printer", "add", "ZELP Sample 186", "--driver-dir", kSample}).status, 0);
    HostResult all = RunHost({"settings", "ZELP Sample 186"});
    ASSERT_EQ(all.status, 0) << all.err;
    // Every item line carries a name or a symbol.
    std::size_t items = 0, unnamed = 0, start = all.out.find("\n    1  ");
    // The loop below starts at start + 1, just behind the newline that was matched. Without this
    // stop a missing first item would wrap that sum to 0 and the count would begin at the top of
    // the output.
    ASSERT_NE(start, std::string::npos) << all.out.substr(0, 2000);
    for (std::size_t at = start + 1; at < all.out.size();) {
        // A last line without a newline gives npos; substr then takes the rest of the text, and
        // the step at the end of the loop moves to the end of the output.
        std::size_t end = all.out.find('\n', at);
        const std::string line = all.out.substr(at, end - at);
        ++items;
        // The number fills five columns and two blanks follow, as in "  704  ZPD_zdmWorkStack", so
        // the name starts at index 7. A line shorter than 8 characters has no name, and a dash
        // there counts as none. The condition covers both tests, since || binds tighter than ?:.
        unnamed += line.size() < 8 || line[7] == '-' ? 1 : 0;
        at = end == std::string::npos ? all.out.size() : end + 1;
    }
    EXPECT_GT(items, 1900u);
    EXPECT_EQ(unnamed, 0u);
    EXPECT_NE(all.out.find("  704  ZPD_zdmWorkStack"), std::string::npos);
    EXPECT_NE(all.out.find("  819  ZPD_PrintPaperOrient"), std::string::npos);
    EXPECT_NE(all.out.find("  723  (built-in condition)"), std::string::npos);
    // An option value comes with the constant that names it.
    EXPECT_NE(all.out.find("ZDMWORKSTACK_"), std::string::npos);

    // The number, the full symbol and the symbol without its prefix are three ways to ask for an
    // item. Three newlines are expected, one line for each argument, so repeated requests are not
    // merged.
    HostResult chosen =
        RunHost({"settings", "ZELP Sample 186", "704", "ZPD_zdmWorkStack", "zdmWorkStack"});
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(std::count(chosen.out.begin(), chosen.out.end(), '\n'), 3) << chosen.out;

    HostResult unknown = RunHost({"settings", "ZELP Sample 186", "noSuchItem"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("no setting item \"noSuchItem\""), std::string::npos);
}

TEST_F(MachineTest, AMissingDescriptionIsNamedWithItsReason) {
    ASSERT_EQ(RunHost({"printer", "add", "P", "--driver-dir", kSample}).status, 0);
    // Removes the installed copy under the machine root, not the one in the sample folder. The
    // printer's record stays, so the commands find the printer and fail only when they read its
    // description.
    fs::remove(machine.Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLP186.ZPD"));
    // The first element spells out its type because the element type of the braced list is deduced
    // from it; the second, a bare list of strings, could not supply one.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"description", "dump", "P"}, {"settings", "P"}}) {
        HostResult r = RunHost(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_NE(r.err.find("of printer \"P\": cannot read "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("ZLP186.ZPD: No such file or directory"), std::string::npos) << r.err;
    }
}

// Covers commands that only read as well as an add, which would write: each has to notice the
// damage before it does its work.
TEST_F(MachineTest, ADamagedRegistryIsReportedInWords) {
    ASSERT_EQ(RunHost({"printer", "add", "P", "--driver-dir", kSample}).status, 0);
    const std::string db = machine.root() + "/registry.db";
    // With its log still there, SQLite could bring back pages from it, and the damage written
    // below might not be what the commands see. Removing a file that does not exist is no error
    // here.
    for (const char* log : {"-wal", "-shm"})
        fs::remove(db + log);
    // Random bytes, and a store emptied to 0 bytes: neither is taken for a
    // new machine without printers.
    for (const std::string& damaged : {std::string(4096, '\x5A'), std::string()}) {
        // SQLite by itself opens a file of 0 bytes as a new, empty database, so the second round
        // passes only if the program tells an emptied store from a new one.
        WriteHostFile(db, damaged);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"printer", "list"},
              {"printer", "show", "P"},
              {"settings", "P"},
              {"printer", "add", "Q", "--driver-dir", kSample}}) {
            HostResult r = RunHost(args);
            EXPECT_EQ(r.status, 1) << args[0] << ", " << damaged.size() << " bytes";
            EXPECT_NE(r.err.find("registry database (registry.db) is damaged"), std::string::npos)
                << r.err;
        }
        // Checked after all four commands, so neither the reads nor the attempted add may have
        // repaired, replaced or extended the file.
        EXPECT_EQ(ReadHostFile(db), damaged) << "the damaged store is left for a person to see";
    }
}

TEST_F(MachineTest, ARemovedRegistryStartsAnEmptyOne) {
    ASSERT_EQ(RunHost({"printer", "add", "P", "--driver-dir", kSample}).status, 0);
    const std::string db = machine.root() + "/registry.db";
    // The empty suffix stands for the database itself. The log files must go with it, so that
    // nothing of the old store remains beside the new one.
    for (const char* file : {"", "-wal", "-shm"})
        fs::remove(db + file);
    // Unlike a file of 0 bytes, which is reported as damage, an absent database is accepted, and
    // the list succeeds.
    const HostResult r = RunHost({"printer", "list"});
    EXPECT_EQ(r.status, 0) << r.both();
}

} // namespace

} // namespace host_command_test
