// The print road: a document through DrvStartDoc, DrvStartPage, DrvSendPage
// and DrvEndDoc to the output module stand-in and the spooler's spool file,
// the filter chain in front of it, the job-name line and the output latch.
#include "build_paths.h"
#include "tests/graphics/graphics_fixture.h"

#include "graphics/gr_document.h"
#include "graphics/gr_escape.h"
#include "graphics/gr_job_identity.h"
#include "graphics/gr_output_module.h"
#include "graphics/gr_records.h"
#include "graphics/jobdecode/job_decode.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/module.h"
#include "platform/kernel/system_info.h"
#include "platform/registry/registry.h"
#include "settings/item_access_by_id.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace print_road_test {

namespace {

constexpr const char16_t* kDriverDir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";
constexpr const char16_t* kModulePath =
    u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLOUTPUT.DLL";
constexpr const char16_t* kFilterPath =
    u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLFILTER.DLL";
constexpr const char* kFilterAnsiPath =
    "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLFILTER.DLL";

// Gives the host path of a library in the build tree, whereas the constants above are paths inside
// the test machine and must go through machine.Host before the host file system can use them.
std::string BuildLib(const char* file) {
    return std::string(ZELP_BINARY_DIR) + "/lib/" + file;
}

// Splits a trace into its calls. A null text gives an empty list, and a closing newline adds no
// empty entry: "a\nb\n" gives two lines.
std::vector<std::string> Lines(const char* text) {
    std::vector<std::string> out;
    std::istringstream in(text != nullptr ? text : "");
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// Holds one device, one surface and up to two library handles for a test. TearDown releases
// whichever of them is still set, so a test that releases one itself has to null the member or it
// would be released twice.
class PrintRoadTest : public GraphicsTest {
  protected:
    // The output module is put in place before the test body runs, so a test needs InstallLib just
    // for a filter or for a different module.
    void SetUp() override {
        GraphicsTest::SetUp();
        InstallLib("libzloutput.so", kModulePath);
    }
    // The libraries and the device go first and the base fixture last, because the base still has
    // its own state to take down after them.
    void TearDown() override {
        if (module != nullptr) {
            FreeLibrary(module);
        }
        if (filter != nullptr) {
            FreeLibrary(filter);
        }
        if (e.pdev != nullptr) {
            DrvDisablePDEV(reinterpret_cast<DHPDEV>(e.pdev));
        }
        GraphicsTest::TearDown();
    }
    // Copies a built library to its Windows path in the test machine. Overwriting is allowed
    // because SetUp has already placed a module that BindingFallbacks replaces for each of its
    // cases.
    void InstallLib(const char* file, const char16_t* winPath) {
        std::filesystem::copy_file(BuildLib(file), machine.Host(winPath),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Registers a filter plug-in at an install path.
    void RegisterFilter(const char* id, const char16_t* installPath) {
        HKEY key = nullptr;
        std::u16string path = u"Software\\KAVOL\\ZelpPlugins\\iZELPFilter\\";
        // Widens the id one char at a time, which is right for plain ASCII ids such as the one the
        // tests use.
        for (const char* c = id; *c; ++c) {
            path.push_back(static_cast<char16_t>(*c));
        }
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  0);
        const std::u16string value = installPath;
        // The size is in bytes and includes the closing null. For kFilterPath with its 52
        // characters that is (52 + 1) * 2 = 106.
        RegSetValueExW(key, u"InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * 2));
        RegCloseKey(key);
    }
    // Loads the stand-ins the way the driver will, to read their traces.
    void LoadTraces() {
        // Loading the same path again in one process gives the instance the driver uses too, so
        // the test reads the trace that the driver's calls leave. The reset also turns tracing on,
        // so this has to run before DrvStartDoc if the trace is to begin with the document's
        // start.
        module = LoadLibraryW(kModulePath);
        ASSERT_NE(module, nullptr);
        zelp::platform::ProcAs<void (*)()>(GetProcAddress(module, "ZlOutputResetTrace"))();
    }
    // Needs module to be set, by LoadTraces or by the test itself.
    std::vector<std::string> ModuleTrace() {
        return Lines(
            zelp::platform::ProcAs<const char* (*)()>(GetProcAddress(module, "ZlOutputTrace"))());
    }
    // Needs filter to be set. LoadTraces does not do that; the test loads the filter library
    // itself.
    std::vector<std::string> FilterTrace() {
        return Lines(
            zelp::platform::ProcAs<const char* (*)()>(GetProcAddress(filter, "ZlFilterTrace"))());
    }

    // Ties the surface to the new device. The Drv calls receive just the surface and reach the
    // device through dhpdev, so this has to be done again whenever e changes.
    void EnableDevice() {
        e = Enable(nullptr);
        ASSERT_NE(e.pdev, nullptr);
        so.dhpdev = reinterpret_cast<DHPDEV>(e.pdev);
    }
    // Opens a spooler job and returns its id, or 0 on failure. The strings are local copies
    // because DOC_INFO_1W takes writable pointers, and they live until the call has returned.
    DWORD StartJob(const char16_t* name = u"Report") {
        std::u16string doc = name, type = u"RAW";
        DOC_INFO_1W info{doc.data(), nullptr, type.data()};
        return StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    }
    // Pages with one rectangle record each.
    bool Pages(int n) {
        for (int i = 0; i < n; ++i) {
            if (!DrvStartPage(&so)) {
                return false;
            }
            // The left edge moves with the page: 0, 10 and 20 for three pages.
            RECTL r{10 * i, 10, 100, 200};
            if (GrWriteRectRecord(&e.pdev->channel, &r, &r, 0) == nullptr) {
                return false;
            }
            if (!DrvSendPage(&so)) {
                return false;
            }
        }
        return true;
    }
    // Reads the raw bytes without skipping white space. A file that cannot be opened gives an
    // empty vector, so use SpoolFileExists to tell a missing file from an empty one.
    std::vector<BYTE> SpoolFile(DWORD jobId) {
        std::ifstream in(machine.Host(zelp::platform::JobSpoolFile(jobId)), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool SpoolFileExists(DWORD jobId) {
        return std::filesystem::exists(machine.Host(zelp::platform::JobSpoolFile(jobId)));
    }

    // A test that disables the device before its end sets e.pdev to null, which is what TearDown
    // looks at.
    Enabled e;
    SURFOBJ so{};
    HMODULE module = nullptr;
    HMODULE filter = nullptr;
};

// The packets of a stream as "type" words, record packets folded into one.
std::vector<int> PacketTypes(const zelp::jobdecode::JobListing& listing) {
    std::vector<int> out;
    for (const auto& item : listing.items) {
        // A record packet is dropped just when the last packet kept was one too. Items of other
        // kinds are not kept, so records listed between two such packets do not break the run.
        if (item.kind == zelp::jobdecode::JobItemKind::Packet &&
            !(item.code == kPacketRecords && !out.empty() && out.back() == kPacketRecords)) {
            out.push_back(item.code);
        }
    }
    return out;
}

// Gives the file offset of the nth packet of a type, counting from 0, or ~0 when there are too
// few. The count drops on matching packets alone, because nth-- is reached after the type test has
// passed. Callers find the packet's length at offset + 4 and its body at offset + 8.
std::uint64_t OffsetOf(const zelp::jobdecode::JobListing& listing, int type, int nth) {
    for (const auto& item : listing.items) {
        if (item.kind == zelp::jobdecode::JobItemKind::Packet && item.code == type && nth-- == 0) {
            return item.fileOffset;
        }
    }
    return ~0ull;
}

TEST_F(PrintRoadTest, ThreePagesFollowTheGrammarAndTheModuleHearsOfEveryPage) {
    // Each round prints a whole job with its own device and a newly reset trace, so both are
    // released at the end of the loop body.
    for (const bool snapshot : {false, true}) {
        SCOPED_TRACE(snapshot ? "with the device-mode snapshot" : "without the snapshot");
        EnableDevice();
        LoadTraces();
        const DWORD jobId = StartJob();
        ASSERT_NE(jobId, 0u);
        // With EMF spooling the spooler's document name wins over the
        // application's; without, the application's is the job name.
        e.pdev->emfSpool = snapshot ? 0 : 1;
        ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"Quarterly \"report\""), jobId));
        // This switch brings packet 247 into the stream. It is set after DrvStartDoc and before
        // the first page, and the packet then stands between the job-name line and the first 244.
        e.pdev->coreHook = snapshot ? 1 : 0;
        // A locked job's password: the snapshot carries it blank.
        StgSetItemText(e.pdev->context, StgFindItem(e.pdev->context, SettingItem::zdmJOBPassword),
                       u"4711");
        ASSERT_TRUE(Pages(3));
        ASSERT_TRUE(DrvEndDoc(&so, 0));
        ASSERT_TRUE(EndDocPrinter(printer));

        const std::vector<BYTE> stream = SpoolFile(jobId);
        const auto listing = zelp::jobdecode::JobDecodeStream(stream.data(), stream.size());
        ASSERT_TRUE(listing.ok) << listing.fault;
        // The second 243 is the packet that carries the job-name line.
        // PageEdgesCountAndStartTwice, which has no name, gets a single 243.
        std::vector<int> expected = {243, 243};
        if (snapshot) {
            expected.push_back(247);
        }
        for (int page = 0; page < 3; ++page) {
            expected.insert(expected.end(), {244, 240, 245, 241});
        }
        EXPECT_EQ(PacketTypes(listing), expected);
        // The job-name line, its quote made single.
        const std::uint64_t name = OffsetOf(listing, 243, 1);
        // The line runs from behind the 8 bytes at the packet's start up to the next packet, which
        // is 247 with the snapshot and the first page's 244 without it.
        const std::string line(stream.begin() + static_cast<long>(name) + 8,
                               stream.begin() +
                                   static_cast<long>(OffsetOf(listing, snapshot ? 247 : 244, 0)));
        EXPECT_EQ(line, snapshot ? "@PJL SET JOBNAME = \"Quarterly 'report'\"\r\n"
                                 : "@PJL SET JOBNAME = \"Report\"\r\n");
        if (snapshot) {
            DWORD length = 0;
            // Copied out byte by byte, since a packet can start at an offset that is not aligned
            // for a DWORD.
            std::memcpy(&length, &stream[OffsetOf(listing, 247, 0) + 4], 4);
            EXPECT_EQ(length, StgDevmodeSize);
            const auto body = stream.begin() + static_cast<long>(OffsetOf(listing, 247, 0)) + 8;
            const std::string snapshotBytes(body, body + length);
            // The text written into the settings above must not turn up anywhere in the packet's
            // body.
            EXPECT_EQ(snapshotBytes.find("4711"), std::string::npos);
        }
        // Page records: the page start (96) opens and the end-page (97) closes.
        int starts = 0, ends = 0;
        for (const auto& item : listing.items) {
            starts += item.kind == zelp::jobdecode::JobItemKind::Record && item.code == 96;
            ends += item.kind == zelp::jobdecode::JobItemKind::Record && item.code == 97;
        }
        EXPECT_EQ(starts, 3);
        EXPECT_EQ(ends, 3);

        // The module's calls: its page start comes before the page's
        // packets, its page end before the page's records and trailer.
        std::vector<std::string> starts_, ends_;
        const auto trace = ModuleTrace();
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.front(), "startdoc 0");
        // The number behind a call is the count of bytes the module had received by then, so at
        // the end it equals the size of the spool file.
        EXPECT_EQ(trace[trace.size() - 2], "enddoc " + std::to_string(stream.size()));
        EXPECT_EQ(trace.back(), "close " + std::to_string(stream.size()));
        for (const std::string& call : trace) {
            // rfind with position 0 tests for a prefix. The prefixes are 10 and 8 characters long
            // with their blank, and what is left after the cut is the byte count.
            if (call.rfind("startpage ", 0) == 0) {
                starts_.push_back(call.substr(10));
            } else if (call.rfind("endpage ", 0) == 0) {
                ends_.push_back(call.substr(8));
            }
        }
        ASSERT_EQ(starts_.size(), 3u);
        ASSERT_EQ(ends_.size(), 3u);
        // The first page's notice comes before even the job header is written, so its count is 0
        // and not the offset of the first 244. That is why the loop below compares starts from the
        // second page on.
        EXPECT_EQ(starts_[0], "0");
        for (int page = 0; page < 3; ++page) {
            // The count equals the offset of the page's 245 packet: the notice arrives once
            // everything in front of that packet is out and before the packet itself.
            EXPECT_EQ(ends_[page], std::to_string(OffsetOf(listing, 245, page)));
            if (page > 0) {
                EXPECT_EQ(starts_[page], std::to_string(OffsetOf(listing, 244, page)));
            }
        }

        // The spooler kept the job: pages, size and the document name.
        DWORD needed = 0;
        // The first call has no buffer and is expected to fail; it is made for the size it leaves
        // in needed.
        GetJobW(printer, jobId, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        ASSERT_TRUE(GetJobW(printer, jobId, 2, info.data(), needed, &needed));
        // The strings of JOB_INFO_2W lie in the same buffer, so info has to outlive each use of
        // job.
        const auto* job = reinterpret_cast<const JOB_INFO_2W*>(info.data());
        EXPECT_EQ(job->TotalPages, 3u);
        EXPECT_EQ(job->Size, stream.size());
        EXPECT_EQ(job->Status, JOB_STATUS_COMPLETE);
        // The spooler keeps the name given to StartDocPrinterW, in both rounds, even where the
        // job-name line carries the one given to DrvStartDoc.
        EXPECT_EQ(std::u16string(job->pDocument), u"Report");

        DrvDisablePDEV(reinterpret_cast<DHPDEV>(e.pdev));
        e.pdev = nullptr;
        FreeLibrary(module);
        module = nullptr;
    }
}

// The passwords and the key an application hands over through its escapes
// serve the job they were handed to: the job's settings hold them for its
// header, but neither the job's copy of the device mode nor any file the
// job leaves in the machine holds them in the clear.
TEST_F(PrintRoadTest, EscapedSecretsStayOutOfTheSnapshotAndTheFiles) {
    // One escape, the settings item in which its value must arrive, and the text to look for
    // afterwards.
    struct Case {
        ULONG escape;
        SettingItem item;
        const char* secret;
    };
    const Case cases[] = {
        {113, SettingItem::zdmJOBPassword, "Lk7q2w"},    // locked print's password
        {118, SettingItem::zdmStoredPassword, "St9x4v"}, // a stored job's password
        {124, SettingItem::wdmAuthenticationNetworkKey,
         "NetKey-5r8t"}, // the authentication network key
        {125, SettingItem::wdmAuthenticationPassword,
         "Auth-Pw-3m6n1b"}, // the authentication password
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escape);
        EnableDevice();
        const DWORD jobId = StartJob();
        ASSERT_NE(jobId, 0u);
        ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"Report"), jobId));
        // Makes the job carry its device mode as packet 247, which is the place where a secret in
        // the settings could reach the stream.
        e.pdev->coreHook = 1;
        const std::string secret = c.secret;
        // The length handed over counts the closing null, and the escape answers 1 when it has
        // taken the value.
        ASSERT_EQ(DrvEscape(&so, c.escape, static_cast<ULONG>(secret.size() + 1),
                            const_cast<char*>(secret.c_str()), 0, nullptr),
                  1u);
        ASSERT_TRUE(Pages(1));
        // The job's header still finds the value in the job's settings.
        const BYTE* held = StgItemStorage(e.pdev->context, StgFindItem(e.pdev->context, c.item));
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(held)), secret);
        ASSERT_TRUE(DrvEndDoc(&so, 0));
        ASSERT_TRUE(EndDocPrinter(printer));

        const std::vector<BYTE> stream = SpoolFile(jobId);
        const auto listing = zelp::jobdecode::JobDecodeStream(stream.data(), stream.size());
        ASSERT_TRUE(listing.ok) << listing.fault;
        // Without this check the search below would also pass for a stream that has no device mode
        // in it at all.
        ASSERT_NE(OffsetOf(listing, 247, 0), ~0ull) << "the job carries its device mode";
        DrvDisablePDEV(reinterpret_cast<DHPDEV>(e.pdev));
        e.pdev = nullptr;
        // Every file of the machine, the spooled job among them.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(machine.root())) {
            if (!entry.is_regular_file()) {
                continue;
            }
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
            EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path();
        }
    }
}

