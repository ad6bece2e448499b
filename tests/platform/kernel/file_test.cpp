#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "tests/support/test_machine.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <vector>

using namespace zelp::platform;
using zelp::test::MachineTest;
using zelp::test::ReadHostFile;
using zelp::test::WriteHostFile;

namespace file_test {

namespace {

constexpr DWORD kRW = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Fixes the security attributes and the template handle at null, so that a test states just the
// arguments it varies. The caller owns the returned handle and has to close it. Failure is
// INVALID_HANDLE_VALUE, not null.
HANDLE Open(const char16_t* path, DWORD access, DWORD share, DWORD disposition,
            DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    return CreateFileW(path, access, share, nullptr, disposition, attributes, nullptr);
}

// Replaces the whole content through CREATE_ALWAYS with share mode 0, so it fails while another
// handle has the file open for reading or writing. It also asks for normal attributes, so it
// cannot overwrite a hidden or read-only file; a test has to reset such attributes first.
bool Put(const char16_t* path, const std::string& bytes) {
    HANDLE h = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    // A short write counts as failure: a call that succeeds but stores 2 of 3 bytes makes ok
    // false.
    bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    // CloseHandle stands to the left of && so that the handle is closed even when the write
    // failed.
    return CloseHandle(h) && ok;
}

// Returns the content, or the marker "<missing>" when the open fails for whatever reason, which
// keeps a missing file apart from an empty one. It shares reading alone, so it also gives the
// marker while another handle holds write access.
std::string Get(const char16_t* path) {
    HANDLE h = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE) {
        return "<missing>";
    }
    // The buffer takes the size reported now and is cut to the count really read, so a short read
    // leaves no zero bytes at the end.
    std::string out(GetFileSize(h, nullptr), '\0');
    DWORD read = 0;
    ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &read, nullptr);
    CloseHandle(h);
    out.resize(read);
    return out;
}

// Gathers the names in a set, so the order of the search does not matter and a name returned twice
// would not show. The error argument is written only when the search cannot start; a caller that
// also checks for success has to set it to 0 beforehand.
std::set<std::u16string> FindAll(const char16_t* pattern, DWORD* error = nullptr) {
    std::set<std::u16string> names;
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW(pattern, &d);
    if (h == INVALID_HANDLE_VALUE) {
        if (error) {
            *error = GetLastError();
        }
        return names;
    }
    // FindFirstFileW has already filled d with the first match, so that name is stored before the
    // next one is asked for. Testing FindNextFileW first would lose it.
    do {
        names.insert(d.cFileName);
    } while (FindNextFileW(h, &d));
    // The loop ends on any FALSE, and the last error tells a search that ran out from one that
    // broke off. It is read before FindClose, which may change it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
}

// Joins the two halves into one count of 100 ns units, so that times compare as integers. The cast
// comes before the shift because shifting a 32-bit value by 32 is undefined. A high half of 1 and
// a low half of 5 give 4294967301.
std::uint64_t Ticks(const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

} // namespace

// Pins the binary layout that callers built against the Windows definitions rely on. Adding,
// widening or reordering a field, or a change of packing, moves one of these numbers.
TEST(FileLayoutTest, StructuresMatchTheSystemLayout) {
    EXPECT_EQ(sizeof(FILETIME), 8u);
    EXPECT_EQ(offsetof(FILETIME, dwHighDateTime), 4u);
    // The size adds up from 44 bytes before cFileName, 260 two-byte characters that end at 564,
    // and 14 two-byte characters for the short name: 44 + 520 + 28 = 592.
    EXPECT_EQ(sizeof(WIN32_FIND_DATAW), 592u);
    // The time starts at 4 because FILETIME is two 32-bit halves. Declared as one 64-bit integer
    // it would be aligned to 8 and push the later fields along.
    EXPECT_EQ(offsetof(WIN32_FIND_DATAW, ftCreationTime), 4u);
    EXPECT_EQ(offsetof(WIN32_FIND_DATAW, ftLastAccessTime), 12u);
    EXPECT_EQ(offsetof(WIN32_FIND_DATAW, ftLastWriteTime), 20u);
    EXPECT_EQ(offsetof(WIN32_FIND_DATAW, nFileSizeHigh), 28u);
    EXPECT_EQ(offsetof(WIN32_FIND_DATAW, nFileSizeLow), 32u);
    EXPECT_EQ(offsetof(WIN32_FIND_DATAW, cFileName), 44u);
    EXPECT_EQ(offsetof(WIN32_FIND_DATAW, cAlternateFileName), 564u);
    EXPECT_EQ(sizeof(WIN32_FILE_ATTRIBUTE_DATA), 36u);
    // 32 holds for 64-bit pointers: two 8-byte status words, 8 bytes for the offset and an 8-byte
    // event handle.
    EXPECT_EQ(sizeof(OVERLAPPED), 32u);
}

