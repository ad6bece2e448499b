// zelphost printer add --job-control installs the stand-in component;
// zelphost jobcontrol shows what the client fetched from it.
#include "platform/registry.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::Host;
using zelp::test::HostRun;
using zelp::test::MachineTest;

namespace {

const std::string kPrinter = "'ZELP Sample 186'";

class JobControlCommandTest : public MachineTest {
  protected:
    HostRun Add(const std::string& extra) {
        return Host("printer add " + kPrinter +
                    " --driver-dir '" ZELP_SOURCE_DIR "/data/sample' --libs '" ZELP_BINARY_DIR
                    "/lib'" +
                    extra);
    }
    static void Keep(const char16_t* valueId, const std::u16string& text) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER,
                                  u"SOFTWARE\\KAVOL\\JobControl\\Printers\\ZELP Sample 186", 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  0);
        RegSetValueExW(key, valueId, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * 2));
        RegCloseKey(key);
    }
    static bool Has(const HostRun& r, const std::string& text) {
        return r.output.find(text) != std::string::npos;
    }
};

TEST_F(JobControlCommandTest, ShowsTheFetchedValuesWithOrWithoutTheComponent) {
    struct Case {
        const char* what;
        std::string addOptions;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"installed",
         " --job-control",
         {"job control:    USACC64.DLL, interface 0x205",
          "  1  zdmUserCode                    \"U77\"",
          "  2  zdmOwnerName                   \"Ann\""}},
        {"not installed",
         "",
         {"job control:    none usable (error 126)", "  1  zdmUserCode                    \"\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zelp::test::TempMachine fresh;
        const HostRun add = Add(c.addOptions);
        ASSERT_EQ(add.status, 0) << add.output;
        EXPECT_EQ(Has(add, "job control: USACC64.DLL"), !c.addOptions.empty()) << add.output;
        Keep(u"1", u"U77");
        Keep(u"2", u"Ann");
        const HostRun r = Host("jobcontrol " + kPrinter);
        ASSERT_EQ(r.status, 0) << r.output;
        for (const std::string& line : c.lines) {
            EXPECT_TRUE(Has(r, line)) << line << "\n" << r.output;
        }
    }
}

TEST_F(JobControlCommandTest, AnUnknownPrinterIsAnError) {
    const HostRun r = Host("jobcontrol 'No Such Printer'");
    EXPECT_NE(r.status, 0);
}

} // namespace
