// Runs one of the build's table generators as the build does, on data a test
// wrote, and holds what it answered against the refusal a case expects.
#pragma once

#include "build_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zelp::test {

struct GeneratorRun {
    int status = -1;    // the exit status as pclose gives it; -1: not started
    std::string output; // what it printed, standard output and errors together
};

// Runs the generator script (a path below the source folder) under the
// build's Python with the arguments, each passed as one word.
inline GeneratorRun RunGenerator(const std::string& script, const std::vector<std::string>& args) {
    std::string command = std::string(ZELP_PYTHON) + " '" + ZELP_SOURCE_DIR + "/" + script + "'";
    for (const std::string& arg : args) {
        command += " '" + arg + "'";
    }
    command += " 2>&1";
    GeneratorRun run;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        run.output = "the generator could not be started";
        return run;
    }
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p) != nullptr) {
        run.output += buffer;
    }
    run.status = pclose(p);
    return run;
}

// A case of data the generator takes (message empty) or refuses with the
// message, which names the file and line.
inline void ExpectGeneratorAnswer(const GeneratorRun& run, const std::string& message,
                                  const std::string& rows) {
    if (message.empty()) {
        EXPECT_EQ(run.status, 0) << run.output;
    } else {
        EXPECT_NE(run.status, 0) << rows;
        EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
    }
}

} // namespace zelp::test
