// Every store that keys its entries by a name a person types keeps each
// name of a pair of neighbours as typed, refuses it with the reason, or says
// that it replaced the other: one table per store, played from the one list
// of neighbour names on an English machine and a Japanese one.
#include "build_paths.h"
#include "platform/kernel/text.h"
#include "tests/host/host_run.h"
#include "tests/host/neighbour_names.h"
#include "tests/support/test_machine.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::NeighbourNames;
using zelp::test::Quoted;
using zelp::test::RunHost;

namespace neighbour_names_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";

struct Machine {
    const char* language;
    std::vector<std::string> env; // empty: the test's English machine
    std::string root;
};

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The number a listing's first line gives ("5 presets").
int Counted(const HostResult& list) {
    return list.status == 0 ? std::atoi(list.out.c_str()) : -1;
}

class NeighbourNamesTest : public MachineTest {
  protected:
    // The English machine of the test and a Japanese one beside it, each
    // with the sample printer.
    std::vector<Machine> Machines() {
        const std::string japanese = machine.root() + "/ja";
        EXPECT_EQ(RunHost({"machine", "init", japanese, "--locale", "ja-JP"}).status, 0);
        std::vector<Machine> machines = {{"English", {}, machine.root()},
                                         {"Japanese", {"ZELP_MACHINE=" + japanese}, japanese}};
        for (const Machine& m : machines) {
            const HostResult add =
                RunHost({"printer", "add", kPrinter, "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                         "--libs", ZELP_BINARY_DIR "/lib"},
                        m.env);
            EXPECT_EQ(add.status, 0) << add.both();
        }
        return machines;
    }
};

// The machine and the row of a pair, for a failure's trace.
std::string Traced(const Machine& m, const NeighbourNames& row) {
    return std::string(m.language) + " neighbour_names.tsv:" + std::to_string(row.line) + " " +
           row.kind + " \"" + row.first + "\" \"" + row.second + "\"";
}

// A refusal says what is wrong with the name (on stderr, exit status not
// 0), not merely that it failed.
void ExpectReasoned(const HostResult& r, const std::string& name) {
    if (r.status != 0) {
        EXPECT_TRUE(Has(r.err, "name")) << name << "\n" << r.err;
    }
}

// Presets: a name the name item keeps whole in the machine's code page (36
// bytes) is listed as typed; one it cannot keep is refused with the code
// page or the count named; one that names a preset in another letter case
// says it replaced that preset's settings.
TEST_F(NeighbourNamesTest, PresetNames) {
    constexpr int kField = 36;
    for (const Machine& m : Machines()) {
        const int installed = Counted(RunHost({"preset", "list", kPrinter}, m.env));
        ASSERT_GT(installed, 0);
        for (const NeighbourNames& row : zelp::test::ReadNeighbourNames(kField)) {
            SCOPED_TRACE(Traced(m, row));
            const HostResult first = RunHost({"preset", "save", kPrinter, row.first}, m.env);
            const HostResult second = RunHost({"preset", "save", kPrinter, row.second}, m.env);
            ExpectReasoned(first, row.first);
            ExpectReasoned(second, row.second);
            const bool replaced = second.status == 0 && Has(second.out, "replaced the settings");
            const HostResult list = RunHost({"preset", "list", kPrinter}, m.env);
            const int added = (first.status == 0) + (second.status == 0 && !replaced);
            EXPECT_EQ(Counted(list), installed + added)
                << first.both() << second.both() << list.out;
            if (first.status == 0) {
                EXPECT_TRUE(Has(first.out, "saved preset " + Quoted(row.first))) << first.out;
                EXPECT_TRUE(Has(list.out, Quoted(row.first))) << list.out;
            }
            if (second.status == 0 && !replaced) {
                EXPECT_TRUE(Has(second.out, "saved preset " + Quoted(row.second))) << second.out;
                EXPECT_TRUE(Has(list.out, Quoted(row.second))) << list.out;
            }
            if (replaced) {
                // The preset keeps its name; the answer names it.
                EXPECT_TRUE(Has(second.out, "saved preset " + Quoted(row.first))) << second.out;
                EXPECT_FALSE(Has(list.out, Quoted(row.second))) << list.out;
            }
            // A name kept is the name a print finds.
            for (const HostResult* saved : {&first, &second}) {
                const std::string& name = saved == &first ? row.first : row.second;
                if (saved->status == 0 && !(saved == &second && replaced)) {
                    const HostResult found =
                        RunHost({"print", kPrinter, "--preset", name, "--quiet"}, m.env);
                    EXPECT_EQ(found.status, 0) << name << "\n" << found.both();
                }
            }
            std::printf("preset %-8s %-8s %-14s %s\n", m.language, row.kind.c_str(),
                        zelp::test::OutcomeWord(first.status != 0, false),
                        zelp::test::OutcomeWord(second.status != 0, replaced));
            // The next pair starts from the installed presets.
            while (Counted(RunHost({"preset", "list", kPrinter}, m.env)) > installed) {
                ASSERT_EQ(RunHost({"preset", "delete", kPrinter, std::to_string(installed)}, m.env)
                              .status,
                          0);
            }
        }
    }
}

// Printers: the spooler keeps a printer's name as typed, and the driver
// keeps its settings in ini sections of that name beside sections of its
// own.  A name the spooler takes for another's (another letter case), or
// one whose section the driver's own would share, is refused with the
// reason; a printer kept has settings of its own, and deleting a neighbour
// leaves them whole.
TEST_F(NeighbourNamesTest, PrinterNames) {
    constexpr int kField = 220; // characters
    const auto add = [](const std::string& name, const Machine& m) {
        return RunHost({"printer", "add", name, "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                        "--libs", ZELP_BINARY_DIR "/lib"},
                       m.env);
    };
    // The printer NAME as the spooler shows it, with its own settings.
    const auto expectWhole = [](const std::string& name, const Machine& m) {
        const HostResult shown = RunHost({"printer", "show", name}, m.env);
        EXPECT_TRUE(Has(shown.out, "printer:          " + name + "\n")) << shown.both();
        const HostResult stamps = RunHost({"stamp", "list", name}, m.env);
        EXPECT_TRUE(Has(stamps.out, "5 stamps")) << name << "\n" << stamps.both();
        EXPECT_EQ(Counted(RunHost({"preset", "list", name}, m.env)), 3) << name;
    };
    const std::vector<NeighbourNames> rows = zelp::test::ReadNeighbourNames(kField);
    for (const Machine& m : Machines()) {
        HostResult firstAdded;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const NeighbourNames& row = rows[i];
            SCOPED_TRACE(Traced(m, row));
            // A printer of the first name stays for the rows that follow
            // with the same first name.
            const bool kept = i > 0 && rows[i - 1].first == row.first;
            const HostResult first = kept ? firstAdded : add(row.first, m);
            firstAdded = first;
            const HostResult second = add(row.second, m);
            ExpectReasoned(first, row.first);
            ExpectReasoned(second, row.second);
            if (first.status == 0) {
                expectWhole(row.first, m);
            }
            if (second.status == 0) {
                expectWhole(row.second, m);
                const HostResult gone = RunHost({"printer", "delete", row.second}, m.env);
                EXPECT_EQ(gone.status, 0) << gone.both();
                if (first.status == 0) {
                    expectWhole(row.first, m); // the neighbour took nothing of it along
                }
            }
            std::printf("printer %-8s %-8s %-14s %s\n", m.language, row.kind.c_str(),
                        zelp::test::OutcomeWord(first.status != 0, false),
                        zelp::test::OutcomeWord(second.status != 0, false));
            const bool next = i + 1 < rows.size() && rows[i + 1].first == row.first;
            if (first.status == 0 && !next) {
                EXPECT_EQ(RunHost({"printer", "delete", row.first}, m.env).status, 0);
            }
        }
    }
}

// Forms: the print server keeps a form by its name in any letter case, and
// every paper list shows it.  Each name is listed as typed, or refused with
// the reason; a name whose blanks at either end a list would not show is
// refused.
TEST_F(NeighbourNamesTest, FormNames) {
    constexpr int kField = 31; // characters
    // The name cells of the user forms a form list shows, blanks after them
    // (the column's padding) left out.
    const auto listed = [](const Machine& m) {
        const HostResult list = RunHost({"form", "list", kPrinter, "--user"}, m.env);
        std::vector<std::string> names;
        for (std::size_t at = list.out.find('\n'); at != std::string::npos;
             at = list.out.find('\n', at + 1)) {
            const std::size_t kind = list.out.find(" user ", at);
            if (kind != std::string::npos && kind < list.out.find('\n', at + 1)) {
                std::string name = list.out.substr(at + 1, kind - at - 1);
                name.erase(name.find_last_not_of(' ') + 1);
                names.push_back(name);
            }
        }
        return names;
    };
    for (const Machine& m : Machines()) {
        for (const NeighbourNames& row : zelp::test::ReadNeighbourNames(kField)) {
            SCOPED_TRACE(Traced(m, row));
            const auto add = [&](const std::string& name) {
                return RunHost({"form", "add", kPrinter, name, "--size", "100x148"}, m.env);
            };
            const HostResult first = add(row.first);
            const HostResult second = add(row.second);
            ExpectReasoned(first, row.first);
            ExpectReasoned(second, row.second);
            std::vector<std::string> expected;
            for (const HostResult* r : {&first, &second}) {
                const std::string& name = r == &first ? row.first : row.second;
                if (r->status == 0) {
                    EXPECT_TRUE(Has(r->out, "form added: " + name + " (")) << r->out;
                    expected.push_back(name);
                }
            }
            EXPECT_EQ(listed(m), expected);
            std::printf("form %-8s %-8s %-14s %s\n", m.language, row.kind.c_str(),
                        zelp::test::OutcomeWord(first.status != 0, false),
                        zelp::test::OutcomeWord(second.status != 0, false));
            for (const std::string& name : expected) {
                EXPECT_EQ(RunHost({"form", "delete", kPrinter, name}, m.env).status, 0) << name;
            }
        }
    }
}

// The leaf a file dialog saves under for a typed name: the name with the
// default extension ".zst" when it has none.
std::string Leaf(const std::string& name) {
    return name.find('.') == std::string::npos ? name + ".zst" : name;
}

// A folder made afresh, without files.
void Empty(const std::string& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

// Files of one folder, as the machine keeps them.
std::vector<std::string> Listed(const std::string& folder) {
    std::vector<std::string> leaves;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        leaves.push_back(entry.path().filename().string());
    }
    return leaves;
}

bool Lists(const std::vector<std::string>& leaves, const std::string& leaf) {
    return std::find(leaves.begin(), leaves.end(), leaf) != leaves.end();
}

// Settings files: a file is named by its path, matched as the machine
// matches paths (any letter case, a blank or point at the end dropped).  A
// save under a name kept as typed makes a file of that name; one that names
// a file there already says it replaced that file's settings.
TEST_F(NeighbourNamesTest, SettingsFileNames) {
    constexpr int kField = 230; // characters of the leaf, within 259 of the path
    for (const Machine& m : Machines()) {
        const std::string folder = m.root + "/c/users/names";
        for (const NeighbourNames& row : zelp::test::ReadNeighbourNames(kField)) {
            SCOPED_TRACE(Traced(m, row));
            Empty(folder);
            const auto save = [&](const std::string& name) {
                return RunHost(
                    {"settings-file", "save", kPrinter, "C:\\Users\\names\\" + Leaf(name)}, m.env);
            };
            const HostResult first = save(row.first);
            const HostResult second = save(row.second);
            ExpectReasoned(first, row.first);
            ExpectReasoned(second, row.second);
            const bool replaced = second.status == 0 && Has(second.out, "replaced the settings");
            const std::vector<std::string> leaves = Listed(folder);
            const std::size_t made = (first.status == 0) + (second.status == 0 && !replaced);
            EXPECT_EQ(leaves.size(), made) << first.both() << second.both();
            if (first.status == 0) {
                EXPECT_TRUE(Lists(leaves, Leaf(row.first))) << first.out;
            }
            if (second.status == 0 && !replaced) {
                EXPECT_TRUE(Lists(leaves, Leaf(row.second))) << second.out;
            }
            std::printf("settings-file %-8s %-8s %-14s %s\n", m.language, row.kind.c_str(),
                        zelp::test::OutcomeWord(first.status != 0, false),
                        zelp::test::OutcomeWord(second.status != 0, replaced));
        }
    }
}

// The scenario folders a machine holds, by name.
std::vector<std::string> ScenarioFolders(const std::string& root) {
    std::vector<std::string> folders;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(root + "/c/_zelp/zelp", ec)) {
        if (e.is_directory()) {
            folders.push_back(e.path().filename().string());
        }
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

// Text of a code page as UTF-8.
std::string FromCodePage(const std::string& bytes, UINT codePage) {
    std::u16string wide(bytes.size() + 1, u'\0');
    const int chars = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()),
                                          wide.data(), static_cast<int>(wide.size()));
    wide.resize(chars > 0 ? static_cast<std::size_t>(chars) : 0);
    std::string text(wide.size() * 3 + 1, '\0');
    const int n =
        wide.empty()
            ? 0
            : WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                  text.data(), static_cast<int>(text.size()), nullptr, nullptr);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

