/*
 * Builds small resource-only modules in memory, writes them to the host file behind a Windows path
 * and reads them back through the Win32 loading, string and resource calls. One shared sample
 * feeds most of the tests, so its ids and languages decide the expected results further down. The
 * loading tests need the machine fixture, because a path has to map to a host file before
 * LoadLibraryW can find it. The table checker is instead called directly on patched bytes, where
 * its reason text can be examined. System message text is tested last and needs no module.
 */
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"
#include "platform/resources/module_resource.h"
#include "tests/support/resource_module.h"
#include "tests/support/test_machine.h"

#include <cstring>
#include <string>

using namespace zelp::platform;
using zelp::test::MachineTest;
using zelp::test::ResourceModuleBuilder;

namespace module_resource_test {

namespace {

const char16_t* kModulePath = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLTESTUS.DLL";

// Returns what LoadLibraryW gave, null included, with the last error left for the caller to read.
// A successful call holds one reference, which the caller has to free.
HMODULE LoadBuilt(const zelp::test::TempMachine& machine, const std::string& bytes,
                  const char16_t* path = kModulePath) {
    zelp::test::WriteHostFile(machine.Host(path), bytes);
    return LoadLibraryW(path);
}

// String tables group ids in blocks of 16, with block = id / 16 + 1. Ids 1 and 15 therefore share
// block 1, 16 and 17 share block 2, and 4006 lands in block 251 at slot 6.
ResourceModuleBuilder Sample() {
    ResourceModuleBuilder b;
    b.AddString(1, u"First");
    b.AddString(15, u"Last of block 1");
    b.AddString(16, u"Block 2");
    b.AddString(4006, u"Please wait");
    b.AddString(17, u""); // empty, but present in its block
    b.Add(2, 300, 0, std::string("BITMAPBYTES", 11));
    // One type and name in three languages, added out of language order, so a lookup has to choose
    // by language and not by position.
    b.Add(10, 7, 0x409, "english");
    b.Add(10, 7, 0x411, "japanese");
    b.Add(10, 7, 0x407, "german");
    return b;
}

std::string Load(HMODULE m, UINT id, INT capacity) {
    // The '#' filling makes the terminator check below meaningful: a call that wrote nothing would
    // leave '#' at index 0. At least one element is allocated even for capacity 0.
    std::u16string buffer(static_cast<size_t>(capacity > 0 ? capacity : 1), u'#');
    const INT n = LoadStringW(m, id, buffer.data(), capacity);
    std::string out;
    for (INT i = 0; i < n; ++i) {
        // Narrowing each unit to char is enough because the sample strings are plain ASCII.
        out.push_back(static_cast<char>(buffer[static_cast<size_t>(i)]));
    }
    if (capacity > 0) {
        EXPECT_EQ(buffer[static_cast<size_t>(n)], 0) << id; // always terminated
    }
    return out;
}

} // namespace

TEST_F(MachineTest, LoadStringFollowsTheStringTableRules) {
    HMODULE m = LoadBuilt(machine, Sample().Bytes());
    ASSERT_NE(m, nullptr) << GetLastError();
    // Capacity counts the terminator, so 3 leaves room for "Fi" and 1 for an empty string. Id 2 is
    // an unused slot in a block that exists, while 999 falls in block 63, which is absent. 0x10001
    // has the low word 1 but must not be cut down to id 1.
    struct Case {
        UINT id;
        INT capacity;
        const char* text;
    } cases[] = {
        {1, 64, "First"},    {15, 64, "Last of block 1"},
        {16, 64, "Block 2"}, {4006, 64, "Please wait"},
        {1, 3, "Fi"},        {1, 1, ""},
        {2, 64, ""},         {17, 64, ""},
        {999, 64, ""},       {0x10001, 64, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(m, c.id, c.capacity), c.text) << c.id << " " << c.capacity;
    }
    // Capacity 0: a read-only pointer to the text in the module, not
    // terminated, and its length.
    const WCHAR* direct = nullptr;
    // With capacity 0 the buffer argument is really the address of a pointer that the call fills
    // in, hence the cast.
    EXPECT_EQ(LoadStringW(m, 15, reinterpret_cast<LPWSTR>(&direct), 0), 15);
    ASSERT_NE(direct, nullptr);
    // The pointer leads into the module itself, so it has to be read before FreeLibrary.
    EXPECT_EQ(std::u16string(direct, 15), u"Last of block 1");
    EXPECT_EQ(LoadStringW(m, 1, nullptr, 10), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(FreeLibrary(m));
}

TEST_F(MachineTest, ResourcesAreFoundByTypeNameAndLanguage) {
    HMODULE m = LoadBuilt(machine, Sample().Bytes());
    ASSERT_NE(m, nullptr) << GetLastError();
    // Raw bytes of a bitmap entry, as the paint code takes them.
    HRSRC bitmap = FindResourceW(m, MAKEINTRESOURCEW(300), RT_BITMAP);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(SizeofResource(m, bitmap), 11u);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(m, bitmap)));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, 11), "BITMAPBYTES");
    // "#300" is the text form of the number 300, and equal handles show that both spellings reach
    // the same entry.
    EXPECT_EQ(FindResourceW(m, u"#300", MAKEINTRESOURCEW(2)), bitmap);

    // The size has to come from SizeofResource, as resource bytes carry no terminator. A failed
    // lookup becomes "null", so a mismatch is readable in the test output.
    auto text = [&](HRSRC r) {
        return r == nullptr ? std::string("null")
                            : std::string(static_cast<const char*>(LoadResource(m, r)),
                                          SizeofResource(m, r));
    };
    EXPECT_EQ(text(FindResourceW(m, MAKEINTRESOURCEW(7), RT_RCDATA)), "english");
    EXPECT_EQ(text(FindResourceExW(m, RT_RCDATA, MAKEINTRESOURCEW(7), 0x411)), "japanese");
    // 0x807 has no entry of its own but shares the primary language (low ten bits, 7) with 0x407,
    // so German is taken. Language 0 gives the 0x409 entry, although 0x407 is the lower number.
    EXPECT_EQ(text(FindResourceExW(m, RT_RCDATA, MAKEINTRESOURCEW(7), 0x807)), "german");
    EXPECT_EQ(text(FindResourceExW(m, RT_RCDATA, MAKEINTRESOURCEW(7), 0)), "english");

    // The error tells how far the search got: type first, then name, then language. 0x40C has
    // primary language 0x0C, which none of the three entries shares.
    struct Miss {
        LPCWSTR type;
        LPCWSTR name;
        WORD language;
        DWORD error;
    } misses[] = {
        {RT_RCDATA, MAKEINTRESOURCEW(7), 0x40C, ERROR_RESOURCE_LANG_NOT_FOUND},
        {RT_RCDATA, MAKEINTRESOURCEW(8), 0, ERROR_RESOURCE_NAME_NOT_FOUND},
        {RT_ICON, MAKEINTRESOURCEW(7), 0, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {RT_RCDATA, u"NAMED", 0, ERROR_RESOURCE_NAME_NOT_FOUND},
        {RT_RCDATA, u"#x1", 0, ERROR_RESOURCE_NAME_NOT_FOUND},
    };
    for (const Miss& miss : misses) {
        // Cleared so that an error left by the previous case can't satisfy this one.
        SetLastError(0);
        EXPECT_EQ(FindResourceExW(m, miss.type, miss.name, miss.language), nullptr);
        EXPECT_EQ(GetLastError(), miss.error);
    }
    // A handle of another module, or a forged one, is refused.
    EXPECT_EQ(SizeofResource(m, reinterpret_cast<HRSRC>(const_cast<char*>(bytes))), 0u);
    EXPECT_EQ(LoadResource(nullptr, bitmap), nullptr);
    EXPECT_TRUE(FreeLibrary(m));
}

