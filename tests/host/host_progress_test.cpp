// Slow work says what it is doing, step by step, when standard error is a
// terminal, and nothing of it when standard error is a file or a pipe.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <csignal>
#include <pty.h>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using zelp::test::AddColourSamplePrinter;
using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace host_progress_test {

namespace {

// Runs zelphost with its standard error on a terminal and returns what the
// terminal showed ("" when it could not run).  With a text, the run is
// interrupted (as Ctrl-C does) once the terminal showed that text, or the
// second page of a print, the text not shown before it.
constexpr char kSecondPage[] = "page 2 of";
std::string OnTerminalUntil(const std::vector<std::string>& args, const std::string& text,
                            int* status) {
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0)
        return {};
    if (pid == 0) {
        const std::string program = std::string(ZELP_BINARY_DIR) + "/bin/zelphost";
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    std::string shown;
    char buffer[4096];
    bool stopped = text.empty();
    for (;;) {
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0)
            break; // the program ended: its terminal closed
        shown.append(buffer, static_cast<std::size_t>(n));
        // Stopped once the text is shown, or once pages are written without it.
        const bool told = shown.find(text) != std::string::npos &&
                          shown.find('\n', shown.find(text)) != std::string::npos;
        if (!stopped && (told || shown.find(kSecondPage) != std::string::npos)) {
            kill(pid, SIGINT);
            stopped = true;
        }
    }
    close(terminal);
    waitpid(pid, status, 0);
    return shown;
}

// The same, run to its end.
std::string OnTerminal(const std::vector<std::string>& args, int* status) {
    return OnTerminalUntil(args, "", status);
}

// A long image-print job says what it will take of the disk before it is
// written (its pages are uncompressed pixels): 40 colour pages, told and
// stopped before they fill the disk.
TEST_F(MachineTest, ALongImagePrintJobTellsItsSizeFirst) {
    const HostResult add = AddColourSamplePrinter();
    ASSERT_EQ(add.status, 0) << add.both();
    int status = -1;
    const std::string told = "zelphost: this image-print job takes about ";
    const std::string shown =
        OnTerminalUntil({"print", "ZELP Sample 186 C", "--pages", "40", "--set", "zdmImagePrint=1",
                         "--set", "dmColor=COLOR"},
                        told, &status);
    const std::size_t at = shown.find(told);
    ASSERT_NE(at, std::string::npos) << shown;
    EXPECT_LT(at, shown.find("page 1 of 40")) << shown;
    EXPECT_TRUE(std::regex_search(shown.substr(at),
                                  std::regex("about [0-9.]+ GB in the spool folder \\([0-9.]+ MB a "
                                             "page of [0-9]+ x [0-9]+ pixels, 24 bits each")))
        << shown;
}

// A page that goes out in 8-bit grey (a printer without colour, or a
// colour printer printing in black and white) is told at 8 bits a pixel:
// the size told is the size the job takes.
TEST_F(MachineTest, AGreyImagePrintJobTellsItsGreySize) {
    ASSERT_EQ(AddSamplePrinter().status, 0);
    ASSERT_EQ(AddColourSamplePrinter().status, 0);
    const struct {
        std::string printer;
        std::vector<std::string> colour;
        int bits;
    } cases[] = {
        {"ZELP Sample 186", {}, 8},
        {"ZELP Sample 186 C", {"--set", "dmColor=MONO"}, 8},
        {"ZELP Sample 186 C", {"--set", "dmColor=COLOR"}, 24},
    };
    const std::regex told("([0-9.]+) MB a page of ([0-9]+) x ([0-9]+) pixels, ([0-9]+) bits each");
    for (const auto& c : cases) {
        std::vector<std::string> args = {"print", c.printer, "--pages",
                                         "40",    "--set",   "zdmImagePrint=1"};
        args.insert(args.end(), c.colour.begin(), c.colour.end());
        int status = -1;
        const std::string shown = OnTerminalUntil(args, "bits each", &status);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(shown, m, told)) << c.printer << "\n" << shown;
        EXPECT_EQ(std::stoi(m[4]), c.bits) << c.printer << "\n" << shown;
        const double page = std::stod(m[2]) * std::stod(m[3]) * c.bits / 8 / 1e6;
        EXPECT_NEAR(std::stod(m[1]), page, 0.05) << c.printer << "\n" << shown;
    }
}

TEST_F(MachineTest, SlowWorkShowsItsStepsOnATerminalOnly) {
    const std::vector<std::string> add = {"printer",
                                          "add",
                                          "ZELP Sample 186",
                                          "--driver-dir",
                                          ZELP_SOURCE_DIR "/data/sample",
                                          "--libs",
                                          ZELP_BINARY_DIR "/lib"};
    int status = -1;
    const std::string shown = OnTerminal(add, &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    std::size_t at = 0;
    for (const char* step :
         {"zelphost: checking the driver folder", "zelphost: checking the description",
          "zelphost: staging", "zelphost: installing the driver files",
          "zelphost: adding the printer"}) {
        const std::size_t found = shown.find(step, at);
        EXPECT_NE(found, std::string::npos) << step << "\n" << shown;
        at = found == std::string::npos ? at : found;
    }
    // Standard error in a file: the same work, no steps.
    const HostResult quiet = RunHost({"scenario", "export", "ZELP Sample 186", "C:\\Users\\s.zst"});
    ASSERT_EQ(quiet.status, 0) << quiet.both();
    EXPECT_EQ(quiet.err.find("zelphost: "), std::string::npos) << quiet.err;
    const std::string scenario =
        OnTerminal({"scenario", "export", "ZELP Sample 186", "C:\\Users\\t.zst"}, &status);
    EXPECT_NE(scenario.find("zelphost: copying the presets"), std::string::npos) << scenario;
}

} // namespace

} // namespace host_progress_test
