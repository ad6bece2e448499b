/*
 * Exercises file mappings from opening a file through section and view to what ends up on disk. A
 * file handle yields a section, the section yields views, and each later stage keeps the earlier
 * one alive after its handle is closed. The tests cover read-only views, writable views that grow
 * the file and block its truncation, and the error code for each refused request. Files are
 * planted and read back through the host path, so results are checked independently of the mapping
 * calls.
 */
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/file_mapping.h"
#include "platform/kernel/machine.h"
#include "tests/support/test_machine.h"

#include <cstring>
#include <string>

using namespace zelp::platform;
using zelp::test::MachineTest;
using zelp::test::ReadHostFile;
using zelp::test::WriteHostFile;

namespace file_mapping_test {

namespace {

// Shares reading only. The default disposition expects the file to exist; tests that need a new or
// emptied one pass CREATE_ALWAYS.
HANDLE OpenFile(const char16_t* path, DWORD access, DWORD disposition = OPEN_EXISTING) {
    return CreateFileW(path, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

} // namespace

TEST_F(MachineTest, ReadOnlyViewOfAFileInTheMachine) {
    const char16_t* path = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLMODEL.BCS";
    WriteHostFile(machine.Host(path), "compiled description");
    HANDLE file = OpenFile(path, GENERIC_READ);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Size 0 takes the length of the file, and length 0 in MapViewOfFile below runs to the end of
    // the section.
    HANDLE section = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(CloseHandle(file)); // the section keeps the file
    const auto* view = static_cast<const char*>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // The length is given because a view has no terminating zero of its own; the text is 20 bytes
    // long.
    EXPECT_EQ(std::string(view, 20), "compiled description");
    ASSERT_TRUE(CloseHandle(section)); // the view keeps the section
    EXPECT_EQ(view[0], 'c');
    // The open view keeps the memory alive but not the handle, so no further view can be made from
    // it.
    EXPECT_FALSE(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(UnmapViewOfFile(view));
    // The first call ended the view, so the same address no longer names one.
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
}

TEST_F(MachineTest, WritableViewChangesTheFileAndGrowsIt) {
    const char16_t* path = u"C:\\Windows\\Temp\\map.bin";
    HANDLE file = OpenFile(path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(file, "abcdef", 6, &n, nullptr));
    // The file holds 6 bytes at this point; a writable section of 70000 extends it.
    HANDLE section = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 70000, nullptr);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(GetFileSize(file, nullptr), 70000u); // grown to the section's size
    auto* view = static_cast<char*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    std::memcpy(view, "ABC", 3);
    // The last byte of the section. The second view starts at 65536, so it finds the same byte at
    // index 4463.
    view[69999] = 'z';
    EXPECT_TRUE(FlushViewOfFile(view, 0));
    // A view at the 64 KiB boundary sees the same bytes.
    auto* tail = static_cast<char*>(MapViewOfFile(section, FILE_MAP_READ, 0, 65536, 0));
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail[69999 - 65536], 'z');
    // A mapped file cannot be cut short under its views.
    EXPECT_EQ(SetFilePointer(file, 10, nullptr, FILE_BEGIN), 10u);
    // The file pointer is at 10, so this would cut 70000 bytes down to 10 while both views still
    // reach beyond that.
    EXPECT_FALSE(SetEndOfFile(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_USER_MAPPED_FILE));
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(UnmapViewOfFile(tail));
    // Works now although the section handle is still open: it is the views that block the cut. The
    // final size of 10 confirms it.
    EXPECT_TRUE(SetEndOfFile(file));
    CloseHandle(section);
    CloseHandle(file);
    EXPECT_EQ(ReadHostFile(machine.Host(path)).substr(0, 6), "ABCdef");
    EXPECT_EQ(ReadHostFile(machine.Host(path)).size(), 10u);
}

TEST_F(MachineTest, MappingRefusesWhatWindowsRefuses) {
    const char16_t* path = u"C:\\Windows\\Temp\\small.bin";
    WriteHostFile(machine.Host(path), "0123456789");
    HANDLE reader = OpenFile(path, GENERIC_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // Each case breaks one rule, and the exact error matters as much as the null result.
    struct Case {
        HANDLE file;
        DWORD protect;
        DWORD size;
        DWORD error;
    } cases[] = {
        {reader, PAGE_READWRITE, 0, ERROR_ACCESS_DENIED},      // handle cannot write
        {reader, PAGE_READONLY, 100, ERROR_NOT_ENOUGH_MEMORY}, // larger than the file
        {reader, 0x40 /* execute */, 0, ERROR_INVALID_PARAMETER},
        {reinterpret_cast<HANDLE>(0x4444), PAGE_READONLY, 0, ERROR_INVALID_HANDLE},
        {INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, ERROR_INVALID_PARAMETER}, // memory needs a size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(CreateFileMappingW(c.file, nullptr, c.protect, 0, c.size, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    HANDLE section = CreateFileMappingW(reader, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(section, nullptr);
    // A view cannot ask for more than its section grants, here reading only.
    EXPECT_EQ(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // 4096 is not a multiple of 64 KiB. It also lies past the end of the 10-byte file, but the
    // alignment error must be the one reported.
    EXPECT_EQ(MapViewOfFile(section, FILE_MAP_READ, 0, 4096, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MAPPED_ALIGNMENT));
    // One byte more than the 10 in the section.
    EXPECT_EQ(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 11), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // A copy-on-write view changes nothing in the file.
    auto* copy = static_cast<char*>(MapViewOfFile(section, FILE_MAP_COPY, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    // Writing is allowed even over a read-only section, because the change goes to a private copy
    // of the page.
    copy[0] = 'X';
    EXPECT_TRUE(UnmapViewOfFile(copy));
    EXPECT_EQ(ReadHostFile(machine.Host(path)), "0123456789");
    CloseHandle(section);
    CloseHandle(reader);

    // CREATE_ALWAYS leaves a file of zero bytes, and a section that takes its size from the file
    // would then have none.
    HANDLE empty = OpenFile(u"C:\\Windows\\Temp\\empty.bin", GENERIC_READ, CREATE_ALWAYS);
    EXPECT_EQ(CreateFileMappingW(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
    CloseHandle(empty);

    HANDLE memory =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
    ASSERT_NE(memory, nullptr);
    auto* bytes = static_cast<unsigned char*>(MapViewOfFile(memory, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(bytes, nullptr);
    // Memory without a file starts out zeroed; the last byte shows that the whole size is mapped.
    EXPECT_EQ(bytes[4095], 0);
    EXPECT_TRUE(UnmapViewOfFile(bytes));
    CloseHandle(memory);
}

} // namespace file_mapping_test
