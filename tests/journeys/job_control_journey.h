// A fresh machine with the sample printer installed with the job-control
// component, which keeps who a job belongs to (its user code, its
// authenticating user), and the property-sheet host for its sheets.
#pragma once

#include "build_paths.h"
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>

namespace zelp::journey_test {

class JobControlJourney : public test::MachineTest {
  protected:
    static constexpr const char* kPrinter = "ZELP Sample 186";

    void SetUp() override {
        const test::HostResult add = test::RunHost({"printer", "add", kPrinter, "--driver-dir",
                                                    ZELP_SOURCE_DIR "/data/sample", "--libs",
                                                    ZELP_BINARY_DIR "/lib", "--job-control"});
        ASSERT_EQ(add.status, 0) << add.both();
        std::string why;
        ASSERT_TRUE(platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    }
    // Plays a sheet ("document" or "device") with the steps given.
    test::HostResult PlaySheet(const std::string& sheet, const std::string& steps) {
        const std::string path = machine.root() + "/" + sheet + ".script";
        test::WriteHostFile(path, steps);
        return test::RunHost({"sheet", sheet, kPrinter, "--script", path});
    }
};

} // namespace zelp::journey_test