// The scenario folders the list files of a folder name, one per list (the
// lists are text of the machine's code page).
std::vector<std::string> ListedFolders(const std::string& folder, UINT codePage) {
    std::vector<std::string> named;
    for (const std::string& leaf : Listed(folder)) {
        if (!leaf.ends_with(".lst")) {
            continue;
        }
        const std::string text = zelp::test::ReadHostFile(folder + "/" + leaf);
        const std::size_t at = text.find("DefaultZst=");
        if (at == std::string::npos) {
            continue;
        }
        const std::string main =
            FromCodePage(text.substr(at + 11, text.find_first_of("\r\n", at) - at - 11), codePage);
        const std::size_t file = main.rfind('\\');
        named.push_back(
            main.substr(main.rfind('\\', file - 1) + 1, file - main.rfind('\\', file - 1) - 1));
    }
    std::sort(named.begin(), named.end());
    return named;
}

// What one road of saving a scenario did with a name: the file it saved
// ("" when refused) and the reason it showed.
struct ScenarioSaved {
    std::string file;
    std::string reason;
    std::string both;
};

// Scenarios: each keeps a list file named after its file without the
// extension and a folder named after that name and the second it was saved
// in.  Both roads that save one, the export command and the settings-file
// dialog's Save, play the same pairs: a second scenario whose list file
// would be the first's is refused with the reason while the first's file is
// there, one saved over the first's file replaces it, and afterwards every
// scenario folder is named by a list file of its own, none by two, and each
// scenario kept is deleted whole.
TEST_F(NeighbourNamesTest, ScenarioNames) {
    constexpr int kField = 230;
    const std::string script = machine.root() + "/save.script";
    for (const Machine& m : Machines()) {
        ASSERT_EQ(RunHost({"install", "files", kPrinter}, m.env).status, 0);
        const std::string folder = m.root + "/c/users/names";
        const std::vector<std::string>& env = m.env;
        const auto exported = [&](const std::string& name) {
            const std::string path = "C:\\Users\\names\\" + Leaf(name);
            const HostResult r = RunHost({"scenario", "export", kPrinter, path}, env);
            ScenarioSaved saved{r.status == 0 ? path : "", r.err, r.both()};
            if (r.status != 0 && !Has(r.err, "name")) {
                saved.reason.clear();
            }
            return saved;
        };
        // The dialog keeps a typed extension other than its own only for a
        // file that is there: such a file is made first, as a person picks
        // one the folder shows.  Each question the dialog asks is answered
        // OK, as it comes.
        const auto saveDialog = [&](const std::string& name) {
            const std::string leaf = Leaf(name);
            const std::string host = folder + "/" + leaf;
            if (!leaf.ends_with(".zst") && !std::filesystem::exists(host)) {
                zelp::test::WriteHostFile(host, "");
            }
            std::vector<std::string> answers;
            HostResult r;
            for (int attempt = 0; attempt < 4; ++attempt) {
                std::string text =
                    "type 1152 \"C:\\\\Users\\\\names\\\\" + name + "\"\nclick IDOK\n";
                for (const std::string& id : answers) {
                    text += "answer #" + id + " OK\n";
                }
                zelp::test::WriteHostFile(script, text);
                r = RunHost({"ui", "subdialog", kPrinter, "4009", "--script", script}, env);
                const std::size_t wrong = r.out.find("the message box comes from string ");
                if (wrong != std::string::npos) {
                    const int line = std::atoi(r.out.c_str() + r.out.rfind("line ", wrong) + 5);
                    answers.at(line - 3) = r.out.substr(wrong + 34, 5);
                } else if (Has(r.out, "-> cancel")) {
                    answers.push_back("10026");
                } else {
                    break;
                }
            }
            ScenarioSaved saved{"", "", r.both()};
            const std::size_t at = r.out.find("\nsaved ");
            if (at != std::string::npos) {
                saved.file = r.out.substr(at + 7, r.out.find('\n', at + 1) - at - 7);
            }
            const std::size_t box = r.out.find("message box ");
            if (saved.file.empty() && box != std::string::npos) {
                saved.reason = r.out.substr(box, r.out.find('\n', box) - box);
            }
            return saved;
        };
        const struct {
            const char* road;
            std::function<ScenarioSaved(const std::string&)> save;
        } roads[] = {{"export", exported}, {"dialog", saveDialog}};
        for (const auto& road : roads) {
            for (const NeighbourNames& row : zelp::test::ReadNeighbourNames(kField)) {
                SCOPED_TRACE(std::string(road.road) + " " + Traced(m, row));
                Empty(folder);
                const ScenarioSaved first = road.save(row.first);
                const ScenarioSaved second = road.save(row.second);
                const std::vector<std::string> folders = ScenarioFolders(m.root);
                for (const ScenarioSaved* saved : {&first, &second}) {
                    // A refusal gives the reason: on stderr, or in a box.
                    if (saved->file.empty()) {
                        EXPECT_FALSE(saved->reason.empty()) << saved->both;
                        EXPECT_FALSE(Has(saved->reason, ": \"\" [")) << "an empty box";
                    }
                }
                // Every folder named by one list; none left that nothing
                // names, none named twice.
                EXPECT_EQ(ListedFolders(folder, m.env.empty() ? 1252 : 932), folders)
                    << first.both << second.both;
                const bool replaced =
                    !first.file.empty() && !second.file.empty() && folders.size() == 1;
                // Each scenario kept is deleted whole: its file, its list
                // file and its folder.
                for (const std::string& leaf : Listed(folder)) {
                    const std::string host = folder + "/" + leaf;
                    if (leaf.ends_with(".lst") || std::filesystem::file_size(host) == 0) {
                        continue; // a list, or a file made for the dialog and refused
                    }
                    const HostResult gone =
                        RunHost({"scenario", "delete", kPrinter, "C:\\Users\\names\\" + leaf}, env);
                    EXPECT_EQ(gone.status, 0) << leaf << "\n" << gone.both();
                }
                EXPECT_EQ(ScenarioFolders(m.root), std::vector<std::string>{});
                std::printf("scenario %-8s %-6s %-8s %-14s %s\n", m.language, road.road,
                            row.kind.c_str(), zelp::test::OutcomeWord(first.file.empty(), false),
                            zelp::test::OutcomeWord(second.file.empty(), replaced));
            }
        }
        // Nothing is left of the scenarios in the work folder.
        const std::string scenarios = m.root + "/c/_zelp/zelp";
        if (std::filesystem::exists(scenarios)) {
            EXPECT_TRUE(std::filesystem::is_empty(scenarios));
        }
    }
}

