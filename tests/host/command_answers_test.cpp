// What a command answers is what it did: an installed option's name given
// to a document's command is answered with the command that sets it, lp's
// -o names a line that works, locked values are shown in the words --set
// takes, a preset save tells only what it kept, the sheet's own tab control
// takes the tab step, and the listings a script reads answer in JSON.
#include "build_paths.h"
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using zelp::test::AddColourSamplePrinter;
using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace command_answers_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";

class CommandAnswersTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};

// The words of a line as a shell splits it: blanks apart, "..." and '...'
// kept whole without their quotes.
std::vector<std::string> ShellWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (const char c : line) {
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == ' ') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

// Every installed option's name given where a document's setting is
// expected names the command that sets it, in any letter case and with any
// truth word; the answer reads nothing freed (the sanitizer build runs it).
TEST_F(CommandAnswersTest, AnInstalledOptionsNameIsAnsweredWithItsCommand) {
    const std::string lct = "'zelphost device set \"" + kPrinter + "\" LCT=";
    const struct {
        std::vector<std::string> args;
        std::string told;
    } cases[] = {
        {{"print", kPrinter, "--quiet", "--set", "LCT=on"}, lct + "on'"},
        {{"print", kPrinter, "--quiet", "--set", "lct=on"}, lct},
        {{"print", kPrinter, "--quiet", "--set", "LCT=1"}, lct + "1'"},
        {{"devmode", kPrinter, "--set", "FinMF=on"}, "FinMF=on'"},
        {{"preset", "save", kPrinter, "X", "--set", "LCT=on"}, lct + "on'"},
        {{"settings", kPrinter, "LCT"}, lct},
        {{"settings", kPrinter, "FinMF"}, "FinMF="},
    };
    for (const auto& c : cases) {
        const HostResult r = RunHost(c.args);
        EXPECT_EQ(r.status, 1) << c.args.back() << "\n" << r.both();
        EXPECT_TRUE(Has(r.err, "is an installed option")) << c.args.back() << "\n" << r.err;
        EXPECT_TRUE(Has(r.err, c.told)) << c.args.back() << "\n" << r.err;
        EXPECT_FALSE(Has(r.err, "unexpected failure")) << r.err;
    }
}

// lp's -o is answered with the line that does the same here, and that
// line, run as it stands, does it.
TEST_F(CommandAnswersTest, LpsOptionNamesALineThatWorks) {
    ASSERT_EQ(RunHost({"device", "set", kPrinter, "Duplex=on"}).status, 0);
    const struct {
        std::string option;
        std::string line;
    } cases[] = {
        {"sides=two-sided-long-edge", "--set zdmFuncSelectDuplex=on --set zdmDuplexType=LEFT"},
        {"media=A3", "--set dmPaperSize=A3"},
        {"number-up=2", "--set zdmFuncSelectNup=on --set zdmNUPType=UP2"},
        {"FinMF=True", "'zelphost device set \"" + kPrinter + "\" FinMF=on'"},
        {"dmCopies=2", "--set dmCopies=2"},
    };
    for (const auto& c : cases) {
        const HostResult r = RunHost({"print", kPrinter, "-o", c.option});
        EXPECT_EQ(r.status, 2) << r.both();
        const std::string told = "lp's -o " + c.option + " is " + c.line + " here";
        EXPECT_TRUE(Has(r.err, told)) << "expected: " << told << "\ngot: " << r.err;
        // The line as a person pastes it.
        std::vector<std::string> args;
        if (c.line[0] == '\'') {
            args = ShellWords(c.line.substr(1, c.line.size() - 2));
            args.erase(args.begin()); // zelphost
        } else {
            args = {"print", kPrinter};
            for (const std::string& w : ShellWords(c.line))
                args.push_back(w);
        }
        const HostResult ran = RunHost(args);
        EXPECT_EQ(ran.status, 0) << c.line << "\n" << ran.both();
        EXPECT_FALSE(Has(ran.err, "not kept")) << c.line << "\n" << ran.err;
    }
}

// The current choice of a setting as options stars it.
std::string Starred(const std::string& item) {
    const HostResult r = RunHost({"options", kPrinter, item});
    std::istringstream words(r.out.substr(0, r.out.find('\n')));
    for (std::string w; words >> w;)
        if (w[0] == '*')
            return w.substr(1);
    return "(none starred)";
}

// A lock shows the values it holds in the words options and --set use.
TEST_F(CommandAnswersTest, LocksShowTheirValuesInWords) {
    ASSERT_EQ(RunHost({"device", "set", kPrinter, "Duplex=on"}).status, 0);
    ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "zdmFuncSelectDuplex=on"}).status, 0);
    for (const char* item : {"dmDefaultSource", "zdmDuplexType", "dmColor"}) {
        const std::string word = Starred(item);
        const HostResult locked = RunHost({"lock", kPrinter, item, "on"});
        ASSERT_EQ(locked.status, 0) << locked.both();
        std::string line = std::string("  ") + item;
        line.resize(31, ' ');
        EXPECT_TRUE(Has(locked.out, line + word + "\n")) << line << word << "\n" << locked.out;
        const HostResult shown = RunHost({"printer", "show", kPrinter});
        EXPECT_TRUE(Has(shown.out, std::string(" ") + item + "=" + word))
            << item << "=" << word << "\n"
            << shown.out;
    }
}

