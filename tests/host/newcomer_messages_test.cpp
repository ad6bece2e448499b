// What a newcomer meets first: a printer not found is answered with the
// printers there are, a near miss, or a quoting hint when the words after
// it complete a printer's name; a Japanese machine is set up with one
// option and says so.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace newcomer_messages_test {

namespace {

class NewcomerMessagesTest : public MachineTest {};

TEST_F(NewcomerMessagesTest, APrinterNotFoundNamesThePrintersThereAre) {
    const HostResult none = RunHost({"settings", "ZELP Sample 186"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no printers on this machine (add one with 'zelphost printer add')"),
              std::string::npos)
        << none.err;
    ASSERT_EQ(AddSamplePrinter().status, 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string said;
    };
    const Case cases[] = {
        // Unquoted: the next words complete the printer's name.
        {{"settings", "ZELP", "Sample", "186"},
         2,
         "cannot open printer \"ZELP\": no such printer; \"ZELP Sample 186\" is a printer: quote "
         "a name with blanks (\"ZELP Sample 186\")"},
        {{"printer", "show", "ZELP", "Sample", "186"},
         2,
         "unexpected argument 'Sample'; quote a printer name with blanks (\"ZELP Sample 186\")"},
        // A near miss, with the list.
        {{"options", "ZELP Sample 168"},
         1,
         "cannot open printer \"ZELP Sample 168\": no such printer (did you mean 'ZELP Sample "
         "186'?); the printers are \"ZELP Sample 186\""},
        {{"devmode", "Office"},
         1,
         "cannot open printer \"Office\": no such printer; the printers are \"ZELP Sample 186\""},
    };
    for (const Case& c : cases) {
        const HostResult r = RunHost(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << "\n" << r.both();
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.args[0] << "\n" << r.err;
    }
}

TEST_F(NewcomerMessagesTest, AJapaneseMachineIsOneOption) {
    const std::string root = machine.root() + "/ja";
    for (const char* locale : {"ja-JP", "0x411"}) {
        const HostResult init = RunHost({"machine", "init", root, "--locale", locale});
        ASSERT_EQ(init.status, 0) << init.both();
        const HostResult shown = RunHost({"machine", "show"}, {"ZELP_MACHINE=" + root});
        ASSERT_EQ(shown.status, 0) << shown.both();
        for (const char* line :
             {"system code page: 932\n", "user locale:      0x0411 (ja-JP, Japanese (Japan))\n",
              "system locale:    0x0411 (ja-JP, Japanese (Japan))\n",
              "UI language:      0x0411 (ja-JP, Japanese (Japan))\n"})
            EXPECT_NE(shown.out.find(line), std::string::npos) << line << shown.out;
    }
    // Back to English on the same root: the facts follow the option.
    ASSERT_EQ(RunHost({"machine", "init", root, "--locale", "en-US"}).status, 0);
    const HostResult english = RunHost({"machine", "show"}, {"ZELP_MACHINE=" + root});
    EXPECT_NE(english.out.find("system code page: 1252\n"), std::string::npos) << english.out;
    const HostResult wrong = RunHost({"machine", "init", root + "2", "--locale", "xx-YY"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("--locale is en-US or ja-JP"), std::string::npos) << wrong.err;
}

} // namespace

} // namespace newcomer_messages_test