// The name in a code page (UTF-8 in), and whether it holds every character.
std::string InCodePage(const std::string& name, UINT codePage, bool* whole) {
    std::u16string wide(name.size() + 1, u'\0');
    const int chars = MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                                          wide.data(), static_cast<int>(wide.size()));
    wide.resize(chars > 0 ? static_cast<std::size_t>(chars) : 0);
    BOOL lost = FALSE;
    std::string bytes(wide.size() * 2 + 1, '\0');
    const int n =
        wide.empty()
            ? 0
            : WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                  bytes.data(), static_cast<int>(bytes.size()), nullptr, &lost);
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    *whole = lost == FALSE && chars >= 0;
    return bytes;
}

// The line after `after` in text ("" without one).
std::string LineAfter(const std::string& text, const std::string& after) {
    const std::size_t at = text.find(after);
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + after.size();
    return text.substr(from, text.find('\n', from) - from);
}

// Job names: an application names its document as it starts a job.  The
// queue keeps the name as given, and the job names itself to the printer in
// a line ("@PJL SET JOBNAME = "..."") of at most 232 bytes of the machine's
// code page.  Every name of the list prints a job of its own, which job list
// shows by that name and whose line carries it whole, or print said which
// name the line carries instead and why.
TEST_F(NeighbourNamesTest, JobNames) {
    constexpr int kField = 232;
    constexpr const char* kLine = "@PJL SET JOBNAME = \"";
    for (const Machine& m : Machines()) {
        const UINT codePage = m.env.empty() ? 1252 : 932;
        for (const NeighbourNames& row : zelp::test::ReadNeighbourNames(kField)) {
            SCOPED_TRACE(Traced(m, row));
            std::string outcomes;
            for (const std::string& name : {row.first, row.second}) {
                const HostResult printed =
                    RunHost({"print", kPrinter, "--title", name, "--verbose"}, m.env);
                ASSERT_EQ(printed.status, 0) << printed.both();
                const std::string id =
                    std::to_string(std::atoi(LineAfter(printed.out, "\njob ").c_str()));
                // The queue: job list's row of the job ends in its name.
                const HostResult list = RunHost({"job", "list"}, m.env);
                const std::string listed = LineAfter(list.out, "\n" + id + "  ");
                EXPECT_TRUE(listed.ends_with("  " + name)) << list.out;
                // The job's line: the name in the code page, or what print
                // said it carries.
                const std::string told = LineAfter(printed.err, " names itself \"");
                const std::string spool = zelp::test::ReadHostFile(
                    LineAfter(printed.out, "job file: ").empty()
                        ? std::string()
                        : LineAfter(printed.out.substr(printed.out.find("job file: ")),
                                    "\n          "));
                bool whole = false;
                const std::string bytes = InCodePage(name, codePage, &whole);
                const bool fits = whole && bytes.size() <= static_cast<std::size_t>(kField);
                if (told.empty()) {
                    EXPECT_TRUE(fits) << "the line cannot carry the name, and print said nothing\n"
                                      << printed.err;
                    EXPECT_NE(spool.find(kLine + bytes + "\"\r\n"), std::string::npos)
                        << printed.both();
                } else {
                    const std::string carried = told.substr(0, told.find("\" to the printer"));
                    EXPECT_NE(carried, name);
                    EXPECT_FALSE(fits) << printed.err;
                    EXPECT_NE(told.find(", not \"" + name + "\": "), std::string::npos)
                        << "no reason given\n"
                        << printed.err;
                    bool carriedWhole = false;
                    EXPECT_NE(
                        spool.find(kLine + InCodePage(carried, codePage, &carriedWhole) + "\"\r\n"),
                        std::string::npos)
                        << printed.both();
                }
                outcomes += told.empty() ? "kept           " : "told          ";
            }
            std::printf("job-name %-8s %-8s %s\n", m.language, row.kind.c_str(), outcomes.c_str());
        }
        ASSERT_EQ(RunHost({"job", "cancel", "--all"}, m.env).status, 0);
    }
}