// A process that never asks for the module's trace keeps none: a long job
// hands the module thousands of pieces, and a trace of each would grow
// with the job.  Asking starts it.
TEST_F(PrintRoadTest, ModuleTracesOnlyOnceAsked) {
    module = LoadLibraryW(kModulePath); // the machine's own copy: a fresh module
    ASSERT_NE(module, nullptr);
    using Write = BOOL (*)(HANDLE, LPVOID, DWORD, LPDWORD);
    auto write = zelp::platform::ProcAs<Write>(GetProcAddress(module, "DrvSplWritePrinter"));
    auto trace = zelp::platform::ProcAs<const char* (*)()>(GetProcAddress(module, "ZlOutputTrace"));
    ASSERT_NE(write, nullptr);
    ASSERT_NE(trace, nullptr);
    // The content does not matter; the 16 bytes show up as the step between the two counts
    // expected below.
    BYTE piece[16] = {};
    DWORD written = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(write(nullptr, piece, sizeof piece, &written));
    }
    // Three pieces have gone through and the trace is still empty. After the reset the count
    // begins at 0 in spite of those 48 bytes.
    EXPECT_STREQ(trace(), "");
    zelp::platform::ProcAs<void (*)()>(GetProcAddress(module, "ZlOutputResetTrace"))();
    ASSERT_TRUE(write(nullptr, piece, sizeof piece, &written));
    ASSERT_TRUE(write(nullptr, piece, sizeof piece, &written));
    EXPECT_EQ(ModuleTrace(), (std::vector<std::string>{"write 0", "write 16"}));
}

