// zelphost job list | cancel and printer delete: the spooler's jobs as a
// user sees and removes them, and a printer removed with what it left.
#include "platform/kernel/machine.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::ReadHostFile;
using zelp::test::RunHost;

namespace job_queue_command_test {

namespace {

namespace fs = std::filesystem;

const std::string kPrinter = "ZELP Sample 186";
const std::string kSpare = "Spare";

class JobQueueTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
        const HostResult spare =
            RunHost({"printer", "add", kSpare, "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                     "--libs", ZELP_BINARY_DIR "/lib"});
        ASSERT_EQ(spare.status, 0) << spare.both();
    }
    void Print(const std::string& printer, const char* pages) {
        const HostResult r = RunHost({"print", printer, "--pages", pages});
        ASSERT_EQ(r.status, 0) << r.both();
    }
    void BecomeBob() {
        zelp::platform::MachineFacts bob;
        bob.userName = u"Bob";
        bob.administrator = false;
        machine.SetFacts(bob);
    }
    void BecomeAdministrator() { machine.SetFacts({}); }
    std::string Spool(int job) const {
        char name[16];
        std::snprintf(name, sizeof name, "/%05d.SPL", job);
        return machine.Host(u"C:\\Windows\\System32\\spool\\PRINTERS") + name;
    }
    std::string WorkFile(const char* name) const { return machine.Host(u"C:\\_zelp") + "/" + name; }
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

} // namespace

TEST_F(JobQueueTest, ListShowsEveryJobAndCancelRemovesOne) {
    const HostResult none = RunHost({"job", "list"});
    EXPECT_EQ(none.status, 0) << none.both();
    EXPECT_EQ(none.out, "no jobs\n");
    Print(kPrinter, "2");
    Print(kSpare, "1");
    Print(kPrinter, "3");

    const HostResult all = RunHost({"job", "list"});
    ASSERT_EQ(all.status, 0) << all.both();
    const std::vector<std::string> lines = Lines(all.out);
    ASSERT_EQ(lines.size(), 4u) << all.out;
    EXPECT_EQ(lines[0].rfind("JOB  PRINTER          USER  PAGES  SIZE", 0), 0u) << all.out;
    // One row a job, in the order printed, with its own printer and pages.
    const struct {
        const char* start;
        const char* pages;
    } rows[] = {{"1    ZELP Sample 186  User  2 ", "2"},
                {"2    Spare            User  1 ", "1"},
                {"3    ZELP Sample 186  User  3 ", "3"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i + 1].rfind(rows[i].start, 0), 0u) << lines[i + 1];
        EXPECT_NE(lines[i + 1].find("  complete  ZELP test document"), std::string::npos)
            << lines[i + 1];
    }
    const HostResult spare = RunHost({"job", "list", kSpare});
    ASSERT_EQ(spare.status, 0) << spare.both();
    EXPECT_EQ(Lines(spare.out).size(), 2u) << spare.out;

