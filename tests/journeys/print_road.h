// The road an application takes from the sheet to the job: the
// application's device mode (the printer's default, or one it made), the
// document sheet started from it with DocumentPropertiesW (DM_IN_BUFFER |
// DM_IN_PROMPT | DM_OUT_BUFFER) and played by a script of user actions, the
// device mode OK hands back, the job printed with it (CreateDC, StartDoc,
// pages), and the job's command lines and page records.  One RoadTask is
// one table row; every row runs on a fresh machine in English and again on
// a fresh machine in Japanese, and the two jobs must be byte for byte the
// same.
#pragma once

#include "build_paths.h"
#include "graphics/jobdecode/job_decode.h"
#include "platform/kernel/machine.h"
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace zelp::road_test {

enum class Sample { kMono, kColour };

inline const char* PrinterName(Sample sample) {
    return sample == Sample::kMono ? "ZELP Sample 186" : "ZELP Sample 186 C";
}

// One change of an expected job's command lines, by the line's key (the
// word before its "=": "DUPLEX" for "@PJL SET DUPLEX=OFF"; a line with no
// "=" is its own key): line replaces the line of that key (a page end's
// line may become another), or is added when the job has none; an empty line removes it, and fails
// the row when the job has no line of that key, so that the table stays exact.  A job is compared
// line by line by key, not by position: a line added to the sample job moves no other row's
// expectation.
struct LineEdit {
    std::string key;
    std::string line;
};

// The whole job of a task: the job header and the header of each page as
// the printer receives them, and the page-start record of each page.
struct ExpectedJob {
    std::vector<LineEdit> job;     // edits of the sample's job header
    std::vector<LineEdit> page;    // edits of every page's header
    std::vector<LineEdit> pageEnd; // edits of every page's end
    std::string pageStart;         // the page-start record ("" = the sample's Letter page)
};

// A public field of the output device mode and the value it must hold.
struct FieldValue {
    const char* field; // "dmDuplex", "dmScale", ...
    long value;
};

struct RoadTask {
    std::string name; // a test name: letters, digits and '_'
    Sample sample = Sample::kMono;
    // Commands before the application starts (the administrator's device
    // sheet, the printer's defaults); "{printer}" is the sample's name,
    // "{script}" a file holding setUpScript.
    std::vector<std::vector<std::string>> setUp;
    std::string setUpScript;
    // How the application makes the device mode it hands in: a command
    // that writes "{app}"; empty: the printer's default (docprops --out).
    std::vector<std::string> application;
    // Public fields the application then sets in it, each with its dmFields
    // bit (dmFields itself: bits cleared).
    std::vector<FieldValue> appFields;
    // The user's actions in the document sheet started from the
    // application's device mode; "ok" at the end hands the result back, a
    // script without it cancels (the application then prints with its
    // own).  Empty: no sheet, the application prints what it made.
    std::string sheet;
    int pages = 1;
    ExpectedJob expected;
    std::vector<FieldValue> devmode; // fields of the device mode that prints
    // A secret the user typed (a PIN): nowhere in the device mode that
    // prints, and in the job only in its one command line.
    std::string secret;
    // A fault the row still meets, named; the row is skipped with it until
    // the fault is mended (then the name goes and the row runs).
    std::string fault;
};

inline std::ostream& operator<<(std::ostream& os, const RoadTask& t) {
    return os << t.name;
}

// The jobs of the two samples with the printers' defaults, one command line
// an entry; a job-header packet's lines, then the page header's.
const std::vector<std::string>& MonoJobHeader();
const std::vector<std::string>& ColourJobHeader();
const std::vector<std::string>& LetterPageHeader();
inline constexpr const char* kLetterPageStart =
    "record 96 page start, 4902x6402 pixels, 600x600 dpi [16 bytes]";

inline const std::vector<std::string>& BaseJobHeader(Sample sample) {
    return sample == Sample::kMono ? MonoJobHeader() : ColourJobHeader();
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The key of a command line: for "@PJL SET NAME=value" or "@PJL SET NAME =
// value" the NAME; for another line with an "=" the text before it; else the
// whole line.
inline std::string LineKey(const std::string& line) {
    const std::string set = "@PJL SET ";
    if (line.rfind(set, 0) == 0) {
        const std::size_t end = line.find_first_of("= ", set.size());
        return line.substr(set.size(), end == std::string::npos ? end : end - set.size());
    }
    const std::size_t equals = line.find('=');
    return equals == std::string::npos ? line : line.substr(0, equals);
}

// The base lines with the edits made; a failure names an edit that found
// no line to remove.
inline std::vector<std::string> Edited(std::vector<std::string> lines,
                                       const std::vector<LineEdit>& edits) {
    for (const LineEdit& e : edits) {
        auto at = std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& line) { return LineKey(line) == e.key; });
        if (at == lines.end() && e.line.empty())
            ADD_FAILURE() << "the expected job has no line " << e.key << " to remove";
        else if (at == lines.end())
            lines.push_back(e.line);
        else if (e.line.empty())
            lines.erase(at);
        else
            *at = e.line;
    }
    return lines;
}