TEST_F(PrintRoadTest, PageEdgesCountAndStartTwice) {
    EnableDevice();
    LoadTraces();
    // With emfSpool set, the spooler's name "Report" would be used in place of the null name, and
    // a job-name packet would appear.
    e.pdev->emfSpool = 0;
    const DWORD jobId = StartJob();
    ASSERT_TRUE(DrvStartDoc(&so, nullptr, jobId));
    ASSERT_TRUE(DrvStartPage(&so));
    ASSERT_TRUE(DrvStartPage(&so)); // twice: the notice twice, the headers once
    ASSERT_TRUE(DrvSendPage(&so));
    // Adds a second 245 and 241 to the stream with neither a 244 nor a record packet in front of
    // them, and still raises the page count.
    ASSERT_TRUE(DrvSendPage(&so)); // without a start: still a page
    EXPECT_EQ(e.pdev->pageCount, 2);
    // Records after the last page never leave.
    RECTL r{0, 0, 5, 5};
    // The record is accepted into the channel, yet the packet list below ends with the 241 of the
    // second page.
    ASSERT_NE(GrWriteRectRecord(&e.pdev->channel, &r, &r, 0), nullptr);
    ASSERT_TRUE(DrvEndDoc(&so, 0));
    ASSERT_TRUE(EndDocPrinter(printer));
    const auto stream = SpoolFile(jobId);
    const auto listing = zelp::jobdecode::JobDecodeStream(stream.data(), stream.size());
    ASSERT_TRUE(listing.ok) << listing.fault;
    // No name: no job-name line.
    EXPECT_EQ(PacketTypes(listing), (std::vector<int>{243, 244, 240, 245, 241, 245, 241}));
    int startNotices = 0;
    // Two notices for two DrvStartPage calls; the DrvSendPage without a start sends none on its
    // own.
    for (const std::string& call : ModuleTrace()) {
        startNotices += call.rfind("startpage", 0) == 0;
    }
    EXPECT_EQ(startNotices, 2);
}

