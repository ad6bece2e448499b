// The user authentication of the Setup page, as a person meets it: on a
// printer that does not authenticate, its button stands greyed and its
// information icon says why (a name and password typed there would reach no
// job); on one that does, the dialog keeps the name typed, and a character
// its boxes do not take is refused with a notice of what they take.  The
// password typed is never shown.
#include "tests/journeys/job_control_journey.h"

#include <gtest/gtest.h>
#include <string>

namespace authentication_journey_test {

namespace {

using zelp::test::HostResult;
using zelp::test::RunHost;

constexpr const char* kPassword = "k3yw0rd";

class AuthenticationJourney : public zelp::journey_test::JobControlJourney {
  protected:
    // The document sheet's Setup page (the eighth tab), played.
    HostResult PlaySetupPage(const std::string& lines) {
        return PlaySheet("document", "select 0x3020 7\n" + lines);
    }
};

TEST_F(AuthenticationJourney, APrinterThatDoesNotAuthenticateOffersNoNameAndSaysWhy) {
    const HostResult r =
        PlaySetupPage("expect 3009 visible 1\nexpect 3009 enabled 0\nicon 3009\nok\n");
    EXPECT_EQ(r.status, 0) << r.both();
    EXPECT_EQ(r.out.find("failed"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("does not authenticate its users"), std::string::npos) << r.out;
}

TEST_F(AuthenticationJourney, AnAuthenticatingPrinterKeepsTheNameTypedAndTellsWhatItTakes) {
    const HostResult on = RunHost({"sheet", "device", kPrinter, "--script",
                                   ZELP_SOURCE_DIR "/scripts/walks/authentication-switch.txt"});
    ASSERT_EQ(on.status, 0) << on.both();
    ASSERT_NE(on.out.find("wrote zdmPrnFuncAuthenticationMode = 1 (was 0)"), std::string::npos)
        << on.out;
    const HostResult r = PlaySetupPage(std::string("expect 3009 enabled 1\nclick 3009\n"
                                                   // kanji are refused with the notice
                                                   "type 3003 \"\xE5\xB1\xB1\xE7\x94\xB0\"\n"
                                                   "expect 3003 text \"\"\n"
                                                   "type 3003 \"yamada\"\n"
                                                   "type 3006 \"\xE5\xB1\xB1\"\n"
                                                   "type 3006 \"") +
                                       kPassword + "\"\nclick IDOK\ntype 2996 \"" + kPassword +
                                       "\"\nclick IDOK\nok\n");
    EXPECT_EQ(r.status, 0) << r.both();
    EXPECT_EQ(r.out.find("failed"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tooltip \"Only Latin letters (such as A-Z, a-z), digits, spaces and "
                         "symbols other than \" can be entered here.\" shown"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("tooltip \"Only Latin letters (such as A-Z, a-z), digits, spaces and "
                         "symbols can be entered here.\" shown"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("wrote wdmAuthenticationUserName = \"yamada\""), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("wdmAuthenticationUserName = \"\" (was \"yamada\")"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find(kPassword), std::string::npos) << r.out;
}

} // namespace

} // namespace authentication_journey_test