// A job's command lines as compared: each packet (from its "--- packet N"
// line to the next) with its lines in the order of their keys, lines of one
// key in the order sent.  Two jobs are the same when these are equal.
inline std::vector<std::string> ByKey(std::vector<std::string> lines) {
    auto from = lines.begin();
    while (from != lines.end()) {
        auto to = std::find_if(from + 1, lines.end(), [](const std::string& line) {
            return line.rfind("--- packet ", 0) == 0;
        });
        auto body = from->rfind("--- packet ", 0) == 0 ? from + 1 : from;
        std::stable_sort(body, to, [](const std::string& a, const std::string& b) {
            return LineKey(a) < LineKey(b);
        });
        from = to;
    }
    return lines;
}

// A job as the printer receives it: every command packet's lines in order
// (a "--- packet N" line before each), and the page-start records.
struct JobSeen {
    std::string bytes;
    std::vector<std::string> commands;
    std::vector<std::string> pageStarts;
};

constexpr std::uint8_t kPageStartRecord = 96;
constexpr std::uint8_t kRecordsPacket = 245;
constexpr std::uint8_t kEmptyPacket = 240;
constexpr std::size_t kPacketHead = 8;

inline JobSeen ReadJob(const std::string& path) {
    JobSeen seen;
    seen.bytes = test::ReadHostFile(path);
    const auto* data = reinterpret_cast<const std::uint8_t*>(seen.bytes.data());
    const jobdecode::JobListing listing = jobdecode::JobDecodeStream(data, seen.bytes.size());
    EXPECT_TRUE(listing.ok) << listing.fault;
    for (const jobdecode::JobItem& item : listing.items) {
        if (item.kind == jobdecode::JobItemKind::Record) {
            if (item.code == kPageStartRecord)
                seen.pageStarts.push_back(item.text);
            continue;
        }
        if (item.code == kRecordsPacket || item.code == kEmptyPacket)
            continue;
        seen.commands.push_back("--- packet " + std::to_string(item.code));
        const std::string text(seen.bytes, item.fileOffset + kPacketHead, item.length);
        for (const std::string& line : Lines(text))
            seen.commands.push_back(line);
    }
    return seen;
}

// The whole expected command stream of a task's job.
inline std::vector<std::string> ExpectedCommands(const RoadTask& task) {
    std::vector<std::string> lines{"--- packet 243"};
    for (const std::string& line : Edited(BaseJobHeader(task.sample), task.expected.job))
        lines.push_back(line);
    lines.push_back("--- packet 243");
    lines.push_back("@PJL SET JOBNAME = \"ZELP test document\"");
    const std::vector<std::string> page = Edited(LetterPageHeader(), task.expected.page);
    for (int n = 0; n < task.pages; ++n) {
        lines.push_back("--- packet 244");
        lines.insert(lines.end(), page.begin(), page.end());
        lines.push_back("--- packet 241");
        for (const std::string& line : Edited({"@ZELP PAGE END"}, task.expected.pageEnd))
            lines.push_back(line);
    }
    return lines;
}

// Where the figures NUMBER stand in BYTES as a number of their own, in
// characters of UNIT bytes (1: narrow text, 2: UTF-16 text): not inside a
// longer run of digits, such as a time stamp or a size that happens to
// hold the same figures.  npos when nowhere.
inline std::size_t FindWholeNumber(const std::string& bytes, const std::string& number,
                                   std::size_t unit) {
    std::string form;
    for (const char c : number) {
        form += c;
        form.append(unit - 1, '\0');
    }
    const auto digitAt = [&](std::size_t at) {
        if (at + unit > bytes.size() || bytes[at] < '0' || bytes[at] > '9')
            return false;
        for (std::size_t i = 1; i < unit; ++i) {
            if (bytes[at + i] != '\0')
                return false;
        }
        return true;
    };
    for (std::size_t at = bytes.find(form); at != std::string::npos;
         at = bytes.find(form, at + 1)) {
        if (!(at >= unit && digitAt(at - unit)) && !digitAt(at + form.size()))
            return at;
    }
    return std::string::npos;
}