TEST_F(PrintRoadTest, OutputFailureLatchesAndLeavesNoSpoolFile) {
    EnableDevice();
    const DWORD jobId = StartJob();
    ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"Doomed"), jobId));
    // One good page first, so that the failure strikes in the middle of a job that already has
    // output.
    ASSERT_TRUE(Pages(1));
    // The output refuses from now on.
    e.pdev->channel.write = [](HANDLE, LPVOID, DWORD, LPDWORD written) -> BOOL {
        *written = 0;
        return FALSE;
    };
    EXPECT_FALSE(Pages(1));
    EXPECT_NE(e.pdev->flags & kPdevOutputFailed, 0u);
    int calls = 0;
    // A lambda without captures cannot see a local variable, so it reaches the counter through
    // this static pointer. The pointer is good just while this test's frame lives.
    static int* counter = nullptr;
    counter = &calls;
    e.pdev->channel.write = [](HANDLE, LPVOID, DWORD length, LPDWORD written) -> BOOL {
        ++*counter;
        *written = length;
        return TRUE;
    };
    // The writer installed above would accept data again. The start is refused because of the
    // latched flag, and the zero calls show that the driver does not even try the output.
    EXPECT_FALSE(DrvStartPage(&so)); // latched: no page starts again
    EXPECT_EQ(calls, 0);
    // Ending the document still succeeds after the latch, so the caller can close the document in
    // the normal way.
    ASSERT_TRUE(DrvEndDoc(&so, 0));
    // GDI gives the failed job up: nothing is left as a spool file.
    ASSERT_TRUE(AbortPrinter(printer));
    EXPECT_FALSE(SpoolFileExists(jobId));
    DWORD needed = 0;
    EXPECT_FALSE(GetJobW(printer, jobId, 1, nullptr, 0, &needed));
}