TEST_F(MachineTest, ResourceModulesLoadLikeLibrariesWithoutCode) {
    HMODULE m = LoadBuilt(machine, Sample().Bytes());
    ASSERT_NE(m, nullptr);
    // Windows marks data-file handles in the low bits, so an ordinary load must leave bit 0 clear.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(m) & 1, 0u);
    // Loaded again by path or name: the same module, counted.
    EXPECT_EQ(LoadLibraryW(kModulePath), m);
    // GetModuleHandleW takes no reference. The two loads therefore need exactly two frees, and the
    // third one below fails.
    EXPECT_EQ(GetModuleHandleW(u"ZLTESTUS.DLL"), m);
    EXPECT_EQ(GetProcAddress(m, "DllMain"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    WCHAR path[MAX_PATH];
    EXPECT_EQ(std::u16string(path, GetModuleFileNameW(m, path, MAX_PATH)), kModulePath);
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_EQ(Load(m, 1, 16), "First"); // one reference left
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_FALSE(FreeLibrary(m));

    // As a data file too; a data file of another kind has no resources.
    zelp::test::WriteHostFile(machine.Host(kModulePath), Sample().Bytes());
    HMODULE data = LoadLibraryExW(kModulePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Load(data, 16, 16), "Block 2");
    EXPECT_TRUE(FreeLibrary(data));
    const char16_t* text = u"C:\\Windows\\Temp\\notes.txt";
    zelp::test::WriteHostFile(machine.Host(text), "plain text, no table");
    HMODULE plain = LoadLibraryExW(text, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(FindResourceW(plain, MAKEINTRESOURCEW(1), RT_STRING), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
    EXPECT_EQ(Load(plain, 1, 8), "");
    EXPECT_TRUE(FreeLibrary(plain));

    // A damaged module is not a library of this machine.
    std::string damaged = Sample().Bytes();
    // Forty bytes keep the 16-byte header but cut off most of the entries it counts.
    damaged.resize(40);
    EXPECT_EQ(LoadBuilt(machine, damaged), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
}

TEST(ResourceModuleCheck, RefusesDamagedTables) {
    const std::string good = Sample().Bytes();
    auto check = [](std::string bytes, std::string* why = nullptr) {
        return CheckResourceModule(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), why);
    };
    EXPECT_TRUE(check(good));
    EXPECT_TRUE(check(ResourceModuleBuilder().Bytes())); // no entries
    // Writes the value low byte first into a fresh copy of the good module, so the cases don't
    // affect each other. 0x00020006 becomes 06 00 02 00, read as type 6 and name 2.
    auto patch32 = [&](std::size_t at, DWORD value) {
        std::string b = good;
        for (int i = 0; i < 4; ++i) {
            b[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
        return b;
    };
    // The patched offsets follow the layout: signature at 0, version at 8, entry count at 12,
    // first entry at 16. Within an entry, type and name share the first four bytes, the flags sit
    // in the upper half of the next four, then come data offset and size. Fifteen bytes are one
    // short of the header.
    struct Case {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {good.substr(0, 15), "shorter than"},
        {"ZELPRSRX" + good.substr(8), "signature"},
        {patch32(8, 2), "version"},
        {patch32(12, 0x10000), "too many"},
        {patch32(12, 1000), "past the end"},
        {patch32(16 + 8, 18), "misplaced"},              // not a multiple of 4
        {patch32(16 + 8, 16), "misplaced"},              // inside the table
        {patch32(16 + 12, 0xFFFFFFF0u), "past the end"}, // size overflows
        {patch32(16, 0x00020006), "out of order"},       // first entry becomes (6, 2)
        {patch32(16 + 4, 0x00010000), "unknown flags"},
        {patch32(16, 0), "type or name 0"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(check(c.bytes, &why)) << c.reason;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        // A reason has to open with the offset at which the check failed.
        EXPECT_EQ(why.rfind("offset ", 0), 0u) << why;
    }
}

TEST_F(MachineTest, FormatMessageGivesTheSystemTextOrNothing) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call stores a new buffer's address in text, which is
    // why &text is passed and LocalFree follows.
    WCHAR* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                       FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                   nullptr, ERROR_FILE_NOT_FOUND, LANG_USER_DEFAULT,
                                   reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text, n), u"The system cannot find the file specified.\r\n");
    LocalFree(text);
    // Eight units can't hold the 44 of this message, so the call must fail and not cut the text
    // short.
    WCHAR small[8];
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, small, 8,
                             nullptr),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Reset because the old buffer is freed; the null check below then shows that a failed call
    // allocated nothing.
    text = nullptr;
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                             0xDEAD, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr),
              0u);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
}

} // namespace module_resource_test
