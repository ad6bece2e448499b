// zelphost print plays an application and GDI through the test document on
// the sample printer: pages go through the driver and its output module to
// the spooler, which keeps one spool file per job.
#include "build_paths.h"
#include "graphics/jobdecode/job_decode.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace print_command_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";

class PrintCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add =
            RunHost({"printer", "add", kPrinter, "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                     "--libs", ZELP_BINARY_DIR "/lib"});
        ASSERT_EQ(add.status, 0) << add.both();
    }

    // The decoded spool file of job number id.
    zelp::jobdecode::JobListing Decoded(int id) {
        char name[64];
        std::snprintf(name, sizeof name, "C:\\Windows\\System32\\spool\\PRINTERS\\%05d.SPL", id);
        const std::string path = name;
        std::ifstream in(machine.Host(std::u16string(path.begin(), path.end())), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        return zelp::jobdecode::JobDecodeStream(bytes.data(), bytes.size());
    }
};

// The record opcodes of a listing, and whether some record says what.
std::set<int> Opcodes(const zelp::jobdecode::JobListing& listing) {
    std::set<int> codes;
    for (const auto& item : listing.items) {
        if (item.kind == zelp::jobdecode::JobItemKind::Record) {
            codes.insert(item.code);
        }
    }
    return codes;
}

bool Says(const zelp::jobdecode::JobListing& listing, int code, const std::string& what) {
    for (const auto& item : listing.items) {
        if (item.kind == zelp::jobdecode::JobItemKind::Record && item.code == code &&
            item.text.find(what) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST_F(PrintCommandTest, ThreePagesLandInTheJobsSpoolFile) {
    const HostResult r =
        RunHost({"print", kPrinter, "--pages", "3", "--set", "dmCopies=2", "--verbose"});
    ASSERT_EQ(r.status, 0) << r.both();
    for (const char* line : {"job 1: \"ZELP test document\"", "page 1 of 3 sent",
                             "page 3 of 3 sent", "job 1 spooled: 3 pages",
                             "job file: C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
    std::ifstream in(machine.Host(u"C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL"),
                     std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    const auto listing = zelp::jobdecode::JobDecodeStream(bytes.data(), bytes.size());
    ASSERT_TRUE(listing.ok) << listing.fault;
    std::vector<int> types;
    for (const auto& item : listing.items) {
        if (item.kind == zelp::jobdecode::JobItemKind::Packet) {
            types.push_back(item.code);
        }
    }
    std::vector<int> expected = {243, 243};
    for (int page = 0; page < 3; ++page) {
        expected.insert(expected.end(), {244, 240, 245, 241});
    }
    EXPECT_EQ(types, expected);
    // The copies given reach the job header.
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("@PJL SET COPIES = 2 \r\n"),
              std::string::npos);
}

TEST_F(PrintCommandTest, EveryDrawingOfTheDocumentReachesTheJob) {
    const HostResult r = RunHost({"print", kPrinter, "--verbose"});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_NE(
        r.out.find(
            "page 1 of 1 sent: 16 of 16 drawings made; document events STARTPAGE 1, ENDPAGE 0\n"),
        std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("refused"), std::string::npos) << r.out;
    const auto listing = Decoded(1);
    ASSERT_TRUE(listing.ok) << listing.fault;
    const std::set<int> codes = Opcodes(listing);
    // Device text: a font selection and a string per line; the turned line
    // goes glyph by glyph in text boxes.
    for (int code : {16, 17, 18, 32, 51, 52, 54, 80, 81, 82}) {
        EXPECT_EQ(codes.count(code), 1u) << "record " << code;
    }
    struct Expect {
        int code;
        const char* text;
    };
    const Expect kinds[] = {
        {80, "\"DejaVu Sans\", charset 0, pitch and family 0x02, flags 0x0008, weight 700"},
        {80, "\"DejaVu Sans\", charset 0, pitch and family 0x02, flags 0x0008, weight 400, "
             "escapement 0"},
        {80, "\"DejaVu Sans Mono\""},
        {80, "\"IPAMincho\", charset 128"},
        {80, "escapement 90"},
        {82, "string \"日本語\", 3 codes"},
        {51, "dash mask 0xffffff00"}, // dashed
        {51, "dash mask 0xfff00f00"}, // dash-dot
        {51, "width 10"},             // the wide pen
        {54, "line join 2 (miter)"},  // its joins
        {54, "line join 1 (bevel)"},
        {17, "fill (alternate)"},                      // the Bezier drop
        {18, "fill (winding)"},                        // the star
        {16, "kind 5 (clip), (600,3240)-(1200,3480)"}, // the rectangular clip
        {18, "clip, closed, several, 2 subpaths"},     // the clip of two rectangles
        {16, "kind 1 (filled)"},
        {32, "64x64 source"},
    };
    for (const Expect& e : kinds) {
        EXPECT_TRUE(Says(listing, e.code, e.text)) << e.code << " " << e.text;
    }
    // The grey drawings are grey.
    EXPECT_TRUE(Says(listing, 48, "foreground 0x808080"));
}

TEST_F(PrintCommandTest, TextAsBitmapsDownloadsGlyphs) {
    const HostResult r = RunHost({"print", kPrinter, "--set", "zdmHiddenFunc26=1", "--verbose"});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("16 of 16 drawings made; document events"), std::string::npos) << r.out;
    const auto listing = Decoded(1);
    ASSERT_TRUE(listing.ok) << listing.fault;
    const std::set<int> codes = Opcodes(listing);
    // Every line is drawn from downloaded glyphs, none as device text.
    for (int code : {83, 84, 85, 86}) {
        EXPECT_EQ(codes.count(code), 1u) << "record " << code;
    }
    EXPECT_EQ(codes.count(82), 0u);
    EXPECT_EQ(codes.count(80), 0u);
}

// The monochrome sample prints images in grey and says so in the job
// header, and refuses a job that asks it for colour; the colour sample prints
// them in colour unless the job asks for grey.
TEST_F(PrintCommandTest, ColourAndGreyFollowThePrinterAndTheJob) {
    const HostResult add =
        RunHost({"printer", "add", "ZELP Sample 186 C", "--driver-dir",
                 ZELP_SOURCE_DIR "/data/sample-color", "--libs", ZELP_BINARY_DIR "/lib"});
    ASSERT_EQ(add.status, 0) << add.both();
    struct Case {
        const char* printer;
        const char* set; // a --set of the job, or null
        bool colour;
    };
    const Case cases[] = {
        {"ZELP Sample 186", nullptr, false},
        {"ZELP Sample 186 C", nullptr, true},
        {"ZELP Sample 186 C", "dmColor=1", false},
    };
    const HostResult refused = RunHost({"print", "ZELP Sample 186", "--set", "dmColor=2"});
    EXPECT_NE(refused.status, 0) << refused.both();
    EXPECT_NE(refused.err.find("dmColor=2 is not allowed"), std::string::npos) << refused.err;
    int job = 0;
    for (const Case& c : cases) {
        std::vector<std::string> args = {"print", c.printer};
        if (c.set != nullptr) {
            args.insert(args.end(), {"--set", c.set});
        }
        const HostResult r = RunHost(args);
        ASSERT_EQ(r.status, 0) << r.both();
        const std::string what = std::string(c.printer) + " " + (c.set ? c.set : "");
        const auto listing = Decoded(++job);
        ASSERT_TRUE(listing.ok) << what << ": " << listing.fault;
        // The ramp image of the document, and the state records of its
        // black and grey drawings.
        EXPECT_EQ(Says(listing, 32, "image 24 bits"), c.colour) << what;
        EXPECT_EQ(Says(listing, 32, "image 8 bits grey"), !c.colour) << what;
        EXPECT_TRUE(Says(listing, 48, "foreground 0x808080")) << what;
        EXPECT_TRUE(Says(listing, 48, "foreground 0x000000")) << what;
        char name[64];
        std::snprintf(name, sizeof name, "C:\\Windows\\System32\\spool\\PRINTERS\\%05d.SPL", job);
        const std::string path = name;
        const std::string bytes =
            zelp::test::ReadHostFile(machine.Host(std::u16string(path.begin(), path.end())));
        EXPECT_EQ(bytes.find("@PJL SET RENDERMODE=COLOR\r\n") != std::string::npos, c.colour)
            << what;
        EXPECT_EQ(bytes.find("@PJL SET RENDERMODE=GRAYSCALE\r\n") != std::string::npos, !c.colour)
            << what;
    }
}

// The device mode an application hands to CreateDC is what prints: a file
// written by devmode --set --out gives its copy count to the job, and the
// printer's own default stays as it was.
TEST_F(PrintCommandTest, AnApplicationsDeviceModeIsWhatPrints) {
    const std::string file = machine.root() + "/app.dm";
    const HostResult made = RunHost({"devmode", kPrinter, "--set", "dmCopies=3", "--out", file});
    ASSERT_EQ(made.status, 0) << made.both();
    const HostResult r = RunHost({"print", kPrinter, "--devmode", file});
    ASSERT_EQ(r.status, 0) << r.both();
    const HostResult plain = RunHost({"print", kPrinter});
    ASSERT_EQ(plain.status, 0) << plain.both();
    auto header = [&](int id) {
        const zelp::jobdecode::JobListing listing = Decoded(id);
        return listing.items.empty() ? std::string() : listing.items.front().command;
    };
    EXPECT_NE(header(1).find("@PJL SET COPIES = 3 \r\n"), std::string::npos) << header(1);
    EXPECT_NE(header(2).find("@PJL SET COPIES = 1 \r\n"), std::string::npos) << header(2);

    zelp::test::WriteHostFile(file, std::string(40, '\0'));
    const HostResult torn = RunHost({"print", kPrinter, "--devmode", file});
    EXPECT_EQ(torn.status, 1) << torn.both();
    EXPECT_NE(torn.err.find("holds no whole device mode"), std::string::npos) << torn.err;
    EXPECT_EQ(RunHost({"print", kPrinter, "--devmode", file, "--set", "dmCopies=2"}).status, 2);
}

TEST_F(PrintCommandTest, WrongUsageAndUnknownPrintersAreRefused) {
    EXPECT_EQ(RunHost({"print", kPrinter, "--pages", "0"}).status, 2);
    EXPECT_EQ(RunHost({"print", kPrinter, "--pages", "x"}).status, 2);
    EXPECT_EQ(RunHost({"print", kPrinter, "--set", "novalue"}).status, 2);
    const HostResult missing = RunHost({"print", "No Such Printer"});
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(RunHost({"print", kPrinter, "--set", "dmCopies=banana"}).status, 0);
}

} // namespace

// job decode shows a job's command lines whole, one a line (the header's
// last lines, DUPLEX and the font lists, were cut before), and text records
// as the text they print, their codes on request; job header FILE shows the
// job's own header, not the printer's settings of now.
TEST_F(PrintCommandTest, JobDecodeAndHeaderShowTheJobAsItWasPrinted) {
    const HostResult r = RunHost({"print", kPrinter, "--set", "dmCopies=4"});
    ASSERT_EQ(r.status, 0) << r.both();
    const std::string job = "C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL";
    const HostResult decoded = RunHost({"job", "decode", job});
    ASSERT_EQ(decoded.status, 0) << decoded.both();
    for (const char* line :
         {" job header, ", " bytes:\n    \\x1b%-12345X@PJL\n", "\n    @PJL SET COPIES = 4 \n",
          "\n    @PJL SET DUPLEX=OFF\n",
          "\n    @PJL SET DEVFONTID = \"1+Courier/2+Letter Gothic/3+Prestige "
          "Elite/4+Helvetica/5+Helvetica Narrow/6+Times/7+Symbol/8+ZELP "
          "Gothic\" \n    @PJL ENTER LANGUAGE=ZELP\n",
          "\n    @ZELP PAGE BEGIN\n", " record 82 string \"日本語\", 3 codes at ",
          " record 82 string \"ZELP test document - page 1 of 1\", 32 codes "}) {
        EXPECT_NE(decoded.out.find(line), std::string::npos) << line << "\n" << decoded.out;
    }
    EXPECT_EQ(decoded.out.find("codes 65e5"), std::string::npos);
    const HostResult codes = RunHost({"job", "decode", job, "--codes"});
    EXPECT_NE(codes.out.find(", advances 133 133 0, codes 65e5 672c 8a9e [48 bytes]\n"),
              std::string::npos)
        << codes.out;

    const HostResult header = RunHost({"job", "header", job});
    ASSERT_EQ(header.status, 0) << header.both();
    EXPECT_NE(header.out.find("\n    @PJL SET COPIES = 4 <0D><0A>\n"), std::string::npos)
        << header.out;
    // Each text of the job, its count the bytes of its lines; the job
    // header's the size of the packet the decoder read.
    for (const char* label : {"job header", "page header of page 1", "page trailer of page 1"}) {
        const zelp::test::ShownText shown = zelp::test::ShownTextOf(header.out, label);
        EXPECT_GT(shown.bytes, 0) << label << "\n" << header.out;
        EXPECT_EQ(shown.bytes, shown.shown) << label << "\n" << header.out;
    }
    const std::string packet =
        "packet 243 job header, " +
        std::to_string(zelp::test::ShownTextOf(header.out, "job header").bytes) + " bytes:\n";
    EXPECT_NE(decoded.out.find(packet), std::string::npos) << packet << decoded.out;
    const HostResult now = RunHost({"job", "header", kPrinter, "--settings"});
    ASSERT_EQ(now.status, 0) << now.both();
    EXPECT_NE(now.out.find("@PJL SET COPIES = 1 <0D><0A>"), std::string::npos) << now.out;
    const HostResult missing =
        RunHost({"job", "header", "C:\\Windows\\System32\\spool\\PRINTERS\\00009.SPL"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
}

// With --verbose one line a page (its document events' answers on it); else
// one line a job, and nothing with --quiet: a long job's output stays
// readable.
TEST_F(PrintCommandTest, EachPageIsOneLineAndQuietLeavesThemOut) {
    const auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    };
    const HostResult r = RunHost({"print", kPrinter, "--pages", "3", "--verbose"});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_EQ(count(r.out, " of 3 sent: 16 of 16 drawings made; document events STARTPAGE 1, "
                           "ENDPAGE 0\n"),
              3u)
        << r.out;
    EXPECT_EQ(count(r.out, "STARTPAGE"), 3u) << r.out;
    EXPECT_EQ(count(r.out, "\n"), 15u) << r.out;
    const HostResult plain = RunHost({"print", kPrinter, "--pages", "3"});
    ASSERT_EQ(plain.status, 0) << plain.both();
    EXPECT_EQ(count(plain.out, " sent: "), 0u) << plain.out;
    EXPECT_EQ(count(plain.out, "\n"), 1u) << plain.out;
    EXPECT_NE(plain.out.find("job 2 spooled: 3 pages, "), std::string::npos) << plain.out;
    EXPECT_EQ(plain.err, "");
    const HostResult quiet = RunHost({"print", kPrinter, "--pages", "3", "--quiet"});
    ASSERT_EQ(quiet.status, 0) << quiet.both();
    EXPECT_EQ(quiet.out + quiet.err, "");
}

} // namespace print_command_test