// Talks to the spooler directly, with no device. A write with a null buffer fails by itself: the
// job stays open, ends normally, and its file holds exactly the four bytes of the good write.
TEST_F(PrintRoadTest, SpoolerKeepsNoFileOfAJobWhoseWriteFailed) {
    const DWORD jobId = StartJob();
    ASSERT_NE(jobId, 0u);
    DWORD written = 0;
    BYTE bytes[4] = {1, 2, 3, 4};
    ASSERT_TRUE(WritePrinter(printer, bytes, 4, &written));
    EXPECT_FALSE(WritePrinter(printer, nullptr, 4, &written)); // a bad call is refused alone
    ASSERT_TRUE(EndDocPrinter(printer));
    EXPECT_EQ(SpoolFile(jobId), std::vector<BYTE>(bytes, bytes + 4));
    // Another job gets the next id, and ending it twice fails.
    const DWORD next = StartJob();
    EXPECT_EQ(next, jobId + 1);
    ASSERT_TRUE(EndDocPrinter(printer));
    // The job is already closed, so there is no started document to end, and the last error says
    // so.
    EXPECT_FALSE(EndDocPrinter(printer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
}

TEST_F(PrintRoadTest, FilterPluginTakesTheStreamInFrontOfTheModule) {
    // The file and the registry entry have to exist before EnableDevice, since the device already
    // reports the filter as present right after it.
    InstallLib("libzelp_graphics_filter_passthrough.so", kFilterPath);
    RegisterFilter("ZLTestFilter", kFilterPath);
    EnableDevice();
    ASSERT_EQ(e.pdev->filterPresent, 1);
    LoadTraces();
    filter = LoadLibraryW(kFilterPath);
    ASSERT_NE(filter, nullptr);
    zelp::platform::ProcAs<void (*)()>(GetProcAddress(filter, "ZlFilterResetTrace"))();
    const DWORD jobId = StartJob();
    ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"Filtered"), jobId));
    // Checked again after DrvStartDoc, because a failed binding clears this field, as
    // BindingFallbacks shows.
    ASSERT_EQ(e.pdev->filterPresent, 1);
    ASSERT_TRUE(Pages(2));
    ASSERT_TRUE(DrvEndDoc(&so, 0));
    ASSERT_TRUE(EndDocPrinter(printer));
    const auto stream = SpoolFile(jobId);
    const auto listing = zelp::jobdecode::JobDecodeStream(stream.data(), stream.size());
    ASSERT_TRUE(listing.ok) << listing.fault;
    // The same packets as for two pages without a filter: this one passes the stream on unchanged
    // in its structure.
    EXPECT_EQ(PacketTypes(listing),
              (std::vector<int>{243, 243, 244, 240, 245, 241, 244, 240, 245, 241}));
    std::vector<std::string> calls;
    for (const std::string& call : FilterTrace()) {
        // Write calls are left out, so the list checks the order of the other calls and does not
        // depend on how the stream is cut into pieces.
        if (call.rfind("write", 0) != 0) {
            calls.push_back(call);
        }
    }
    // Here the number behind startdoc is the job id, whereas the module's "startdoc 0" carries a
    // byte count.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"getinterface 256", "open",
                                        "startdoc " + std::to_string(jobId), "startpage", "endpage",
                                        "startpage", "endpage", "enddoc", "close", "dispose"}));
    // The module behind the filter heard of the pages too.
    EXPECT_EQ(ModuleTrace().front(), "startdoc 0");
}

