// The machines the sheet journeys play on: an English and a Japanese one
// with the property sheet host installed, the bundled samples added as
// printers, and the pages and dialogs the interface's page table names.
#pragma once

#include "build_paths.h"
#include "platform/kernel/machine.h"
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace zelp::journey_test {

// A machine's language: its name in the test's messages, its code page and
// its locale.
struct MachineLanguage {
    const char* name;
    std::uint32_t codePage;
    std::uint16_t id;
};
inline constexpr MachineLanguage kMachineLanguages[] = {{"English", 1252, 0x0409},
                                                        {"Japanese", 932, 0x0411}};

inline platform::MachineFacts FactsOf(const MachineLanguage& language) {
    platform::MachineFacts facts;
    facts.codePage = language.codePage;
    facts.userLcid = facts.systemLcid = facts.uiLanguage = language.id;
    return facts;
}

// The property sheet host on the machine, as the sheet commands need it.
inline ::testing::AssertionResult InstallSheetHost(const test::TempMachine& machine) {
    std::string why;
    if (!platform::InstallPropertySheetHost(machine.root(), &why))
        return ::testing::AssertionFailure() << why;
    return ::testing::AssertionSuccess();
}

// A printer a journey adds, by its name and its bundled driver folder
// ("data/sample", "data/sample-color").
struct SamplePrinter {
    const char* printer;
    const char* folder;
};

// The printer added from a bundled driver folder as a user adds it.
inline ::testing::AssertionResult AddPrinter(const std::string& printer,
                                             const std::string& folder) {
    const test::HostResult add = test::RunHost({"printer", "add", printer, "--driver-dir",
                                                std::string(ZELP_SOURCE_DIR) + "/" + folder,
                                                "--libs", ZELP_BINARY_DIR "/lib"});
    if (add.status != 0)
        return ::testing::AssertionFailure() << add.both();
    return ::testing::AssertionSuccess();
}

// The pages and dialogs of the interface, by the page table's ids.
inline std::vector<std::string> PageIds() {
    std::vector<std::string> pages;
    std::istringstream in(test::ReadHostFile(ZELP_SOURCE_DIR "/settings/data/pages.tsv"));
    for (std::string line; std::getline(in, line);) {
        const std::string id = line.substr(0, line.find('\t'));
        if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos)
            pages.push_back(id);
    }
    return pages;
}

} // namespace zelp::journey_test