// The year 1601 lies 11644473600 seconds before the Unix epoch, and at 10,000,000 ticks a second
// that gives the first number checked. The second half converts there and back. Its 123456700 ns
// are exactly 1234567 ticks, so no rounding can hide an error.
TEST(FileLayoutTest, FileTimesCountFrom1601) {
    FILETIME epoch = FileTimeFromUnix(0, 0);
    EXPECT_EQ(Ticks(epoch), 116444736000000000ull);
    FILETIME t = FileTimeFromUnix(981158400, 123456700); // 2001-02-03 00:00:00.1234567
    std::int64_t s = 0, ns = 0;
    UnixFromFileTime(t, s, ns);
    EXPECT_EQ(s, 981158400);
    EXPECT_EQ(ns, 123456700);
}

// Tries the five dispositions on a missing and on an existing file, and checks whether the open
// succeeds, the last error and the content left behind. The last row leaves disp.txt in place, so
// the truncation check after the loop cannot fail for want of the file.
TEST_F(MachineTest, CreationDispositionsTable) {
    const char16_t* path = u"C:\\Windows\\Temp\\disp.txt";
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        // Checked on success too. ERROR_ALREADY_EXISTS together with a valid handle is how
        // CREATE_ALWAYS and OPEN_ALWAYS tell that they met an existing file.
        DWORD error;
        std::string after; // content after open and close
    } cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "<missing>"},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "<missing>"},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "disposition " << c.disposition << " exists " << c.exists);
        // A row must not see the file left by the row before. The result is ignored because there
        // may be nothing to delete.
        DeleteFileW(path);
        if (c.exists) {
            ASSERT_TRUE(Put(path, "old"));
        }
        // No row expects this value, so an open that succeeds without resetting the last error
        // fails the check below.
        SetLastError(12345);
        HANDLE h = Open(path, kRW, 0, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        // Comes before CloseHandle and Get, whose own calls may set the last error.
        EXPECT_EQ(GetLastError(), c.error);
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        EXPECT_EQ(Get(path), c.after);
    }
    // Truncation needs write access; a folder that is missing is a path error.
    EXPECT_EQ(Open(path, GENERIC_READ, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Open(u"C:\\Nowhere\\x.txt", kRW, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(Open(u"C:\\Nowhere\\x.txt", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // Paths that cannot map fail with the mapping's error.
    EXPECT_EQ(Open(u"\\\\server\\share\\x", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_NETPATH));
    EXPECT_EQ(Open(u"C:\\..\\machine.conf", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_PATHNAME));
    // A folder is not a file.
    EXPECT_EQ(Open(u"C:\\Windows", GENERIC_READ, kShareAll, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The file lands in the machine, matched without regard to case.
    ASSERT_TRUE(Put(u"c:\\WINDOWS\\temp\\Case.TXT", "x"));
    // The existing folders keep their host spelling, windows/temp, while the new file keeps the
    // spelling it was created with.
    EXPECT_EQ(ReadHostFile(machine.root() + "/c/windows/temp/Case.TXT"), "x");
    EXPECT_EQ(Get(u"C:\\Windows\\Temp\\case.txt"), "x");
}

// Opens the file twice per row. Sharing is checked in both directions: the first handle's share
// mode has to allow the second one's access, and the second one's share mode has to allow the
// access the first already has. In the third row both handles just read, yet the second open fails
// because it shares nothing.
TEST_F(MachineTest, ShareModesBetweenHandles) {
    const char16_t* path = u"C:\\Windows\\Temp\\share.txt";
    ASSERT_TRUE(Put(path, "data"));
    struct Case {
        // An access of 0 asks for no data, so it takes no part in the sharing check and succeeds
        // even beside an exclusive handle.
        DWORD access1, share1, access2, share2;
        bool second;
    } cases[] = {
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
        {GENERIC_READ, FILE_SHARE_READ, kRW, FILE_SHARE_READ, false}, // 1 refuses writers
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, 0, false},      // 2 refuses readers
        {kRW, 0, GENERIC_READ, kShareAll, false},                     // exclusive
        {kRW, 0, 0, kShareAll, true},                                 // attribute query
        {kRW, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {GENERIC_WRITE, FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_WRITE, true},
        {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_WRITE, kShareAll, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.access1 << "/" << c.share1 << " then "
                                        << c.access2 << "/" << c.share2);
        HANDLE a = Open(path, c.access1, c.share1, OPEN_EXISTING);
        ASSERT_NE(a, INVALID_HANDLE_VALUE);
        HANDLE b = Open(path, c.access2, c.share2, OPEN_EXISTING);
        EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.second);
        if (b != INVALID_HANDLE_VALUE) {
            CloseHandle(b);
        } else {
            // Read before a is closed, so that the value still belongs to the refused open.
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        }
        // A handle left open here would carry its share mode into the next row.
        CloseHandle(a);
    }
    // A refused CREATE_ALWAYS leaves the content alone; deleting needs FILE_SHARE_DELETE.
    HANDLE a = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_EQ(Open(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    // Get can open the file beside a because both read and both share reading. If the file were
    // truncated before the sharing check, an empty string would come back.
    EXPECT_EQ(Get(path), "data");
    EXPECT_FALSE(DeleteFileW(path));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // A move takes the name away from the source just as a delete does, so the open handle has to
    // share deletion for it as well.
    EXPECT_FALSE(MoveFileExW(path, u"C:\\Windows\\Temp\\moved.txt", 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(a);
    a = Open(path, GENERIC_READ, kShareAll, OPEN_EXISTING);
    // kShareAll contains FILE_SHARE_DELETE, so the delete succeeds while a is still open.
    EXPECT_TRUE(DeleteFileW(path));
    CloseHandle(a);
}

// Shows that share modes hold between processes and not just between handles of one process: the
// child is refused while the parent holds the file and gets in once the parent has closed it.
TEST_F(MachineTest, ExclusiveHandleExcludesOtherProcesses) {
    const char16_t* path = u"C:\\Windows\\Temp\\locked.ini";
    ASSERT_TRUE(Put(path, "x"));
    HANDLE mine = Open(path, kRW, 0, OPEN_EXISTING, FILE_FLAG_WRITE_THROUGH);
    ASSERT_NE(mine, INVALID_HANDLE_VALUE);
    // The child starts with a copy of the parent's handle. Closing that copy must not end the
    // parent's hold, or the open that follows would succeed and the child would return 1.
    int rc = zelp::test::RunInChild([&] {
        CloseHandle(mine); // the child's copy; the parent keeps the file open
        HANDLE h = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
        if (h != INVALID_HANDLE_VALUE) {
            return 1;
        }
        // The code 1 means that the open went through and 2 that it was refused with some other
        // error, so a failure tells which of the two happened.
        return GetLastError() == ERROR_SHARING_VIOLATION ? 0 : 2;
    });
    EXPECT_EQ(rc, 0);
    CloseHandle(mine);
    rc = zelp::test::RunInChild([&] {
        HANDLE h = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
        return h == INVALID_HANDLE_VALUE ? 1 : 0;
    });
    EXPECT_EQ(rc, 0);
}

// Follows one file position through writing, reading, seeking and truncating. The steps depend on
// the position left by those before them, so a new step in the middle changes what later checks
// see. The last part opens the file anew to check the access rights of a handle.
TEST_F(MachineTest, ReadWriteSeekAndSize) {
    const char16_t* path = u"C:\\Windows\\Temp\\rw.bin";
    HANDLE h = Open(path, kRW, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    // Starts away from 0 to show that the call really writes the high half.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 11u);
    EXPECT_EQ(high, 0u);
    // Offset 6 is the "w" of "hello world". The read asks for 32 bytes and gets the 5 that remain,
    // which counts as success.
    EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
    char buf[32] = {};
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "world");
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr)); // end of file: success, nothing read
    EXPECT_EQ(n, 0u);
    // Counted from the end of the 11 bytes: 11 - 5 = 6.
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    // From position 6 this would land at -94, before the start of the file.
    EXPECT_EQ(SetFilePointer(h, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    LONG hi = 1; // 4 GiB + 5, with the high part
    // With a high part the distance is 64 bits wide. The low half of the new position is returned
    // and the high half is written back to hi, so 4294967296 + 5 comes out as 5 and 1.
    EXPECT_EQ(SetFilePointer(h, 5, &hi, FILE_BEGIN), 5u);
    EXPECT_EQ(hi, 1);
    // Brings the position back from beyond 4 GiB before SetEndOfFile, which cuts the file at the
    // current position and so keeps "hello".
    EXPECT_EQ(SetFilePointer(h, 5, nullptr, FILE_BEGIN), 5u);
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 5u);
    OVERLAPPED at{};
    // The offset given here is used in place of the handle's own position: 3 bytes from offset 1
    // of "hello" are "ell".
    at.Offset = 1;
    ASSERT_TRUE(ReadFile(h, buf, 3, &n, &at));
    EXPECT_EQ(std::string(buf, n), "ell");
    EXPECT_TRUE(FlushFileBuffers(h));
    // The handle was opened with share mode 0, so Get could not open the file before this close.
    CloseHandle(h);
    EXPECT_EQ(Get(path), "hello");

    // Access rights of the handle are enforced.
    h = Open(path, GENERIC_READ, kShareAll, OPEN_EXISTING);
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(SetEndOfFile(h));
    CloseHandle(h);
    h = Open(path, GENERIC_WRITE, kShareAll, OPEN_EXISTING);
    EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(h);
}

// Checks that values naming no open object are refused with an error, and that file handles and
// search handles are not taken for each other. The list holds null, a handle already closed and
// two numbers that no call here returned.
TEST_F(MachineTest, BadHandlesFailCleanly) {
    HANDLE file = Open(u"C:\\Windows\\Temp\\h.txt", kRW, 0, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // From here on the variable holds a stale handle. Nothing else is opened before the loop, so
    // its value cannot have been handed out again by then.
    ASSERT_TRUE(CloseHandle(file));
    char buf[4];
    DWORD n = 0;
    WIN32_FIND_DATAW d;
    HANDLE bad[] = {nullptr, file, reinterpret_cast<HANDLE>(0x12345678),
                    reinterpret_cast<HANDLE>(0x103)};
    for (HANDLE h : bad) {
        // Cleared for each handle, so that the first check cannot pass on the error left by the
        // handle before.
        SetLastError(0);
        EXPECT_FALSE(ReadFile(h, buf, 4, &n, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(WriteFile(h, buf, 4, &n, nullptr));
        EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE);
        EXPECT_FALSE(CloseHandle(h));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(FindNextFileW(h, &d));
        EXPECT_FALSE(FindClose(h));
    }
    // A search handle is not a file, and a file handle is not a search.
    HANDLE search = FindFirstFileW(u"C:\\Windows\\Temp\\*", &d);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ReadFile(search, buf, 4, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // The refused read has not harmed the search: it still closes as one.
    EXPECT_TRUE(FindClose(search));
    file = Open(u"C:\\Windows\\Temp\\h.txt", kRW, 0, OPEN_EXISTING);
    EXPECT_FALSE(FindNextFileW(file, &d));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(CloseHandle(file));
}

// Takes one file through several attributes and checks what is reported and what is refused. The
// order counts: the read-only checks end with the content unchanged, then hidden replaces
// read-only, so that the CREATE_ALWAYS refusal further down comes from the hidden attribute alone.
TEST_F(MachineTest, AttributesAreKeptAndEnforced) {
    const char16_t* path = u"C:\\Windows\\Temp\\attr.txt";
    ASSERT_TRUE(Put(path, "x"));
    // A file just written carries the archive attribute although Put asked for normal.
    EXPECT_EQ(GetFileAttributesW(path), FILE_ATTRIBUTE_ARCHIVE);
    // Setting normal clears the other attributes, archive included. It is reported only when
    // nothing else is set.
    ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(path), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetFileAttributesW(path), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    struct stat st {};
    ASSERT_EQ(stat(machine.Host(path).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u); // read-only shows on the host too

    // Read-only refuses writing, deleting and replacing, whoever runs the process.
    EXPECT_EQ(Open(path, GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeleteFileW(path));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ASSERT_TRUE(Put(u"C:\\Windows\\Temp\\other.txt", "y"));
    // Asking to replace the target does not override its read-only attribute.
    EXPECT_FALSE(MoveFileExW(u"C:\\Windows\\Temp\\other.txt", path, MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(CopyFileW(u"C:\\Windows\\Temp\\other.txt", path, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Get(path), "x");

    // A hidden file is not replaced by CREATE_ALWAYS without the hidden attribute.
    ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    HANDLE h = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    // The replaced file takes the attributes given at the open, with archive added as for any new
    // file.
    EXPECT_EQ(GetFileAttributesW(path), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);

    // Created read-only: the creating handle may still write.
    const char16_t* ro = u"C:\\Windows\\Temp\\ro.txt";
    h = Open(ro, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "ro", 2, &n, nullptr));
    CloseHandle(h);
    EXPECT_EQ(GetFileAttributesW(ro), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(Get(ro), "ro");

    // Folders, and what is not there.
    EXPECT_EQ(GetFileAttributesW(u"C:\\Windows"), FILE_ATTRIBUTE_DIRECTORY);
    ASSERT_TRUE(SetFileAttributesW(u"C:\\Windows\\Temp", FILE_ATTRIBUTE_HIDDEN));
    // The directory attribute stays although the call named hidden alone: it tells what the entry
    // is and cannot be cleared by setting attributes.
    EXPECT_EQ(GetFileAttributesW(u"C:\\Windows\\Temp"),
              FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    // A missing last part and a missing folder before it are told apart by the error, here and in
    // the next check.
    EXPECT_EQ(GetFileAttributesW(u"C:\\Windows\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(u"C:\\None\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(SetFileAttributesW(u"C:\\Windows\\none.txt", FILE_ATTRIBUTE_NORMAL));
}

// Sets times through one handle and reads them back through the same handle, through a handle
// without data access, and by path. The two times differ from each other and lie years back, so
// swapping them or reporting the present time would show.
TEST_F(MachineTest, FileTimesRoundTrip) {
    const char16_t* path = u"C:\\Windows\\Temp\\times.txt";
    ASSERT_TRUE(Put(path, "t"));
    // These are 2001-02-03 with half a second added and, for the creation time, 2000-01-01, both
    // UTC. The half second shows that the part below a second is kept.
    FILETIME written = FileTimeFromUnix(981158400, 500000000);
    FILETIME created = FileTimeFromUnix(946684800, 0);
    HANDLE h = Open(path, kRW, 0, OPEN_EXISTING);
    // A null pointer leaves that time as it is; here it is the access time, which the test does
    // not compare.
    ASSERT_TRUE(SetFileTime(h, &created, nullptr, &written));
    FILETIME c{}, a{}, w{};
    ASSERT_TRUE(GetFileTime(h, &c, &a, &w));
    EXPECT_EQ(Ticks(w), Ticks(written));
    EXPECT_EQ(Ticks(c), Ticks(created));
    FILETIME zero{};
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &zero)); // zero leaves the time alone
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &w));
    EXPECT_EQ(Ticks(w), Ticks(written));
    CloseHandle(h);

    // A handle for attribute queries only reads times but cannot set them.
    h = Open(path, 0, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &w));
    EXPECT_EQ(Ticks(w), Ticks(written));
    EXPECT_FALSE(SetFileTime(h, nullptr, nullptr, &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(h);

    WIN32_FILE_ATTRIBUTE_DATA info{};
    ASSERT_TRUE(GetFileAttributesExW(path, GetFileExInfoStandard, &info));
    EXPECT_EQ(Ticks(info.ftLastWriteTime), Ticks(written));
    EXPECT_EQ(info.nFileSizeLow, 1u);
    // The result is a sign and not a distance: -1 for earlier, 0 for equal.
    EXPECT_EQ(CompareFileTime(&created, &written), -1);
    EXPECT_EQ(CompareFileTime(&written, &written), 0);
}

// Takes files through copying, replacing, renaming, moving between drives and deleting. The steps
// build on each other: the copy b.txt becomes the target of the moves, is renamed to B.TXT and
// ends up on D:, where it is deleted.
TEST_F(MachineTest, CopyMoveAndDelete) {
    const char16_t* a = u"C:\\Windows\\Temp\\a.txt";
    const char16_t* b = u"C:\\Windows\\Temp\\b.txt";
    ASSERT_TRUE(Put(a, "alpha"));
    HANDLE h = Open(a, kRW, 0, OPEN_EXISTING);
    // A time in 2001 tells a copy that keeps the write time from one stamped at the moment of
    // copying.
    FILETIME old = FileTimeFromUnix(1000000000, 0);
    SetFileTime(h, nullptr, nullptr, &old);
    CloseHandle(h);
    ASSERT_TRUE(SetFileAttributesW(a, FILE_ATTRIBUTE_HIDDEN));

    // TRUE forbids overwriting. It succeeds here because b.txt does not exist yet; the same call
    // further down is refused.
    ASSERT_TRUE(CopyFileW(a, b, TRUE));
    EXPECT_EQ(Get(b), "alpha");
    // The source was set to hidden alone, so the archive attribute on the copy comes from the
    // copying.
    EXPECT_EQ(GetFileAttributesW(b), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    WIN32_FILE_ATTRIBUTE_DATA info{};
    ASSERT_TRUE(GetFileAttributesExW(b, GetFileExInfoStandard, &info));
    EXPECT_EQ(Ticks(info.ftLastWriteTime), Ticks(old)); // the copy keeps the write time
    ASSERT_TRUE(SetFileAttributesW(b, FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(CopyFileW(a, b, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    // Put could not replace a hidden file, as it asks for normal attributes.
    ASSERT_TRUE(SetFileAttributesW(a, FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(Put(a, "beta"));
    EXPECT_TRUE(CopyFileW(a, b, FALSE));
    EXPECT_EQ(Get(b), "beta");
    EXPECT_FALSE(CopyFileW(u"C:\\Windows\\Temp\\none.txt", b, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Source and target are one file, so emptying the target would destroy the source. The call
    // has to fail instead.
    EXPECT_FALSE(CopyFileW(a, a, FALSE));

    // Moves: refuse an existing target unless asked to replace it.
    ASSERT_TRUE(Put(a, "one"));
    // A refused move reports ERROR_ALREADY_EXISTS, while a refused copy onto an existing file
    // reports ERROR_FILE_EXISTS.
    EXPECT_FALSE(MoveFileExW(a, b, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_TRUE(MoveFileExW(a, b, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(Get(b), "one");
    EXPECT_EQ(GetFileAttributesW(a), INVALID_FILE_ATTRIBUTES);
    // A new spelling of the same name renames it.
    ASSERT_TRUE(MoveFileExW(b, u"C:\\Windows\\Temp\\B.TXT", 0));
    // The pattern would match both spellings, so a set of one name shows that no b.txt was left
    // beside B.TXT.
    EXPECT_EQ(FindAll(u"C:\\Windows\\Temp\\b.*"), std::set<std::u16string>{u"B.TXT"});
    // Another drive needs MOVEFILE_COPY_ALLOWED.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Data", nullptr));
    // A drive is the folder of its letter under the machine root, so D: is made on the host and
    // not through a platform call.
    std::filesystem::create_directories(machine.root() + "/d");
    // Leave to replace a target is not leave to cross drives. The path in b still finds the file,
    // which is now spelled B.TXT.
    EXPECT_FALSE(MoveFileExW(b, u"D:\\b.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
    ASSERT_TRUE(MoveFileExW(b, u"D:\\b.txt", MOVEFILE_COPY_ALLOWED));
    EXPECT_EQ(Get(u"D:\\b.txt"), "one");
    // Folders move on their drive.
    ASSERT_TRUE(MoveFileExW(u"C:\\Data", u"C:\\Data2", 0));
    EXPECT_EQ(GetFileAttributesW(u"C:\\Data2"), FILE_ATTRIBUTE_DIRECTORY);

    EXPECT_TRUE(DeleteFileW(u"D:\\b.txt"));
    EXPECT_FALSE(DeleteFileW(u"D:\\b.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Folders are refused here with an access error; they go through RemoveDirectoryW.
    EXPECT_FALSE(DeleteFileW(u"C:\\Data2"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// Checks creating and removing folders, with the error for each kind of refusal. A folder has to
// be empty before it goes, so f.ini is deleted ahead of the removal that succeeds, and repeating
// that removal then reports a missing folder.
TEST_F(MachineTest, FoldersAreCreatedAndRemoved) {
    EXPECT_TRUE(CreateDirectoryW(u"C:\\_zelp", nullptr));
    // Names are compared without regard to case, so _ZELP collides with _zelp.
    EXPECT_FALSE(CreateDirectoryW(u"c:\\_ZELP", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Parents are not created along the way: C:\a does not exist, so making b inside it is a path
    // error.
    EXPECT_FALSE(CreateDirectoryW(u"C:\\a\\b", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    ASSERT_TRUE(Put(u"C:\\_zelp\\f.ini", "x"));
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\_zelp"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    // ERROR_DIRECTORY tells that the path exists but names something other than a folder.
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\_zelp\\f.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\"));
    ASSERT_TRUE(DeleteFileW(u"C:\\_zelp\\f.ini"));
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\_zelp"));
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\_zelp"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Fills one folder and runs a table of patterns over it. Matching ignores case, but the names come
// back as they were created, so *.ini has to return B.INI in capitals.
TEST_F(MachineTest, FindMatchesWildcardsWithoutCase) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Work", nullptr));
    for (const char16_t* name : {u"C:\\Work\\a.ini", u"C:\\Work\\B.INI", u"C:\\Work\\abc.txt",
                                 u"C:\\Work\\readme", u"C:\\Work\\user0001.zst"}) {
        // The five bytes are what the size check on abc.txt expects further down.
        ASSERT_TRUE(Put(name, "12345"));
    }
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Work\\sub", nullptr));
    using Names = std::set<std::u16string>;
    // What * and *.* both have to return: the dot entries, the folder, and readme, although that
    // name has no extension.
    Names all = {u".", u"..", u"a.ini", u"B.INI", u"abc.txt", u"readme", u"user0001.zst", u"sub"};
    // In the rows, ? takes one character, and readme.* also finds readme, since a name without a
    // dot matches as if it ended in one. A path that ends in a backslash gives no name to match
    // and is reported as a missing file, while a missing folder is a path error.
    struct Case {
        const char16_t* pattern;
        Names names;
        // 0 where something is found, because FindAll then leaves the caller's variable alone.
        DWORD error;
    } cases[] = {
        {u"C:\\Work\\*.ini", {u"a.ini", u"B.INI"}, 0},
        {u"c:\\work\\*.INI", {u"a.ini", u"B.INI"}, 0},
        {u"C:\\Work\\a*", {u"a.ini", u"abc.txt"}, 0},
        {u"C:\\Work\\?.ini", {u"a.ini", u"B.INI"}, 0},
        {u"C:\\Work\\user????.zst", {u"user0001.zst"}, 0},
        {u"C:\\Work\\*.*", all, 0},
        {u"C:\\Work\\*", all, 0},
        {u"C:\\Work\\readme.*", {u"readme"}, 0},
        {u"C:\\Work\\ABC.TXT", {u"abc.txt"}, 0},
        {u"C:\\Work\\sub", {u"sub"}, 0},
        {u"C:\\Work\\*.doc", {}, ERROR_FILE_NOT_FOUND},
        {u"C:\\Work\\", {}, ERROR_FILE_NOT_FOUND},
        {u"C:\\Nothing\\*.*", {}, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        // Narrows the pattern unit by unit to char for the trace message, which works because the
        // patterns are plain ASCII.
        SCOPED_TRACE(
            std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern)));
        DWORD error = 0;
        EXPECT_EQ(FindAll(c.pattern, &error), c.names);
        EXPECT_EQ(error, c.error);
    }
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW(u"C:\\Work\\sub", &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // An exact comparison: the folder carries no archive attribute, while the file checked next
    // does.
    EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    h = FindFirstFileW(u"C:\\Work\\abc.txt", &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(d.nFileSizeLow, 5u);
    EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    FindClose(h);
    // The drive root lists no "." and "..".
    Names root = FindAll(u"C:\\*");
    EXPECT_EQ(root.count(u"."), 0u);
    // Adds up both spellings, so the check does not depend on how the host folder is written, yet
    // exactly one may be listed.
    EXPECT_EQ(root.count(u"Windows") + root.count(u"windows"), 1u);
}

// Checks the folder calls and then the building of full paths. On success these calls return the
// length without the terminator, and when the buffer is too small they return the size needed with
// it. C:\Windows\System32 has 19 characters, so a buffer of 19 is one short and the answer is 20.
TEST_F(MachineTest, SystemFoldersAndFullPaths) {
    WCHAR buf[MAX_PATH];
    EXPECT_EQ(GetSystemDirectoryW(buf, MAX_PATH), 19u);
    EXPECT_EQ(std::u16string(buf), u"C:\\Windows\\System32");
    EXPECT_EQ(GetSystemDirectoryW(buf, 19), 20u); // too small: the size needed
    EXPECT_EQ(GetSystemDirectoryW(nullptr, 0), 20u);
    EXPECT_EQ(GetWindowsDirectoryW(buf, MAX_PATH), 10u);
    EXPECT_EQ(std::u16string(buf), u"C:\\Windows");
    EXPECT_EQ(GetSystemWindowsDirectoryW(buf, MAX_PATH), 10u);
    // The size comes first here, unlike in the calls above. The closing backslash belongs to the
    // result and is counted in the 16.
    EXPECT_EQ(GetTempPathW(MAX_PATH, buf), 16u);
    EXPECT_EQ(std::u16string(buf), u"C:\\Windows\\Temp\\");
    // Every folder named is there in the machine.
    EXPECT_EQ(GetFileAttributesW(u"C:\\Windows\\System32"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(u"C:\\Windows\\Temp\\"), FILE_ATTRIBUTE_DIRECTORY);

    // Relative names start from C:\, slashes become backslashes and the drive letter is put in
    // upper case. Surplus dots stop at the root, so \Temp\..\..\y gives C:\y.
    struct Case {
        const char16_t* in;
        const char16_t* out;
        // The last part of the result, or null where the result ends in a backslash and so has no
        // last part.
        const char16_t* leaf;
    } cases[] = {
        {u"C:\\Windows\\System32\\..\\win.ini", u"C:\\Windows\\win.ini", u"win.ini"},
        {u"c:/a/./b/", u"C:\\a\\b\\", nullptr},
        {u"x.ini", u"C:\\x.ini", u"x.ini"},
        {u"\\Temp\\..\\..\\y", u"C:\\y", u"y"},
        {u"D:", u"D:\\", nullptr},
    };
    for (const auto& c : cases) {
        LPWSTR leaf = nullptr;
        DWORD n = GetFullPathNameW(c.in, MAX_PATH, buf, &leaf);
        EXPECT_EQ(std::u16string(buf), c.out);
        EXPECT_EQ(n, std::char_traits<char16_t>::length(c.out));
        // A string cannot be built from a null pointer, so a missing leaf becomes the same marker
        // on both sides. The leaf points into buf and is read before the next row fills it again.
        EXPECT_EQ(leaf ? std::u16string(leaf) : std::u16string(u"<none>"),
                  c.leaf ? c.leaf : u"<none>");
    }
    // C:\x.ini has 8 characters, so with room for 4 the call returns 9, the size needed with the
    // terminator.
    EXPECT_EQ(GetFullPathNameW(u"x.ini", 4, buf, nullptr), 9u);
}

} // namespace file_test