    // Another user may not cancel the administrator's job.
    BecomeBob();
    const HostResult refused = RunHost({"job", "cancel", "3"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("cannot cancel job 3 of printer \"ZELP Sample 186\": only its "
                               "owner or an administrator may cancel it"),
              std::string::npos)
        << refused.err;
    EXPECT_TRUE(fs::exists(Spool(3)));
    BecomeAdministrator();

    const HostResult cancel = RunHost({"job", "cancel", "3"});
    ASSERT_EQ(cancel.status, 0) << cancel.both();
    EXPECT_EQ(cancel.out, "job 3 of printer \"ZELP Sample 186\" cancelled; its spool file is "
                          "removed\n");
    EXPECT_FALSE(fs::exists(Spool(3)));
    EXPECT_TRUE(fs::exists(Spool(1)));
    EXPECT_EQ(RunHost({"job", "list", kPrinter}).out.find("\n3 "), std::string::npos);

    const struct {
        const char* id;
        int status;
        const char* says;
    } bad[] = {
        {"3", 1, "no job 3 on this machine (zelphost job list shows the jobs there are)"},
        {"x", 2, "ID is a job number as job list shows it, not 'x'"},
        {"-1", 2, "unknown option '-1'"},
        {"0", 2, "not '0'"},
        {"99999999999", 2, "not '99999999999'"},
    };
    for (const auto& c : bad) {
        const HostResult r = RunHost({"job", "cancel", c.id});
        EXPECT_EQ(r.status, c.status) << c.id;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.id << ": " << r.err;
    }
}

// cancel -a: every job of one's own goes in one command, on every printer,
// and every other user's job stays, an administrator's --all included.
TEST_F(JobQueueTest, CancelAllTakesEveryJobOfOnesOwnOnly) {
    Print(kPrinter, "1"); // 1, the administrator's
    Print(kSpare, "1");   // 2
    BecomeBob();
    Print(kPrinter, "1"); // 3, Bob's
    Print(kSpare, "1");   // 4
    BecomeAdministrator();
    Print(kPrinter, "1"); // 5, the administrator's

    const HostResult mine = RunHost({"job", "cancel", "--all"});
    ASSERT_EQ(mine.status, 0) << mine.both();
    for (const int job : {1, 2, 5})
        EXPECT_FALSE(fs::exists(Spool(job))) << job;
    for (const int job : {3, 4})
        EXPECT_TRUE(fs::exists(Spool(job))) << job;
    EXPECT_NE(mine.out.find("job 2 of printer \"Spare\" cancelled"), std::string::npos) << mine.out;

    BecomeBob();
    const HostResult bobs = RunHost({"job", "cancel", "--all"});
    ASSERT_EQ(bobs.status, 0) << bobs.both();
    EXPECT_EQ(RunHost({"job", "list"}).out, "no jobs\n");
    const HostResult none = RunHost({"job", "cancel", "--all"});
    EXPECT_EQ(none.status, 0) << none.both();
    EXPECT_EQ(none.out, "no jobs of user \"Bob\" to cancel\n");

    const struct {
        std::vector<std::string> args;
        const char* says;
    } bad[] = {
        {{"job", "cancel", "--all", "3"}, "--all cancels every job of yours: give it no ID"},
        {{"job", "cancel"}, "missing ID"},
    };
    for (const auto& c : bad) {
        const HostResult r = RunHost(c.args);
        EXPECT_EQ(r.status, 2) << r.both();
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// Several jobs are cancelled in one command, as cancel takes them: each
// number is checked before any job goes, and a job that cannot go stops no
// other.  The CUPS tool's name leads to the command.
TEST_F(JobQueueTest, CancelTakesSeveralJobs) {
    Print(kPrinter, "1");
    Print(kSpare, "1");
    Print(kPrinter, "1");
    const HostResult typo = RunHost({"job", "cancel", "1", "x"});
    EXPECT_EQ(typo.status, 2) << typo.both();
    EXPECT_TRUE(fs::exists(Spool(1)));
    const HostResult some = RunHost({"job", "cancel", "1", "9", "3"});
    EXPECT_EQ(some.status, 1) << some.both();
    EXPECT_NE(some.out.find("job 1 of printer"), std::string::npos) << some.out;
    EXPECT_NE(some.out.find("job 3 of printer"), std::string::npos) << some.out;
    EXPECT_NE(some.err.find("no job 9 on this machine"), std::string::npos) << some.err;
    EXPECT_FALSE(fs::exists(Spool(1)));
    EXPECT_TRUE(fs::exists(Spool(2)));
    EXPECT_FALSE(fs::exists(Spool(3)));
    const HostResult tool = RunHost({"cancel", "2"});
    EXPECT_EQ(tool.status, 2) << tool.both();
    EXPECT_NE(tool.err.find("(did you mean 'job cancel'?)"), std::string::npos) << tool.err;
    EXPECT_TRUE(fs::exists(Spool(2)));
}

TEST_F(JobQueueTest, PrinterDeleteTakesItsJobsAndDataAndLeavesTheOthers) {
    Print(kSpare, "1");
    Print(kPrinter, "1");
    ASSERT_NE(ReadHostFile(WorkFile("ZLSETTNG.ini")).find("[Spare]"), std::string::npos);

    BecomeBob();
    const HostResult refused = RunHost({"printer", "delete", kSpare});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("cannot delete printer \"Spare\": access denied"), std::string::npos)
        << refused.err;
    BecomeAdministrator();

    const HostResult del = RunHost({"printer", "delete", kSpare});
    ASSERT_EQ(del.status, 0) << del.both();
    EXPECT_EQ(del.out.rfind("printer deleted: Spare (1 job removed)\n", 0), 0u) << del.out;
    EXPECT_NE(del.out.find("removed section [Spare] of C:\\_zelp\\ZLSETTNG.ini\n"),
              std::string::npos)
        << del.out;
    EXPECT_FALSE(fs::exists(Spool(1)));
    EXPECT_TRUE(fs::exists(Spool(2)));
    // Its sections are gone from every ini and list file; the other
    // printer's stay, and so do the settings files it still names.
    for (const char* file : {"ZLSETTNG.ini", "KVUSERCD.ini", "ZLPRE1.zsr", "ZLQUA1.zsr"}) {
        const std::string text = ReadHostFile(WorkFile(file));
        EXPECT_EQ(text.find("[Spare]"), std::string::npos) << file;
        EXPECT_NE(text.find("[ZELP Sample 186]"), std::string::npos) << file;
    }
    EXPECT_TRUE(fs::exists(WorkFile("ZLPRE1.zsd")));
    const HostResult list = RunHost({"printer", "list"});
    EXPECT_EQ(list.out.find("Spare"), std::string::npos) << list.out;
    const HostResult gone = RunHost({"printer", "delete", kSpare});
    EXPECT_EQ(gone.status, 1);
    EXPECT_NE(gone.err.find("cannot delete printer \"Spare\": no such printer"), std::string::npos)
        << gone.err;

    // The last printer takes the settings files no printer names any more.
    const HostResult last = RunHost({"printer", "delete", kPrinter});
    ASSERT_EQ(last.status, 0) << last.both();
    EXPECT_NE(last.out.find("removed file C:\\_zelp\\ZLPRE1.zsd\n"), std::string::npos) << last.out;
    EXPECT_FALSE(fs::exists(WorkFile("ZLPRE1.zsd")));
    EXPECT_FALSE(fs::exists(WorkFile("ZLPRE1.zsr")));
    EXPECT_EQ(ReadHostFile(WorkFile("ZLSETTNG.ini")).find("[ZELP Sample 186]"), std::string::npos);
    // The driver files stay for the next printer.
    const HostResult again = zelp::test::AddSamplePrinter();
    EXPECT_EQ(again.status, 0) << again.both();
}

// The sections of an ini file, as its header lines name them.
std::vector<std::string> Sections(const std::string& text) {
    std::vector<std::string> sections;
    for (const std::string& line : Lines(text))
        if (!line.empty() && line[0] == '[')
            sections.push_back(line.substr(0, line.find(']') + 1));
    return sections;
}

bool HasSection(const std::string& text, const std::string& section) {
    const std::vector<std::string> all = Sections(text);
    return std::find(all.begin(), all.end(), section) != all.end();
}

// The users' preset files of the work folder with a section of the printer
// (a preset saved under one name for two printers shares one file).
std::vector<std::string> PresetFilesOf(const std::string& folder, const std::string& printer) {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string leaf = e.path().filename().string();
        if (leaf.rfind("user", 0) == 0 &&
            HasSection(ReadHostFile(e.path().string()), "[" + printer + "]"))
            files.push_back(leaf);
    }
    return files;
}

// The users' preset files of the work folder.
std::size_t PresetFiles(const std::string& folder) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        n += e.path().filename().string().rfind("user", 0) == 0 ? 1 : 0;
    return n;
}

TEST_F(JobQueueTest, PrinterDeleteTakesEverythingOfThePrinterAndOnlyThat) {
    const std::string device = machine.Host(u"C:\\Users\\device.ini");
    zelp::test::WriteHostFile(device, "[Device]\r\nModel=ZLP186\r\nTrays=3,5\r\n");
    for (const std::string& printer : {kSpare, kPrinter}) {
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"preset", "save", printer, "Mine"},
              {"default-section", printer, "save"},
              {"device", "attach", printer, device}}) {
            const HostResult r = RunHost(command);
            ASSERT_EQ(r.status, 0) << command[0] << " " << printer << "\n" << r.both();
        }
    }
    ASSERT_EQ(RunHost({"scenario", "export", kSpare, "C:\\Users\\sc.zst"}).status, 0);
    const std::string folder = machine.Host(u"C:\\_zelp");
    const std::string devices = machine.Host(u"C:\\Windows\\KVBIDDEV.ini");
    ASSERT_EQ(PresetFilesOf(folder, kSpare).size(), 1u);
    ASSERT_TRUE(HasSection(ReadHostFile(devices), "[Spare]"));

    const HostResult del = RunHost({"printer", "delete", kSpare});
    ASSERT_EQ(del.status, 0) << del.both();
    const std::string ini = ReadHostFile(WorkFile("ZLSETTNG.ini"));
    EXPECT_FALSE(HasSection(ini, "[Spare.DefaultSection]")) << del.out;
    EXPECT_TRUE(HasSection(ini, "[ZELP Sample 186.DefaultSection]"));
    EXPECT_EQ(PresetFilesOf(folder, kSpare), std::vector<std::string>{}) << del.out;
    EXPECT_EQ(PresetFilesOf(folder, kPrinter).size(), 1u);
    EXPECT_FALSE(HasSection(ReadHostFile(devices), "[Spare]")) << del.out;
    EXPECT_TRUE(HasSection(ReadHostFile(devices), "[ZELP Sample 186]"));
    // The scenario stays while another printer uses the work folder.
    EXPECT_TRUE(fs::exists(folder + "/zelp"));
    // A printer added again under the name starts without the old data.
    ASSERT_EQ(RunHost({"printer", "add", kSpare, "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                       "--libs", ZELP_BINARY_DIR "/lib"})
                  .status,
              0);
    const HostResult shown = RunHost({"default-section", kSpare, "show"});
    EXPECT_NE(shown.out.find("absent"), std::string::npos) << shown.out;
    EXPECT_NE(RunHost({"default-section", kSpare, "load"}).status, 0);

    // A preset saved while the printer is deleted goes with it.
    for (int round = 0; round < 3; ++round) {
        std::thread save([&] { RunHost({"preset", "save", kSpare, "Racing"}); });
        const HostResult gone = RunHost({"printer", "delete", kSpare});
        save.join();
        EXPECT_EQ(gone.status, 0) << gone.both();
        EXPECT_EQ(PresetFilesOf(folder, kSpare), std::vector<std::string>{}) << round;
        EXPECT_FALSE(HasSection(ReadHostFile(WorkFile("ZLSETTNG.ini")), "[Spare]")) << round;
        ASSERT_EQ(RunHost({"printer", "add", kSpare, "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                           "--libs", ZELP_BINARY_DIR "/lib"})
                      .status,
                  0);
    }

    // The last printer of the work folder takes its scenario folders.
    ASSERT_EQ(RunHost({"printer", "delete", kSpare}).status, 0);
    const HostResult last = RunHost({"printer", "delete", kPrinter});
    ASSERT_EQ(last.status, 0) << last.both();
    EXPECT_FALSE(fs::exists(folder + "/zelp")) << last.out;
    EXPECT_EQ(PresetFiles(folder), 0u) << last.out;
}

namespace {

// Printers whose names lie next to each other: one is another's name with
// a digit, one the same words in other case with a word more.  A name that
// ends as a default section's does is refused when the printer is added.
const std::string kNeighbours[] = {"A P", "A P2", "a p x"};

class PrinterDeleteNeighbours : public MachineTest,
                                public ::testing::WithParamInterface<std::string> {
  protected:
    std::string WorkFolder() const { return machine.Host(u"C:\\_zelp"); }
    // Each section header of the work folder's ini and list files, with the
    // file: "[A P] of ZLSETTNG.ini".
    std::vector<std::string> SectionsOf(const std::string& printer) const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(WorkFolder())) {
            const std::string leaf = e.path().filename().string();
            const std::string ext = e.path().extension().string();
            if (ext != ".ini" && ext != ".zsr") {
                continue;
            }
            for (const std::string& section : Sections(ReadHostFile(e.path().string()))) {
                if (section == "[" + printer + "]") {
                    found.push_back(section + " of " + leaf);
                }
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }
};

} // namespace

// Each delete takes the sections of its own printer (and its default
// section) and no section of a neighbour, whose presets stay.
TEST_P(PrinterDeleteNeighbours, EachDeleteTakesItsOwnSectionsOnly) {
    for (const std::string& name : kNeighbours) {
        const HostResult add =
            RunHost({"printer", "add", name, "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                     "--libs", ZELP_BINARY_DIR "/lib"});
        ASSERT_EQ(add.status, 0) << name << "\n" << add.both();
    }
    // No printer may take the name of "A P"'s default section, which "A P"
    // then keeps.
    const HostResult taken =
        RunHost({"printer", "add", "A P.DefaultSection", "--driver-dir",
                 ZELP_SOURCE_DIR "/data/sample", "--libs", ZELP_BINARY_DIR "/lib"});
    EXPECT_NE(taken.status, 0) << taken.both();
    EXPECT_NE(taken.err.find("cannot end in \".DefaultSection\""), std::string::npos)
        << taken.both();
    const HostResult save = RunHost({"default-section", "A P", "save"});
    EXPECT_EQ(save.status, 0) << save.both();
    std::map<std::string, std::vector<std::string>> before;
    for (const std::string& name : kNeighbours) {
        before[name] = SectionsOf(name);
        ASSERT_EQ(before[name].size(), 7u) << name;
    }
    const std::string gone = GetParam();
    const HostResult del = RunHost({"printer", "delete", gone});
    ASSERT_EQ(del.status, 0) << del.both();
    EXPECT_EQ(SectionsOf(gone), std::vector<std::string>{}) << del.out;
    EXPECT_EQ(SectionsOf(gone + ".DefaultSection"), std::vector<std::string>{}) << del.out;
    for (const std::string& name : kNeighbours) {
        if (name == gone) {
            continue;
        }
        SCOPED_TRACE(name);
        EXPECT_EQ(SectionsOf(name), before[name]) << del.out;
        const HostResult presets = RunHost({"preset", "list", name});
        EXPECT_EQ(presets.status, 0) << presets.both();
        EXPECT_NE(presets.out.find("4 in 1"), std::string::npos) << presets.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Names, PrinterDeleteNeighbours, ::testing::ValuesIn(kNeighbours),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

} // namespace job_queue_command_test