// A preset save tells the values it set only once the preset is saved,
// and only of the settings a preset keeps.
TEST_F(CommandAnswersTest, APresetSaveTellsOnlyWhatItKept) {
    const HostResult saved = RunHost(
        {"preset", "save", kPrinter, "Two", "--set", "dmCopies=2", "--set", "zdmFuncSelectNup=on"});
    ASSERT_EQ(saved.status, 0) << saved.both();
    EXPECT_TRUE(Has(saved.err, "dmCopies=2 is not kept")) << saved.err;
    EXPECT_FALSE(Has(saved.out, "set      dmCopies")) << saved.out;
    EXPECT_TRUE(Has(saved.out, "set      zdmFuncSelectNup")) << saved.out;
    EXPECT_TRUE(Has(saved.out, "saved preset \"Two\"")) << saved.out;

    // Another user may not change the preset: nothing is set, nothing told set.
    ASSERT_EQ(RunHost({"machine", "init", machine.root(), "--user", "Bob", "--no-admin"}).status,
              0);
    const HostResult refused =
        RunHost({"preset", "save", kPrinter, "Two", "--set", "zdmFuncSelectNup=on"});
    EXPECT_EQ(refused.status, 1) << refused.both();
    EXPECT_TRUE(Has(refused.err, "nothing changed")) << refused.err;
    EXPECT_EQ(refused.out, "");
}

// The sheets' tab control, which turns their pages, takes the tab step as
// it takes a click on a tab.
TEST_F(CommandAnswersTest, TheTabStepTurnsTheSheetsPages) {
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    const std::string script = machine.root() + "/tab.txt";
    zelp::test::WriteHostFile(script, "tab 12320 1\nexpect 12320 cursel 1\ncancel\n");
    for (const char* sheet : {"document", "device"}) {
        const HostResult r = RunHost({"sheet", sheet, kPrinter, "--script", script});
        EXPECT_EQ(r.status, 0) << sheet << "\n" << r.both();
        EXPECT_FALSE(Has(r.both(), "has no control")) << sheet << "\n" << r.both();
    }
}

// A small check of JSON text: one value, nothing after it.
class JsonCheck {
  public:
    explicit JsonCheck(const std::string& text) : text_(text) {}
    bool Valid() { return Value() && (Blanks(), at_ == text_.size()); }

  private:
    void Blanks() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
    }
    bool Take(char c) {
        Blanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool String() {
        if (!Take('"'))
            return false;
        while (at_ < text_.size() && text_[at_] != '"') {
            if (static_cast<unsigned char>(text_[at_]) < 0x20)
                return false;
            at_ += text_[at_] == '\\' ? 2 : 1;
        }
        return at_++ < text_.size();
    }
    bool Value() {
        Blanks();
        if (at_ >= text_.size())
            return false;
        const char c = text_[at_];
        if (c == '"')
            return String();
        if (c == '[' || c == '{') {
            const char close = c == '[' ? ']' : '}';
            ++at_;
            if (Take(close))
                return true;
            do {
                if (c == '{' && !(String() && Take(':')))
                    return false;
                if (!Value())
                    return false;
            } while (Take(','));
            return Take(close);
        }
        for (const char* word : {"true", "false", "null"})
            if (text_.compare(at_, std::strlen(word), word) == 0) {
                at_ += std::strlen(word);
                return true;
            }
        const std::size_t start = at_;
        while (at_ < text_.size() &&
               (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '-'))
            ++at_;
        return at_ > start;
    }
    const std::string& text_;
    std::size_t at_ = 0;
};

// The listings a script reads answer in JSON with --json: one JSON value
// holding what the listing shows.
TEST_F(CommandAnswersTest, ListingsAnswerInJson) {
    ASSERT_EQ(RunHost({"print", kPrinter}).status, 0);
    ASSERT_EQ(RunHost({"preset", "save", kPrinter, "Draft"}).status, 0);
    const struct {
        std::vector<std::string> args;
        std::string holds;
    } cases[] = {
        {{"printer", "list", "--json"}, "\"printer\": \"ZELP Sample 186\""},
        {{"job", "list", "--json"}, "\"job\": 1, \"printer\": \"ZELP Sample 186\""},
        {{"job", "list", kPrinter, "--json"}, "\"job\": 1"},
        {{"preset", "list", kPrinter, "--json"}, "\"name\": \"Draft\""},
        {{"settings", kPrinter, "--json"}, "\"name\": \"dmCopies\", \"value\": \"1\""},
        {{"settings", kPrinter, "dmPaperSize", "--json"}, "\"name\": \"dmPaperSize\""},
        {{"devcaps", kPrinter, "papers", "--json"}, "\"name\": \"A4 (210 x 297 mm)\""},
        {{"devcaps", kPrinter, "DC_NUP", "--json"}, "\"capability\": \"DC_NUP\""},
        {{"devcaps", kPrinter, "extents", "--json"}, "\"extent\": \"minimum\""},
        {{"job", "header", kPrinter, "--json"}, "\"kind\": \"job header\""},
        {{"job", "header", "1", "--json"}, "\"kind\": \"job header\""},
        {{"job", "header", kPrinter, "--settings", "--json"}, "\"kind\": \"page header\""},
        {{"options", kPrinter, "dmCopies", "--json"}, "\"name\": \"dmCopies\""},
    };
    for (const auto& c : cases) {
        const HostResult r = RunHost(c.args);
        EXPECT_EQ(r.status, 0) << c.args[0] << " " << c.args[1] << "\n" << r.both();
        EXPECT_TRUE(JsonCheck(r.out).Valid()) << c.args[0] << " " << c.args[1] << "\n" << r.out;
        EXPECT_TRUE(Has(r.out, c.holds)) << c.holds << "\n" << r.out;
    }
    // An empty machine's listing is an empty array.
    ASSERT_EQ(RunHost({"job", "cancel", "--all"}).status, 0);
    EXPECT_EQ(RunHost({"job", "list", "--json"}).out, "[\n]\n");
}

} // namespace

} // namespace command_answers_test