// A document name past what the queue keeps (255 characters) is cut there,
// and print says so, as it says what the job's line carries.
TEST_F(NeighbourNamesTest, AJobNamePastTheQueueIsCutAndTold) {
    ASSERT_EQ(zelp::test::AddSamplePrinter().status, 0);
    const std::string title(300, 'x');
    const HostResult printed = RunHost({"print", kPrinter, "--title", title});
    ASSERT_EQ(printed.status, 0) << printed.both();
    EXPECT_TRUE(Has(printed.err, "the queue names job 1 \"" + std::string(255, 'x') +
                                     "\": it keeps the first 255 characters"))
        << printed.err;
    EXPECT_TRUE(Has(printed.err, "job 1 names itself \"" + std::string(232, 'x') +
                                     "\" to the printer, not \"" + title +
                                     "\": the line holds 232 bytes"))
        << printed.err;
    const HostResult list = RunHost({"job", "list"});
    EXPECT_TRUE(LineAfter(list.out, "\n1  ").ends_with("  " + std::string(255, 'x'))) << list.out;
}

// The text between the first double quotes after `after` in text, or a
// mark that no name is.
std::string QuotedAfter(const std::string& text, const std::string& after) {
    const std::size_t at = text.find(after);
    const std::size_t open = at == std::string::npos ? at : text.find('"', at + after.size());
    const std::size_t close = open == std::string::npos ? open : text.find('"', open + 1);
    return close == std::string::npos ? "<none>" : text.substr(open + 1, close - open - 1);
}