TEST_F(PrintRoadTest, BindingFallbacks) {
    // filterStays is false in each case: whether the filter is missing or fails to bind, the
    // device must stop counting it as present.
    struct Case {
        const char* what;
        const char* filterLib; // installed at the filter path, or null (missing)
        const char* moduleLib; // installed as the output module
        bool docStarts;
        bool filterStays;
    };
    // A missing filter file is tolerated and the module is bound alone, but a filter that is there
    // and fails stops the document. The third case installs the output module itself as the
    // filter: a library that loads but lacks the filter's interface export.
    const Case cases[] = {
        {"filter missing: the module alone", nullptr, "libzloutput.so", true, false},
        {"filter refusing to open: no document", "libzelp_graphics_filter_refusing.so",
         "libzloutput.so", false, false},
        {"filter without the interface export: no document", "libzloutput.so", "libzloutput.so",
         false, false},
        {"module without its optional exports", nullptr, "libzloutput_minimal.so", true, false},
    };
    // Registered once for all cases; what changes is the file behind the path. In the cases
    // without a filter library the entry points to a file that is not there.
    RegisterFilter("ZLTestFilter", kFilterPath);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away the filter of the case before. Removing a file that does not exist is no
        // error here.
        std::filesystem::remove(machine.Host(kFilterPath));
        if (c.filterLib != nullptr) {
            InstallLib(c.filterLib, kFilterPath);
        }
        InstallLib(c.moduleLib, kModulePath);
        EnableDevice();
        const DWORD jobId = StartJob();
        EXPECT_EQ(DrvStartDoc(&so, const_cast<LPWSTR>(u"Fallback"), jobId), c.docStarts);
        EXPECT_EQ(e.pdev->filterPresent != 0, c.filterStays);
        EXPECT_EQ(e.pdev->filterChain, nullptr);
        if (c.docStarts) {
            EXPECT_TRUE(Pages(2));
            EXPECT_TRUE(DrvEndDoc(&so, 0));
            EXPECT_EQ(e.pdev->channel.moduleInstance, nullptr);
            EXPECT_TRUE(EndDocPrinter(printer));
        } else {
            // The spooler job was opened before DrvStartDoc refused, so it is given up here before
            // the next case starts one on the same printer.
            EXPECT_TRUE(AbortPrinter(printer));
        }
        DrvDisablePDEV(reinterpret_cast<DHPDEV>(e.pdev));
        e.pdev = nullptr;
    }
}