// The bytes around AT in a file, for a failure message: printable bytes as
// they are, wide text read as narrow (its zero bytes left out), and any
// other byte as a dot, so that a key or value name beside a hit shows.
inline std::string Surroundings(const std::string& bytes, std::size_t at) {
    constexpr std::size_t kAround = 256;
    if (at >= bytes.size())
        return {};
    const std::size_t from = at > kAround ? at - kAround : 0;
    const std::size_t to = std::min(bytes.size(), at + kAround);
    std::string shown;
    for (std::size_t i = from; i < to; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0)
            continue;
        shown += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
    }
    return shown;
}

// The lines one job has and the other has not, as a failure names them.
inline std::string LineDifference(const std::vector<std::string>& seen,
                                  const std::vector<std::string>& expected) {
    std::string text;
    auto missing = [&](const std::vector<std::string>& from, const std::vector<std::string>& in,
                       const char* mark) {
        for (const std::string& line : from) {
            if (std::find(in.begin(), in.end(), line) == in.end())
                text += std::string(mark) + line + "\n";
        }
    };
    missing(seen, expected, "printed, not expected: ");
    missing(expected, seen, "expected, not printed: ");
    return text;
}

// The public fields of a device mode by name: offset and width.
struct PublicField {
    const char* name;
    std::size_t offset;
    std::size_t size;
};
inline constexpr PublicField kFields[] = {
    {"dmFields", 72, 4},      {"dmOrientation", 76, 2},   {"dmPaperSize", 78, 2},
    {"dmPaperLength", 80, 2}, {"dmPaperWidth", 82, 2},    {"dmScale", 84, 2},
    {"dmCopies", 86, 2},      {"dmDefaultSource", 88, 2}, {"dmPrintQuality", 90, 2},
    {"dmColor", 92, 2},       {"dmDuplex", 94, 2},        {"dmYResolution", 96, 2},
    {"dmCollate", 100, 2},
};
constexpr std::size_t kDeviceNameChars = 32;
constexpr std::size_t kFormNameOffset = 102;
constexpr std::size_t kFormNameChars = 32;

inline long FieldOf(const std::string& devmode, const char* name) {
    for (const PublicField& f : kFields) {
        if (std::strcmp(f.name, name) == 0 && devmode.size() >= f.offset + f.size) {
            if (f.size == 4) {
                std::uint32_t v = 0;
                std::memcpy(&v, devmode.data() + f.offset, 4);
                return static_cast<long>(v);
            }
            std::int16_t v = 0;
            std::memcpy(&v, devmode.data() + f.offset, 2);
            return v;
        }
    }
    ADD_FAILURE() << "no public field " << name;
    return -1;
}

