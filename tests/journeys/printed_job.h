// The job a print spooled, read back from the job file its output names
// ("job file: C:\\..."), for journeys that print many device modes with one
// command and take each job from that command's part of the output.
#pragma once

#include "tests/journeys/print_road.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelp::road_test {

// The command lines of the job a print's output names.
inline std::vector<std::string> PrintedJobLines(const test::TempMachine& machine,
                                                const std::string& out) {
    const std::string mark = "job file: ";
    const std::size_t at = out.find(mark);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no job file in: " << out;
        return {};
    }
    std::string file = out.substr(at + mark.size());
    file = file.substr(0, file.find_first_of("\r\n"));
    const std::u16string winPath(file.begin(), file.end());
    return ReadJob(machine.Host(winPath)).commands;
}

} // namespace zelp::road_test