TEST_F(PrintRoadTest, DriverDirectoryJoinsPathOnce) {
    EnableDevice();
    WCHAR path[MAX_PATH] = {};
    // The last entry ends in \33, so the driver folder's text, ending in \3, is contained in it. A
    // plain text search would take the folder for already listed.
    SetEnvironmentVariableW(u"PATH", u"C:\\Windows;C:\\Windows\\System32\\spool\\drivers\\x64\\33");
    // TRUE gives the full path of the output module, FALSE the folder alone. The two calls
    // together may add the folder to PATH once.
    ASSERT_TRUE(GrSetDriverPath(e.pdev, printer, path, TRUE));
    EXPECT_EQ(std::u16string(path), std::u16string(kModulePath));
    ASSERT_TRUE(GrSetDriverPath(e.pdev, printer, path, FALSE));
    EXPECT_EQ(std::u16string(path), std::u16string(kDriverDir));
    WCHAR value[512] = {};
    GetEnvironmentVariableW(u"PATH", value, 512);
    // A folder that merely starts another entry is still added, and only once.
    EXPECT_EQ(std::u16string(value),
              u"C:\\Windows;C:\\Windows\\System32\\spool\\drivers\\x64\\33;" +
                  std::u16string(kDriverDir));
    // An entry matches regardless of letter case and of a closing backslash.
    EXPECT_TRUE(
        GrPathListHolds(u"a;C:\\WINDOWS\\system32\\SPOOL\\drivers\\x64\\3\\;b", kDriverDir));
    EXPECT_FALSE(GrPathListHolds(u"", kDriverDir));
    // Removes the variable again, since it belongs to the process and would otherwise reach later
    // tests.
    SetEnvironmentVariableW(u"PATH", nullptr);
}

TEST_F(PrintRoadTest, FilterChainListsInstallPathsThenTheModule) {
    // Writable arrays, because the plug-in records hold non-const pointers. They stay on the
    // stack; the records do not own them.
    char a[] = "C:\\f\\A.DLL", id[] = "x";
    PluginRecord withPath{id, nullptr, a, 0, 0};
    PluginRecord without{id, nullptr, nullptr, 0, 0};
    PluginRecord* records[] = {&without, &withPath};
    PluginList list{2, records};
    PluginIdList* chain = GrBuildFilterChain(&list, "C:\\d\\ZLOUTPUT.DLL");
    ASSERT_NE(chain, nullptr);
    // The count includes the closing null: one filter path, the module and the null make 3. The
    // record without a path is skipped, although it comes first in the list.
    EXPECT_EQ(chain->count, 3u);
    EXPECT_STREQ(chain->ids[0], "C:\\f\\A.DLL");
    EXPECT_STREQ(chain->ids[1], "C:\\d\\ZLOUTPUT.DLL");
    EXPECT_EQ(chain->ids[2], nullptr);
    // The caller owns the chain and gives it back with this call.
    CfgFreePluginIdList(chain);
    // No filter with a path: no chain, the module is bound alone.
    PluginRecord* none[] = {&without};
    PluginList empty{1, none};
    EXPECT_EQ(GrBuildFilterChain(&empty, "C:\\d\\ZLOUTPUT.DLL"), nullptr);
    (void)kFilterAnsiPath;
}

// One name and the text expected from it. Both are std::string so that the 232-byte bodies can be
// built and the length passed without a search for a null.
struct NameCase {
    const char* what;
    UINT codePage;
    std::string name;
    std::string body; // what the line carries between its quotes
};

