// zelphost teaches itself: grouped commands, every command's help with its
// examples and within 80 columns, the script actions listed with their
// operands, near misses answered with what was meant, and docs/host.md the
// same text as the help.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;
using zelp::test::WriteHostFile;

namespace host_help_test {

namespace {

// The tests run the built program through RunHost and search the text it printed. The plain usage
// text feeds two of them: UsageCommands takes the command names from it, and these are then run
// with --help or looked up as headings of the markdown page. A command newly listed there is
// therefore checked without a change here, while script actions and misspellings are tables kept
// by hand. Many searches include the newline and indent before a word, so that a mention in
// running text does not count as a listed entry.
constexpr std::size_t kColumns = 80;

// A last line without a newline is kept too, and an empty text gives an empty vector, so front()
// needs a text known to hold something.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Columns of a UTF-8 line (every character one column).
std::size_t Columns(const std::string& line) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: C3 A9 (one accented letter)
    // counts 1 for C3 and 0 for A9.
    for (unsigned char c : line)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

TEST(HostHelpTest, CommandsAreGroupedAndEveryHelpFitsAndEndsWithExamples) {
    const HostResult usage = RunHost({"--help"});
    ASSERT_EQ(usage.status, 0) << usage.both();
    // Starting at 0 also demands that some text stands before the first group, since its position
    // must be greater.
    std::size_t last = 0;
    for (const char* group :
         {"Machine:", "Printer:", "Settings and device modes:", "Printing and jobs:", "Interface:",
          "Application interfaces:", "Files and lists:"}) {
        // The newlines on both sides make the heading a whole line; a longer line that contains
        // the words does not match.
        const std::size_t at = usage.out.find(std::string("\n") + group + "\n");
        ASSERT_NE(at, std::string::npos) << group << "\n" << usage.out;
        EXPECT_GT(at, last) << group << " is out of order";
        last = at;
    }
    for (const std::string& line : Lines(usage.out))
        EXPECT_LE(Columns(line), kColumns) << line;
    const auto commands = zelp::test::UsageCommands(usage.out);
    // If the parser found no commands, the loop below would pass without checking anything; this
    // floor stops that.
    ASSERT_GE(commands.size(), 60u);
    // Taken by value, because --help is appended to the copy that is run.
    for (std::vector<std::string> command : commands) {
        command.push_back("--help");
        const HostResult help = RunHost(command);
        // The size already counts --help: {"printer", "add", "--help"} gives "printer add",
        // {"settings", "--help"} gives "settings".
        const std::string name = command[0] + (command.size() > 2 ? " " + command[1] : "");
        ASSERT_EQ(help.status, 0) << name << "\n" << help.both();
        for (const std::string& line : Lines(help.out))
            EXPECT_LE(Columns(line), kColumns) << name << ": " << line;
        const std::size_t examples = help.out.find("\nExamples:\n  ");
        ASSERT_NE(examples, std::string::npos) << name << "\n" << help.out;
        // The search starts at the examples, as the usage line at the top would otherwise satisfy
        // it.
        EXPECT_NE(help.out.find("zelphost " + name, examples), std::string::npos)
            << name << ": its examples do not run it\n"
            << help.out;
        // There is a first line to take: the assertion on the examples has shown that the text is
        // not empty.
        const std::string usageLine = Lines(help.out).front();
        // The name must end the line or be followed by a space, so that "print" is not satisfied
        // by a usage line for "printer".
        EXPECT_TRUE(usageLine == "usage: zelphost " + name ||
                    usageLine.rfind("usage: zelphost " + name + " ", 0) == 0)
            << help.out;
    }
}

// Every action of the scripts is listed with its operands where a script is
// taken, and no help points into the sources.
TEST(HostHelpTest, ScriptHelpListsEveryActionWithItsOperands) {
    const std::vector<std::string> windowSteps = {"click TARGET",
                                                  "rclick TARGET",
                                                  "move TARGET",
                                                  "select TARGET DATA",
                                                  "type TARGET \"TEXT\"",
                                                  "key NAME",
                                                  "focus TARGET",
                                                  "scroll TARGET CODE [POS]",
                                                  "f1 [TARGET]",
                                                  "paste TARGET",
                                                  "wait MS",
                                                  "expect TARGET PROPERTY [VALUE]",
                                                  "dump",
                                                  "answer \"FRAGMENT\" BUTTON",
                                                  "end VALUE"};
    // These are checked both ways: present where a page script is taken, absent where only window
    // steps are.
    const std::vector<std::string> pageActions = {
        "set ID VALUE", "hover ID",     "hold ID MS",   "clickat ID X Y",      "ok",
        "cancel",       "apply",        "unit mm|inch", "decimal point|comma", "keys ID \"TEXT\"",
        "icon ID",      "tab ID INDEX", "menu N"};
    struct Case {
        std::vector<std::string> command;
        bool pageScript;
    };
    const Case cases[] = {
        {{"ui", "page", "--help"}, true},      {{"sheet", "document", "--help"}, true},
        {{"sheet", "device", "--help"}, true}, {{"ui", "files", "--help"}, false},
        {{"ui", "dialog", "--help"}, false},   {{"ui", "subdialog", "--help"}, false},
    };
    for (const Case& c : cases) {
        const HostResult r = RunHost(c.command);
        ASSERT_EQ(r.status, 0) << r.both();
        const std::string name = c.command[0] + " " + c.command[1];
        // The position is that of the colon, before the newline, so the searches from here still
        // find "click TARGET" itself and skip what the help says above the list.
        const std::size_t actions = r.out.find(":\n  click TARGET");
        ASSERT_NE(actions, std::string::npos) << name << "\n" << r.out;
        for (const std::string& step : windowSteps) {
            // For page scripts this step is not checked either way.
            if (c.pageScript && step == "end VALUE")
                continue;
            EXPECT_NE(r.out.find("\n  " + step, actions), std::string::npos)
                << name << " lacks " << step << "\n"
                << r.out;
        }
        for (const std::string& action : pageActions)
            EXPECT_EQ(r.out.find("\n  " + action, actions) != std::string::npos, c.pageScript)
                << name << ": " << action << "\n"
                << r.out;
        EXPECT_EQ(r.out.find(".h)"), std::string::npos) << name;
        EXPECT_EQ(r.out.find("platform/"), std::string::npos) << name;
    }
}

TEST_F(MachineTest, NearMissesAreAnsweredWithWhatWasMeant) {
    const std::string script = machine.root() + "/typo.script";
    WriteHostFile(script, "set 2039 2\nclik 2039\n");
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    // A wrong first word is answered with the whole command, a wrong second word with that word
    // alone.
    const Case cases[] = {
        {{"printr", "add"}, "unknown command 'printr' (did you mean 'printer add'?)"},
        {{"printer", "ad"}, "unknown command 'ad' (did you mean 'add'?)"},
        {{"devmod", "P"}, "(did you mean 'devmode'?)"},
        {{"print", "P", "--page", "2"}, "unknown option '--page' (did you mean '--pages'?)"},
        {{"ui", "page", "P", "1002", "--script", script},
         "line 2: unknown action 'clik' (did you mean 'click'?)"},
    };
    for (const Case& c : cases) {
        const HostResult r = RunHost(c.args);
        EXPECT_NE(r.status, 0) << c.said;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.said << "\n" << r.both();
    }
    // The unknown action's message names every action there is.
    const HostResult r = RunHost({"ui", "page", "P", "1002", "--script", script});
    // A sample of five stands for the list. A name counts when a comma follows it, or " (" as
    // after the last one; the quoted 'click' of the suggestion has no space before it and does not
    // count.
    for (const char* action : {"answer", "click", "hover", "keys", "menu"})
        EXPECT_TRUE(r.err.find(std::string(" ") + action + ",") != std::string::npos ||
                    r.err.find(std::string(" ") + action + " (") != std::string::npos)
            << action << "\n"
            << r.err;
    // Nothing near: no guess.
    const HostResult far = RunHost({"frobnicate"});
    EXPECT_EQ(far.err.find("did you mean"), std::string::npos) << far.err;
}

// docs/host.md is the help of every command as one page: it changes with
// the verb table or this test fails (scripts/host-doc.sh writes it again).
TEST(HostHelpTest, TheHostDocumentIsTheHelpOfEveryCommand) {
    const HostResult doc = RunHost({"help", "--markdown"});
    ASSERT_EQ(doc.status, 0) << doc.both();
    std::ifstream in(ZELP_SOURCE_DIR "/docs/host.md", std::ios::binary);
    // A file that cannot be opened reads as empty and fails the comparison below.
    const std::string stored{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(stored == doc.out)
        << "docs/host.md differs from 'zelphost help --markdown': run scripts/host-doc.sh";
    const HostResult usage = RunHost({"--help"});
    for (const auto& command : zelp::test::UsageCommands(usage.out)) {
        // No --help was appended here, so two words give a size of 2, not 3 as in the first test.
        const std::string name = command[0] + (command.size() > 1 ? " " + command[1] : "");
        EXPECT_NE(doc.out.find("\n### zelphost " + name + "\n"), std::string::npos) << name;
    }
    // Each list of a script's actions stands in the document once, in the
    // section of the first command that takes it; the others name that
    // command (each command's own --help lists them all).
    struct Shared {
        const char* list;
        const char* givenBy;
        std::vector<const char*> namedBy;
    };
    const Shared shared[] = {
        {"Actions of the script:", "ui page", {"sheet document", "sheet device"}},
        {"Steps of the script:", "ui dialog", {"ui files", "ui subdialog"}},
    };
    // A section runs from its heading to the next one: headings at 100 and 250 give 150
    // characters. In the last section the length is huge and substr cuts it at the end of the
    // text. An unknown name gives an empty string, in which the searches below find nothing.
    auto section = [&](const std::string& name) {
        const std::size_t at = doc.out.find("\n### zelphost " + name + "\n");
        return at == std::string::npos ? std::string()
                                       : doc.out.substr(at, doc.out.find("\n### ", at + 1) - at);
    };
    for (const Shared& s : shared) {
        // The first action is part of the text sought, since the sections that only refer to the
        // list repeat its title.
        const std::string list = std::string(s.list) + "\n  click TARGET";
        EXPECT_NE(section(s.givenBy).find(list), std::string::npos) << s.givenBy;
        const std::size_t first = doc.out.find(list);
        // With no list at all, first + 1 wraps to 0 and this passes; the check of the giving
        // section above catches that case.
        EXPECT_EQ(doc.out.find(list, first + 1), std::string::npos) << s.list << " stands twice";
        for (const char* name : s.namedBy)
            EXPECT_NE(section(name).find(std::string(s.list) + " those of 'zelphost " + s.givenBy +
                                         " --help'."),
                      std::string::npos)
                << name << "\n"
                << section(name);
    }
}

} // namespace

} // namespace host_help_test
