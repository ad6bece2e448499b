// The compiled description file: its name, and which file a load accepts,
// refuses, replaces or deletes.
#include "build_paths.h"
#include "description/desc_cache.h"
#include "tests/description/desc_image_fixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace desc_compiled_file_test {

namespace {

using namespace zelp::test;

// Reads the sample in binary mode so that its bytes reach the test unchanged. If the file can't be
// opened the result is an empty string, which SetUp turns into a failure.
std::string SampleText() {
    std::ifstream in(std::string(ZELP_SOURCE_DIR) + "/data/sample/ZLP186.ZPD", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The extension counts only after the last separator, so the dot in a folder such as a.b is left
// alone. A name that already ends in the compiled extension, in either case, is refused, because
// writing the compiled file would overwrite its own source.
TEST(BcsFileName, BuiltFromTheFileNameOnly) {
    struct Case {
        const char16_t* data;
        const char16_t* bcs; // null: no compiled file
    } cases[] = {
        {u"C:\\drv\\ZLP186.ZPD", u"C:\\drv\\ZLP186.BCS"},
        {u"C:\\drv\\a.b.c", u"C:\\drv\\a.b.BCS"},
        {u"C:\\drv\\DATA", u"C:\\drv\\DATA.BCS"},
        {u"D:\\a.b\\drv\\DATA", u"D:\\a.b\\drv\\DATA.BCS"}, // not D:\a.BCS
        {u"C:\\drv\\name.", u"C:\\drv\\name.BCS"},
        {u"C:DATA", u"C:DATA.BCS"},
        {u"C:\\drv\\ZLP186.bcs", nullptr}, // would be the description itself
        {u"C:\\drv\\", nullptr},
        {u"", nullptr},
    };
    for (const Case& c : cases) {
        // The buffer starts with other text so that a refusal is seen to empty the name and not
        // merely to leave it alone.
        WCHAR name[kDscBcsNameChars] = u"untouched";
        EXPECT_EQ(DscGetBcsFileName(name, c.data), c.bcs != nullptr ? TRUE : FALSE)
            << std::string(c.data, c.data + std::u16string(c.data).size());
        EXPECT_EQ(std::u16string(name), c.bcs != nullptr ? c.bcs : u"");
    }
    // 260 characters fit with the new extension; the limit counts the NUL.
    std::u16string fits = u"C:\\" + std::u16string(256, u'x') + u".Z";
    WCHAR name[kDscBcsNameChars];
    EXPECT_TRUE(DscGetBcsFileName(name, fits.c_str()));
    // The .Z is replaced, not added to: 3 + 256 characters stay and the four of .BCS follow, which
    // makes 263.
    EXPECT_EQ(std::u16string(name).size(), 263u);
    // There is no extension to drop here, so the result would need 3 + 258 + 4 = 265 characters
    // and a NUL.
    std::u16string tooLong = u"C:\\" + std::u16string(258, u'x');
    EXPECT_FALSE(DscGetBcsFileName(name, tooLong.c_str()));
}

// Installs the sample as a printer's description and lets a test put its compiled file into a
// chosen state before a load. The members are public because the lambdas of the case table call
// Age through a CompiledFileTest pointer, which protected access would refuse inside a derived
// test class.
class CompiledFileTest : public DescriptionMachineTest {
  public:
    void SetUp() override {
        DescriptionMachineTest::SetUp();
        sample = SampleText();
        ASSERT_FALSE(sample.empty());
        printer = AddPrinter(u"ZELP Sample 186", u"ZLP186.ZPD", sample);
        ASSERT_NE(printer, nullptr);
        bcs = Host(DataPath(u"ZLP186.BCS"));
    }

    bool BcsExists() {
        return GetFileAttributesW(DataPath(u"ZLP186.BCS").c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    // Sets a file's last-write time relative to the description's.
    void Age(const std::u16string& file, LONGLONG hundredNs) {
        // The description's own time is the base, so the result doesn't depend on the clock. The
        // unit is 100 nanoseconds: 10000000 is one second.
        WIN32_FILE_ATTRIBUTE_DATA data{};
        ASSERT_TRUE(
            GetFileAttributesExW(DataPath(u"ZLP186.ZPD").c_str(), GetFileExInfoStandard, &data));
        ULONGLONG t = (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) |
                      data.ftLastWriteTime.dwLowDateTime;
        // A negative offset wraps around in the unsigned sum and so subtracts as intended.
        t += hundredNs;
        FILETIME ft{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
        HANDLE h = CreateFileW(DataPath(file).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
        CloseHandle(h);
    }

    // A fresh process cache, then a load for the printer.
    std::string Load(DscLoadCounters* counters) {
        // Without this the process cache would answer and the compiled file would not be
        // consulted. It also restarts the counters, which is why a test can expect 0 or 1 compiles
        // after several loads.
        DscFreeImageCache();
        DescImage* image = DscLoadDescription(ContextFor(printer));
        *counters = DscGetLoadCounters();
        // An empty string stands for a load that gave no image, so callers check the reference for
        // emptiness before they compare with it.
        return image != nullptr ? DscDumpImage(image) : std::string();
    }

    std::string sample;
    HANDLE printer = nullptr;
    // Host path of the compiled file, for reading and writing its bytes directly; the Win32 calls
    // use DataPath instead.
    std::string bcs;
};

// The load decision: what each state of the compiled file leads to.
TEST_F(CompiledFileTest, LoadDecision) {
    DscLoadCounters n{};
    // This dump is the yardstick for each case below: whether the image comes from the file or
    // from a new compile, its contents must be the same.
    const std::string reference = Load(&n); // no compiled file: compiled and written
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(n.compiles, 1u);
    EXPECT_EQ(n.filesWritten, 1u);
    const std::string good = ReadHostFile(bcs);
    ASSERT_GT(good.size(), kDscImageHeaderSize);
    // The header keeps the size of the whole image as a DWORD at byte 32; several cases below work
    // on that field.
    EXPECT_EQ(good.size(), DscLoad<DWORD>(good.data(), 32));

    struct Case {
        const char* state;
        // Changes the bytes to be written or, through Age, only the file's time. The lambdas
        // capture nothing, so they convert to plain function pointers.
        void (*make)(CompiledFileTest*, std::string& bytes);
        bool loadedFromFile;
    } cases[] = {
        {"good", [](CompiledFileTest*, std::string&) {}, true},
        {"same time as the description",
         [](CompiledFileTest* t, std::string&) { t->Age(u"ZLP186.BCS", 0); }, true},
        {"a second older",
         [](CompiledFileTest* t, std::string&) { t->Age(u"ZLP186.BCS", -10000000); }, false},
        {"header states another size", [](CompiledFileTest*, std::string& b) { b[32] ^= 0x10; },
         false},
        {"header only",
         [](CompiledFileTest*, std::string& b) {
             // The stated size is changed along with the real one, so the two agree and the
             // refusal has to come from something other than a size mismatch.
             b.resize(kDscImageHeaderSize);
             DWORD size = kDscImageHeaderSize;
             std::memcpy(b.data() + 32, &size, 4);
         },
         false},
        {"truncated", [](CompiledFileTest*, std::string& b) { b.resize(b.size() / 2); }, false},
        {"other version",
         [](CompiledFileTest*, std::string& b) { std::memcpy(b.data(), u"8.61", 8); }, false},
        {"version without end",
         [](CompiledFileTest*, std::string& b) { std::memset(b.data(), 'x', 32); }, false},
        {"node list beyond the end",
         [](CompiledFileTest*, std::string& b) {
             // The 64-bit value at byte 40 is made to point 4096 bytes past the end while the file
             // keeps its proper size.
             ULONGLONG far = b.size() + 4096;
             std::memcpy(b.data() + 40, &far, 8);
         },
         false},
        {"zeroed rule code",
         [](CompiledFileTest*, std::string& b) { std::memset(b.data() + 15944, 0, 64); }, false},
        {"empty", [](CompiledFileTest*, std::string& b) { b.clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        std::string bytes = good;
        c.make(this, bytes);
        // Unchanged bytes are not written again, because a write would give the file a new time
        // and undo what Age has just set.
        if (bytes != good || bytes.empty())
            WriteHostFile(bcs, bytes);
        EXPECT_EQ(Load(&n), reference);
        EXPECT_EQ(n.fileLoads, c.loadedFromFile ? 1u : 0u);
        EXPECT_EQ(n.compiles, c.loadedFromFile ? 0u : 1u);
        // Whatever was there, a good compiled file is there afterwards.
        EXPECT_EQ(ReadHostFile(bcs), good);
        // Each later case starts from a good file one second newer than the description, so a
        // refusal is due to that case's own change.
        WriteHostFile(bcs, good);
        Age(u"ZLP186.BCS", 10000000);
    }
}

TEST_F(CompiledFileTest, DescriptionOfAnotherVersionIsNeverStored) {
    DscLoadCounters n{};
    ASSERT_FALSE(Load(&n).empty()); // writes the compiled file
    ASSERT_TRUE(BcsExists());
    std::string other = sample;
    // Old and new text are both 18 characters long, so only the version differs and the
    // description keeps its size.
    other.replace(other.find("*FileVersion: 8.62"), 18, "*FileVersion: 8.61");
    WriteData(u"ZLP186.ZPD", other);
    // A current compiled file of the right size beside it is deleted; none is written.
    Age(u"ZLP186.BCS", 10000000);
    ASSERT_FALSE(Load(&n).empty());
    EXPECT_EQ(n.compiles, 1u);
    EXPECT_EQ(n.filesWritten, 0u);
    EXPECT_FALSE(BcsExists());
    // With nothing stored, the second load has to compile again; the counters restarted in Load,
    // so the count is 1 once more.
    ASSERT_FALSE(Load(&n).empty());
    EXPECT_EQ(n.compiles, 1u);
    EXPECT_FALSE(BcsExists());
}

TEST_F(CompiledFileTest, FailedCompileWritesNothing) {
    // A description that cannot be compiled (no memory) gives no image and no file.
    DscFreeImageCache();
    // The countdown must run out during the load. If the compile needed fewer allocations than
    // this, it would succeed and the null check below would fail.
    DscSetAllocFailureCountdown(40);
    EXPECT_EQ(DscLoadDescription(ContextFor(printer)), nullptr);
    DscSetAllocFailureCountdown(-1);
    EXPECT_FALSE(BcsExists());
    // A missing description: no image either.
    EXPECT_TRUE(DeleteFileW(DataPath(u"ZLP186.ZPD").c_str()));
    DscFreeImageCache();
    EXPECT_EQ(DscLoadDescription(ContextFor(printer)), nullptr);
    EXPECT_FALSE(BcsExists());
}

TEST_F(CompiledFileTest, WriteReplacesTheFileInOneStep) {
    DWORD size = 0;
    // Compiles and flattens directly, without a load, so that the file is written by the explicit
    // call below and not by the load path.
    void* image = DscBuildImage(DscCompileDescription(DataPath(u"ZLP186.ZPD").c_str()), &size);
    ASSERT_NE(image, nullptr);
    // An existing file of other content and length shows that the write replaces it whole and
    // leaves no old bytes at the end.
    WriteHostFile(bcs, "an older compiled file");
    ASSERT_TRUE(DscWriteBcsFile(image, DataPath(u"ZLP186.ZPD").c_str()));
    EXPECT_EQ(ReadHostFile(bcs), std::string(static_cast<char*>(image), size));
    // No temporary file is left beside it.
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(DataPath(u"ZLP186.BCS~*").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE);
    // Reached with an open search only when the expectation above has failed; the handle is then
    // still closed.
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
    DWORD read = 0;
    // Reading, writing and deleting all take the description's path and derive the compiled name
    // from it. The block returned belongs to the caller.
    void* back = DscReadBcsFile(DataPath(u"ZLP186.ZPD").c_str(), &read);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(read, size);
    EXPECT_EQ(std::memcmp(back, image, size), 0);
    DscFreeMemory(back);
    DscFreeMemory(image);
    EXPECT_TRUE(DscDeleteBcsFile(DataPath(u"ZLP186.ZPD").c_str()));
    EXPECT_EQ(DscReadBcsFile(DataPath(u"ZLP186.ZPD").c_str()), nullptr);
}

} // namespace

} // namespace desc_compiled_file_test