// A UTF-16 text field of a device mode, as ASCII (the names here are).
inline std::string TextOf(const std::string& devmode, std::size_t offset, std::size_t chars) {
    std::string text;
    for (std::size_t i = 0; i < chars && devmode.size() >= offset + 2 * i + 2; ++i) {
        const auto c =
            static_cast<std::uint16_t>(static_cast<std::uint8_t>(devmode[offset + 2 * i]) |
                                       static_cast<std::uint8_t>(devmode[offset + 2 * i + 1]) << 8);
        if (c == 0)
            break;
        text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return text;
}

// A public field's dmFields bit, or 0.
inline long FieldBit(const char* name) {
    static const std::pair<const char*, long> bits[] = {
        {"dmOrientation", DM_ORIENTATION},
        {"dmPaperSize", DM_PAPERSIZE},
        {"dmPaperLength", DM_PAPERLENGTH},
        {"dmPaperWidth", DM_PAPERWIDTH},
        {"dmScale", DM_SCALE},
        {"dmCopies", DM_COPIES},
        {"dmDefaultSource", DM_DEFAULTSOURCE},
        {"dmPrintQuality", DM_PRINTQUALITY},
        {"dmColor", DM_COLOR},
        {"dmDuplex", DM_DUPLEX},
        {"dmYResolution", DM_YRESOLUTION},
        {"dmCollate", DM_COLLATE},
    };
    for (const auto& [field, bit] : bits) {
        if (std::strcmp(field, name) == 0)
            return bit;
    }
    return 0;
}

// Sets public fields of a device mode as an application does.
inline void SetFields(std::string& devmode, const std::vector<FieldValue>& values) {
    for (const FieldValue& v : values) {
        for (const PublicField& f : kFields) {
            if (std::strcmp(f.name, v.field) != 0 || devmode.size() < f.offset + f.size)
                continue;
            std::uint32_t fields = 0;
            std::memcpy(&fields, devmode.data() + 72, 4);
            if (std::strcmp(v.field, "dmFields") == 0) {
                fields &= ~static_cast<std::uint32_t>(v.value);
            } else {
                const auto value = static_cast<std::int16_t>(v.value);
                std::memcpy(devmode.data() + f.offset, &value, 2);
                fields |= static_cast<std::uint32_t>(FieldBit(v.field));
            }
            std::memcpy(devmode.data() + 72, &fields, 4);
        }
    }
}

enum class Language { kEnglish, kJapanese };

// The facts of an English (United States) or a Japanese machine.
inline platform::MachineFacts FactsOf(Language language) {
    platform::MachineFacts facts;
    if (language == Language::kJapanese) {
        facts.codePage = 932;
        facts.userLcid = 0x0411;
        facts.systemLcid = 0x0411;
        facts.uiLanguage = 0x0411;
    }
    return facts;
}

// Runs zelphost with the names of the road's files put in.
class Road {
  public:
    explicit Road(const test::TempMachine& machine, Sample sample)
        : machine_(machine), sample_(sample) {}

    std::string Path(const std::string& leaf) const { return machine_.root() + "/c/" + leaf; }

    test::HostResult Run(const std::vector<std::string>& args) const {
        std::vector<std::string> expanded;
        for (std::string a : args) {
            Replace(a, "{printer}", PrinterName(sample_));
            Replace(a, "{app}", Path("app.dm"));
            Replace(a, "{out}", Path("out.dm"));
            Replace(a, "{script}", Path("step.txt"));
            Replace(a, "{root}", machine_.root());
            expanded.push_back(a);
        }
        return test::RunHost(expanded);
    }

  private:
    static void Replace(std::string& text, const std::string& name, const std::string& value) {
        for (std::size_t at = text.find(name); at != std::string::npos;
             at = text.find(name, at + value.size())) {
            text.replace(at, name.size(), value);
        }
    }
    const test::TempMachine& machine_;
    Sample sample_;
};

// The Windows name of the job file a print spooled, as its line "job file:
// NAME" gives it; "" (a failure added) when it spooled none.
inline std::string SpooledJobName(const test::HostResult& r) {
    const std::string tag = "job file: ";
    const std::size_t at = r.out.find(tag);
    if (at == std::string::npos) {
        ADD_FAILURE() << r.both();
        return {};
    }
    const std::size_t from = at + tag.size();
    return r.out.substr(from, r.out.find('\n', from) - from);
}

// Prints with the arguments given after the printer's name ("print
// {printer} ARGS...") and reads back the job the print spooled; what the
// print said goes to *said.
inline JobSeen PrintAndRead(const test::TempMachine& machine, const Road& road,
                            std::vector<std::string> args, test::HostResult* said = nullptr) {
    args.insert(args.begin(), {"print", "{printer}"});
    const test::HostResult r = road.Run(args);
    if (said != nullptr)
        *said = r;
    EXPECT_EQ(r.status, 0) << r.both();
    const std::string name = SpooledJobName(r);
    if (name.empty())
        return {};
    return ReadJob(machine.Host(std::u16string(name.begin(), name.end())));
}

// What one language's run of a task leaves: the device mode that printed
// and the job.
struct RoadRun {
    std::string devmode;
    JobSeen job;
};

// Plays a task on the machine: printer added in the language, set-up
// commands, the application's device mode, the sheet, the print.
inline RoadRun PlayTask(const RoadTask& task, const test::TempMachine& machine, Language language) {
    RoadRun run;
    const Road road(machine, task.sample);
    const std::string printer = PrinterName(task.sample);
    std::string why;
    EXPECT_TRUE(platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    const char* dir = task.sample == Sample::kMono ? "/data/sample" : "/data/sample-color";
    test::HostResult r =
        road.Run({"printer", "add", printer, "--driver-dir", std::string(ZELP_SOURCE_DIR) + dir,
                  "--libs", ZELP_BINARY_DIR "/lib"});
    EXPECT_EQ(r.status, 0) << r.both();
    if (language == Language::kJapanese) {
        // The Japanese machine's set-up gave the printer Japanese sheets and
        // A4; it is given the English machine's Letter, so that only the
        // sheets' language differs.
        r = road.Run({"settings", printer, "zdmLanguageID", "dmPaperSize"});
        EXPECT_NE(r.out.find("ZDMLANG_JAPANESE"), std::string::npos) << r.both();
        EXPECT_NE(r.out.find("= A4 "), std::string::npos) << r.both();
        r = road.Run({"devmode", printer, "--set", "dmPaperSize=LETTER"});
        EXPECT_EQ(r.status, 0) << r.both();
    }
    if (!task.setUpScript.empty())
        test::WriteHostFile(road.Path("step.txt"), task.setUpScript);
    for (const std::vector<std::string>& step : task.setUp) {
        r = road.Run(step);
        EXPECT_EQ(r.status, 0) << step.front() << ": " << r.both();
    }
    r = road.Run(task.application.empty()
                     ? std::vector<std::string>{"docprops", printer, "--out", "{app}"}
                     : task.application);
    EXPECT_EQ(r.status, 0) << "the application's device mode: " << r.both();
    if (!task.appFields.empty()) {
        std::string app = test::ReadHostFile(road.Path("app.dm"));
        SetFields(app, task.appFields);
        test::WriteHostFile(road.Path("app.dm"), app);
    }
    std::string printed = "{app}";
    if (!task.sheet.empty()) {
        test::WriteHostFile(road.Path("step.txt"), task.sheet);
        r = road.Run({"sheet", "document", printer, "--in", "{app}", "--script", "{script}",
                      "--out", "{out}"});
        EXPECT_EQ(r.status, 0) << r.both();
        const bool ok =
            task.sheet.size() >= 3 && task.sheet.compare(task.sheet.size() - 3, 3, "ok\n") == 0;
        EXPECT_NE(r.out.find(ok ? "result 1 (OK)" : "result 2 (Cancel)"), std::string::npos)
            << r.both();
        if (ok)
            printed = "{out}";
    }
    run.devmode = test::ReadHostFile(road.Path(printed == "{out}" ? "out.dm" : "app.dm"));
    r = road.Run({"print", printer, "--devmode", printed, "--pages", std::to_string(task.pages)});
    EXPECT_EQ(r.status, 0) << r.both();
    const std::string spool = machine.Host(u"C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL");
    run.job = ReadJob(spool);
    return run;
}

constexpr long kCustomPaper = 256;

// The print server's form of each paper the samples offer, by its paper
// number: the name a device mode's form name must give it.
inline std::string FormOf(long paper) {
    static const std::pair<long, const char*> forms[] = {
        {1, "Letter"},
        {3, "Tabloid"},
        {4, "Ledger"},
        {5, "Legal"},
        {7, "Executive"},
        {8, "A3"},
        {9, "A4"},
        {11, "A5"},
        {12, "B4 (JIS)"},
        {13, "B5 (JIS)"},
        {43, "Japanese Postcard"},
        {70, "A6"},
    };
    for (const auto& [number, name] : forms) {
        if (number == paper)
            return name;
    }
    ADD_FAILURE() << "no form known for paper " << paper;
    return {};
}

// Every device mode the driver hands out names its printer and the form of
// its paper (a custom size is no form: it has none), with the paper's length
// and width.
inline void CheckHandedOut(const RoadTask& task, const std::string& devmode) {
    EXPECT_EQ(TextOf(devmode, 0, kDeviceNameChars), std::string(PrinterName(task.sample)));
    const long fields = FieldOf(devmode, "dmFields");
    EXPECT_NE(fields & DM_PAPERSIZE, 0) << "dmFields 0x" << std::hex << fields;
    if (FieldOf(devmode, "dmPaperSize") == kCustomPaper) {
        EXPECT_EQ(fields & DM_FORMNAME, 0) << "dmFields 0x" << std::hex << fields;
        EXPECT_TRUE(TextOf(devmode, kFormNameOffset, kFormNameChars).empty());
    } else {
        EXPECT_NE(fields & DM_FORMNAME, 0) << "dmFields 0x" << std::hex << fields;
        EXPECT_EQ(TextOf(devmode, kFormNameOffset, kFormNameChars),
                  FormOf(FieldOf(devmode, "dmPaperSize")));
    }
    EXPECT_NE(fields & DM_PAPERLENGTH, 0) << "dmFields 0x" << std::hex << fields;
    EXPECT_NE(fields & DM_PAPERWIDTH, 0) << "dmFields 0x" << std::hex << fields;
    EXPECT_GT(FieldOf(devmode, "dmPaperLength"), 0);
    EXPECT_GT(FieldOf(devmode, "dmPaperWidth"), 0);
}

} // namespace zelp::road_test
