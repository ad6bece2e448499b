// String ids come from the string tables: a named id is its statement's
// number, a number from outside names a string only when a table holds it,
// and the generator refuses a name that is none, names two ids, or an id
// given two names, with the file, the line and the reason.
#include "build_paths.h"
#include "settings/text_ids.h"
#include "tests/support/generator_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>

namespace text_ids_test {

namespace {

using zelp::test::GeneratorRun;

// Runs the generator on copies of settings/data and ui/resources, with the
// first `from` of `file` (a path below ui/resources) replaced by `to`.
GeneratorRun RunOnEditedTexts(const std::string& file, const std::string& from,
                              const std::string& to) {
    const std::string source = ZELP_SOURCE_DIR;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelp-texts-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "resources");
    std::filesystem::copy(source + "/settings/data", dir / "data");
    for (const char* folder : {"us", "jp", "common", "texts"}) {
        std::filesystem::copy(source + "/ui/resources/" + folder, dir / "resources" / folder);
    }
    std::string text;
    {
        std::ifstream in(dir / "resources" / file);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    std::ofstream(dir / "resources" / file) << text;
    const GeneratorRun run = zelp::test::RunGenerator(
        "settings/gen/text_ids.py",
        {"--data", (dir / "data").string(), "--resources", (dir / "resources").string(), "--out",
         (dir / "out" / "text_ids.h").string()});
    std::filesystem::remove_all(dir);
    return run;
}

} // namespace

TEST(TextIds, NumbersNameOnlyTheStringsOfTheTables) {
    static_assert(TextNumber(TextId::MetricUnit) == 153 && TextNumber(TextId::InchUnit) == 154);
    struct Case {
        DWORD number;
        std::optional<TextId> id;
    } cases[] = {
        {0, std::nullopt},
        {153, TextId::MetricUnit},                      // a statement of strings.txt
        {204, TextId::UnknownPaperName},                // an option text of options.tsv
        {13724, TextId::FeedLongEdgeCaption},           // a caption of hook_captions.tsv
        {40000 + 2001, TextIdFromNumber(40000 + 2001)}, // a tooltip the templates add
        {10270, std::nullopt},                          // no string has it
        {13708, std::nullopt},                          // decorated, yet no string
        {0x10000 + 153, std::nullopt},                  // past the 16-bit ids
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextIdFromNumber(c.number), c.id) << c.number;
    }
    EXPECT_TRUE(TextIdFromNumber(40000 + 2001).has_value());
    EXPECT_EQ(TextIdFromOption(153), TextId::MetricUnit);
    EXPECT_EQ(TextIdFromOption(-153), std::nullopt);
    EXPECT_EQ(TextIdFromOption(0x100000000LL + 153), std::nullopt);
}

TEST(TextIds, TheGeneratorRefusesABadName) {
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"us/strings.txt", "name=MetricUnit", "name=Metric-Unit",
         "'Metric-Unit' is not a C++ name"},
        {"us/strings.txt", "name=InchUnit", "name=MetricUnit", "'MetricUnit' names 153 and 154"},
        {"jp/strings.txt", "string 153 \" mm\"", "string 153 \" mm\" name=Millimetres",
         "string 153 is named 'MetricUnit' and 'Millimetres'"},
        {"texts/hook_captions.tsv", "2082\t13500\tPagesPerSheetCaption",
         "2082\t13500\tStampCaption", "'StampCaption' names 563 and 13500"},
    };
    for (const Case& c : cases) {
        const GeneratorRun run = RunOnEditedTexts(c.file, c.from, c.to);
        EXPECT_NE(run.status, 0) << c.message;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        const std::string file = std::filesystem::path(c.file).filename().string() + ":";
        EXPECT_NE(run.output.find(file), std::string::npos) << run.output;
    }
}

} // namespace text_ids_test