// The columns a terminal gives UTF-8 text: two for an East Asian wide or
// full-width character, one for any other (half-width katakana too).
std::size_t Columns(const std::string& text) {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                          (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                          (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
        columns += wide ? 2 : 1;
        i += length;
    }
    return columns;
}

// Every slot of a custom-size list shows its size in the same terminal
// columns, whatever letters its name is of.
void ExpectSizesLineUp(const std::string& list) {
    std::vector<std::size_t> at;
    for (std::size_t line = list.find('\n'); line != std::string::npos;
         line = list.find('\n', line + 1)) {
        const std::size_t end = list.find('\n', line + 1);
        const std::string row = list.substr(line + 1, end - line - 1);
        const std::size_t x = row.rfind(" x ");
        if (x != std::string::npos)
            at.push_back(Columns(row.substr(0, x)));
    }
    ASSERT_EQ(at.size(), 10u) << list;
    for (const std::size_t column : at)
        EXPECT_EQ(column, at.front()) << list;
}

// Custom paper sizes: a person names one in the Custom Paper Sizes dialog,
// whose name field holds what the name item keeps (32 bytes of the
// machine's code page).  The field takes no character the code page cannot
// hold and no more than fits, so what the person sees in it when OK is
// clicked is the name stored and listed, a name typed whole kept whole.
TEST_F(NeighbourNamesTest, CustomSizeNames) {
    constexpr int kField = 32;
    constexpr const char* kNameEdit = "2365";
    for (const Machine& m : Machines()) {
        const std::string script = m.root + "/name.txt";
        for (const NeighbourNames& row : zelp::test::ReadNeighbourNames(kField)) {
            SCOPED_TRACE(Traced(m, row));
            for (const std::string& name : {row.first, row.second}) {
                zelp::test::WriteHostFile(script, std::string("type ") + kNameEdit + " \"" + name +
                                                      "\"\n# the focus leaves the name\n"
                                                      "focus 2217\ndump\nclick 1\n");
                const HostResult typed =
                    RunHost({"ui", "page", kPrinter, "1017", "--script", script}, m.env);
                ASSERT_EQ(typed.status, 0) << typed.both();
                const std::string shown =
                    QuotedAfter(typed.out.substr(typed.out.find("> dump")), "Edit 2365 ");
                const HostResult list = RunHost({"custom-size", "list", kPrinter}, m.env);
                const std::string stored = QuotedAfter(list.out, "\n   0   ");
                EXPECT_EQ(stored, shown) << typed.out << list.out;
                ExpectSizesLineUp(list.out);
                // A character the code page cannot hold is not taken: never
                // stored as a question mark, which two names would share.
                EXPECT_EQ(stored.find('?') != std::string::npos,
                          name.find('?') != std::string::npos)
                    << stored;
                // Blanks at either end are trimmed as the focus leaves.
                const std::size_t from = name.find_first_not_of(' ');
                const std::string trimmed =
                    from == std::string::npos
                        ? std::string()
                        : name.substr(from, name.find_last_not_of(' ') - from + 1);
                std::printf("custom-size %-8s %-8s %s\n", m.language, row.kind.c_str(),
                            shown == trimmed ? "kept" : "refused in the field");
            }
        }
    }
}

// Two custom sizes, the first of the pair typed into the list's first row
// and the second into its second, then OK: two sizes of one name, which
// no paper list could tell apart, are refused with both rows and the name
// named, and the dialog keeps nothing; otherwise each is kept as its field
// showed it.
TEST_F(NeighbourNamesTest, TwoCustomSizesNeverShareAName) {
    constexpr int kField = 32;
    for (const Machine& m : Machines()) {
        const std::string script = m.root + "/names.txt";
        for (const NeighbourNames& row : zelp::test::ReadNeighbourNames(kField)) {
            SCOPED_TRACE(Traced(m, row));
            const HostResult before = RunHost({"custom-size", "list", kPrinter}, m.env);
            zelp::test::WriteHostFile(script, "select 2364 109\ntype 2365 \"" + row.first +
                                                  "\"\nfocus 2217\nselect 2364 110\ntype 2365 \"" +
                                                  row.second + "\"\nfocus 2217\nclick 1\n");
            const HostResult typed =
                RunHost({"ui", "page", kPrinter, "1017", "--script", script}, m.env);
            ASSERT_EQ(typed.status, 0) << typed.both();
            const HostResult list = RunHost({"custom-size", "list", kPrinter}, m.env);
            const std::string one = QuotedAfter(list.out, "\n   0   ");
            const std::string two = QuotedAfter(list.out, "\n   1   ");
            EXPECT_NE(one, two) << typed.out << list.out;
            const bool refused = Has(typed.out, "are both named");
            if (refused) {
                const std::string shown = QuotedAfter(
                    typed.out.substr(typed.out.find("of the list are both named")), "named ");
                EXPECT_TRUE(Has(typed.out, "in rows 1 and 2 of the list")) << typed.out;
                EXPECT_EQ(list.out, before.out) << "a refused OK kept something";
                std::printf("custom-size pair %-8s %-8s refused \"%s\"\n", m.language,
                            row.kind.c_str(), shown.c_str());
            } else {
                std::printf("custom-size pair %-8s %-8s kept \"%s\" \"%s\"\n", m.language,
                            row.kind.c_str(), one.c_str(), two.c_str());
            }
        }
    }
}

// The name fields of the other named entries a person keeps in dialogs, a
// stamp's (in the stamp dialog) and a user quality's (in the user quality
// dialog), each bound to a name item of 33 bytes: what the field shows once
// the focus leaves it is what the item holds, never a character the code
// page cannot hold turned into a question mark.
TEST_F(NeighbourNamesTest, StampAndUserQualityNameFields) {
    constexpr int kField = 32;
    const struct {
        const char* store;
        const char* page;
        const char* edit;
        const char* item;
        const char* leave; // the control the focus moves to
    } fields[] = {
        {"stamp", "1022", "2310", "wdmWmCharName", "2312"},
        {"user-quality", "1021", "2281", "wdmUserSetName", "1"},
    };
    for (const Machine& m : Machines()) {
        const std::string script = m.root + "/name.txt";
        for (const auto& f : fields) {
            for (const NeighbourNames& row : zelp::test::ReadNeighbourNames(kField)) {
                SCOPED_TRACE(std::string(f.store) + " " + Traced(m, row));
                for (const std::string& name : {row.first, row.second}) {
                    zelp::test::WriteHostFile(script, std::string("type ") + f.edit + " \"" + name +
                                                          "\"\nfocus " + f.leave + "\ndump\n");
                    const HostResult typed =
                        RunHost({"ui", "page", kPrinter, f.page, "--script", script}, m.env);
                    ASSERT_EQ(typed.status, 0) << typed.both();
                    const std::string dump = typed.out.substr(typed.out.find("> dump"));
                    const std::string shown =
                        QuotedAfter(dump, std::string("Edit ") + f.edit + " ");
                    // The item's last write before the dump, or its first
                    // value when nothing was written.
                    const std::string played = typed.out.substr(0, typed.out.find("> dump"));
                    const std::string wrote = std::string("wrote ") + f.item + " = ";
                    const std::size_t last = played.rfind(wrote);
                    const std::string held =
                        last == std::string::npos ? "" : QuotedAfter(played.substr(last), wrote);
                    EXPECT_EQ(held, shown) << typed.out;
                    EXPECT_EQ(held.find('?') != std::string::npos,
                              name.find('?') != std::string::npos)
                        << held;
                }
            }
        }
    }
}

} // namespace

} // namespace neighbour_names_test