TEST(JobNameLine, Table) {
    const std::string a300(300, 'a');
    // In code page 932 these two bytes are one character. After 231 letters its lead byte would
    // take place 232 and its trail byte place 233, one too many, so both go. After 230 letters it
    // ends exactly at 232 and stays.
    std::string lead231 = std::string(231, 'b') + "\x82\xa0";
    std::string lead230 = std::string(230, 'b') + "\x82\xa0";
    // The body holds at most 232 bytes. With the 20 characters up to the opening quote and the 3
    // of closing quote, CR and LF, the longest line is 255. In the trail-byte case the quote
    // cannot complete the character, so the lead byte becomes a blank and the quote is treated as
    // a character of its own.
    const NameCase cases[] = {
        {"300 single bytes fill the line", 1252, a300, std::string(232, 'a')},
        {"quotes become single quotes", 1252, "say \"hi\"", "say 'hi'"},
        {"control bytes become blanks", 1252, "a\r\n@PJL ENTER\x7f", "a  @PJL ENTER "},
        {"a lead byte at the last place is cut", 932, lead231, std::string(231, 'b')},
        {"a character that fits is kept", 932, lead230, lead230},
        {"a lead byte at the end is dropped", 932, "ab\x82", "ab"},
        {"a trail byte that is no character stands alone", 932, "\x82\"x", " 'x"},
        {"empty", 1252, "", ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        zelp::platform::MachineFacts facts;
        // The code page is a fact of the machine, so each case sets it before building its own
        // machine, which has to live until the line is built.
        facts.codePage = c.codePage;
        zelp::test::TempMachine machine(facts);
        char line[kGrJobNameLineMax] = {};
        const DWORD n = GrBuildJobNameLine(c.name.data(), static_cast<DWORD>(c.name.size()), line);
        const std::string expected = "@PJL SET JOBNAME = \"" + c.body + "\"\r\n";
        // Built from the returned length and not from a terminator, so the length itself is
        // checked as well.
        EXPECT_EQ(std::string(line, n), expected);
        EXPECT_LE(n, kGrJobNameLineMax);
    }
}

} // namespace

namespace {

TEST_F(PrintRoadTest, JobUserComesFromTheSpoolersRecord) {
    const DWORD jobId = StartJob();
    ASSERT_NE(jobId, 0u);
    WCHAR user[64] = {};
    ASSERT_TRUE(GrQueryJobUserName(printer, jobId, user, 64));
    EXPECT_EQ(std::u16string(user), zelp::platform::Facts().userName);
    // Room for two characters and the null: a name that is too long is shortened and the call
    // still succeeds.
    WCHAR small[3] = {};
    ASSERT_TRUE(GrQueryJobUserName(printer, jobId, small, 3)); // cut and terminated
    EXPECT_EQ(std::u16string(small), zelp::platform::Facts().userName.substr(0, 2));
    EXPECT_FALSE(GrQueryJobUserName(printer, jobId + 7, user, 64));
    // The buffer still held the name from the first call, so this shows that a failed query
    // empties it.
    EXPECT_EQ(user[0], 0);
    ASSERT_TRUE(AbortPrinter(printer));
}

} // namespace

namespace {

TEST_F(PrintRoadTest, DeviceResetContinuesTheJobWithAFreshJobHeader) {
    EnableDevice();
    e.pdev->emfSpool = 0;
    const DWORD jobId = StartJob();
    ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"Reset"), jobId));
    ASSERT_TRUE(Pages(1));
    Enabled second = Enable(nullptr);
    ASSERT_NE(second.pdev, nullptr);
    // The old device hands the running job to the new one. This has to happen before the old one
    // is disabled, while both still exist.
    ASSERT_TRUE(
        DrvResetPDEV(reinterpret_cast<DHPDEV>(e.pdev), reinterpret_cast<DHPDEV>(second.pdev)));
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(e.pdev));
    // From here TearDown disables the new device; the old one is already gone. The surface still
    // points to the old device until the next line.
    e = second;
    so.dhpdev = reinterpret_cast<DHPDEV>(e.pdev);
    ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"Reset"), jobId)); // keeps the binding
    ASSERT_TRUE(Pages(1));
    // The new device printed one page itself, so 2 means that the count came over from the old
    // one.
    EXPECT_EQ(e.pdev->pageCount, 2);
    // The mark for a continued job is used up by the time the page is out.
    EXPECT_EQ(e.pdev->flags & kPdevContinued, 0u);
    ASSERT_TRUE(DrvEndDoc(&so, 0));
    ASSERT_TRUE(EndDocPrinter(printer));
    const auto stream = SpoolFile(jobId);
    const auto listing = zelp::jobdecode::JobDecodeStream(stream.data(), stream.size());
    ASSERT_TRUE(listing.ok) << listing.fault;
    // The restart adds one 243 in the middle but no second job-name packet, and the two pages end
    // up in a single spool file.
    EXPECT_EQ(PacketTypes(listing),
              (std::vector<int>{243, 243, 244, 240, 245, 241, 243, 244, 240, 245, 241}));
}

} // namespace

} // namespace print_road_test
