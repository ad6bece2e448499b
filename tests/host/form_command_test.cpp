// zelphost form list|add|delete: the user forms of a printer's print server,
// kept by the spooler for every process of the machine.
#include "build_paths.h"
#include "platform/kernel/machine.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace form_command_test {

namespace {

// Adds, lists and deletes forms on the sample printer's server, each step through a separate run
// of the host. A form added by one run has to be found by the next, so the tests also show that
// forms outlast the process that made them. Refusals are checked by status and text: 2 for
// arguments that cannot be read, 1 for a request that is turned down.
const std::string kPrinter = "ZELP Sample 186";
const std::string kSample = std::string(ZELP_SOURCE_DIR) + "/data/sample";
const std::string kLibs = std::string(ZELP_BINARY_DIR) + "/lib";

// An empty part is found in any text; the usage cases use that where only the exit status matters.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class FormCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        // This override takes the place of the base's SetUp, so the base's has to be called by
        // name before the printer is added.
        MachineTest::SetUp();
        const HostResult add =
            RunHost({"printer", "add", kPrinter, "--driver-dir", kSample, "--libs", kLibs});
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

TEST_F(FormCommandTest, AddListAndDelete) {
    // The area is given as left, top, right and bottom edges, not as a width and height:
    // 5,5,115,175.25 lies inside 120 x 180.5 and is listed as 5,5 - 115,175.25.
    const HostResult add = RunHost({"form", "add", kPrinter, "Postcard Wide", "--size", "120x180.5",
                                    "--area", "5,5,115,175.25"});
    ASSERT_EQ(add.status, 0) << add.both();
    EXPECT_TRUE(Has(add.out, "form added: Postcard Wide (120 x 180.5 mm)")) << add.out;
    const HostResult list = RunHost({"form", "list", kPrinter});
    ASSERT_EQ(list.status, 0) << list.both();
    EXPECT_TRUE(Has(list.out, "A4                               built-in  210 x 297")) << list.out;
    EXPECT_TRUE(Has(list.out, "Postcard Wide                    user      120 x 180.5"))
        << list.out;
    EXPECT_TRUE(Has(list.out, "5,5 - 115,175.25")) << list.out;
    const HostResult users = RunHost({"form", "list", kPrinter, "--user"});
    // The built-in A4 was in the full list above, so its absence here comes from --user.
    EXPECT_FALSE(Has(users.out, "A4 ")) << users.out;
    EXPECT_TRUE(Has(users.out, "Postcard Wide")) << users.out;
    // Names are compared without regard to case. The size differs from the first form's, so it is
    // the name alone that gets this refused.
    const HostResult again = RunHost({"form", "add", kPrinter, "postcard wide", "--size", "10x10"});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(Has(again.err, "a form of that name exists already")) << again.err;
    const HostResult builtIn = RunHost({"form", "delete", kPrinter, "A4"});
    EXPECT_EQ(builtIn.status, 1);
    EXPECT_TRUE(Has(builtIn.err, "a built-in form cannot be deleted")) << builtIn.err;
    const HostResult del = RunHost({"form", "delete", kPrinter, "Postcard Wide"});
    ASSERT_EQ(del.status, 0) << del.both();
    EXPECT_FALSE(Has(RunHost({"form", "list", kPrinter}).out, "Postcard Wide"));
    // The same delete a second time must fail, which shows that the first one really removed the
    // form.
    const HostResult gone = RunHost({"form", "delete", kPrinter, "Postcard Wide"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_TRUE(Has(gone.err, "no form of that name")) << gone.err;
}

TEST_F(FormCommandTest, OnlyAnAdministratorChangesForms) {
    // The form has to be added while the machine's user is still an administrator; it is what the
    // refused delete below tries to remove.
    ASSERT_EQ(RunHost({"form", "add", kPrinter, "Label", "--size", "50x30"}).status, 0);
    zelp::platform::MachineFacts facts;
    facts.administrator = false;
    // The change reaches the host runs started after it. The other facts are those of a default
    // MachineFacts.
    machine.SetFacts(facts);
    const HostResult add = RunHost({"form", "add", kPrinter, "Other", "--size", "50x30"});
    EXPECT_EQ(add.status, 1);
    EXPECT_TRUE(Has(add.err, "access denied")) << add.err;
    EXPECT_EQ(RunHost({"form", "delete", kPrinter, "Label"}).status, 1);
    // Listing needs no administrator, and the form still being there shows that the refused delete
    // changed nothing.
    EXPECT_TRUE(Has(RunHost({"form", "list", kPrinter}).out, "Label"));
}

TEST_F(FormCommandTest, WrongUsage) {
    // Sizes must be two positive numbers, and 10.0001 is refused because forms are measured in
    // thousandths of a millimetre. An area of 1,1,11,9 reads well but its right edge 11 lies
    // beyond the width 10, so it fails with 1 and not 2. The name of 32 characters is one more
    // than the 31 that Windows allows.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* text;
    } cases[] = {
        {{"form", "add", kPrinter, "F"}, 2, "--size"},
        {{"form", "add", kPrinter, "F", "--size", "10"}, 2, "WIDTHxHEIGHT"},
        {{"form", "add", kPrinter, "F", "--size", "10x-3"}, 2, "WIDTHxHEIGHT"},
        {{"form", "add", kPrinter, "F", "--size", "10.0001x3"}, 2, "WIDTHxHEIGHT"},
        {{"form", "add", kPrinter, "F", "--size", "0x3"}, 2, "WIDTHxHEIGHT"},
        {{"form", "add", kPrinter, "F", "--size", "10x10", "--area", "1,1,9"}, 2, "LEFT,TOP"},
        {{"form", "add", kPrinter, "F", "--size", "10x10", "--area", "1,1,11,9"},
         1,
         "the imageable area must lie inside"},
        {{"form", "add", kPrinter, std::string(32, 'x'), "--size", "10x10"},
         1,
         "invalid form name"},
        {{"form", "add", "No Such Printer", "F", "--size", "10x10"}, 1, "cannot open printer"},
        {{"form", "list"}, 2, ""},
        {{"form", "delete", kPrinter}, 2, ""},
        {{"form", "add", "--help"}, 0, "usage: zelphost form add"},
    };
    for (const Case& c : cases) {
        const HostResult r = RunHost(c.args);
        // The last argument labels the case, and a failed case does not keep the later ones from
        // running.
        EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.both();
        EXPECT_TRUE(Has(r.both(), c.text)) << c.args.back() << ": " << r.both();
    }
}

} // namespace

} // namespace form_command_test
