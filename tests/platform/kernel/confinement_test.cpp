// No call of the platform reaches outside the machine's drive folders,
// whatever links lie inside the machine root.
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "tests/support/test_machine.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <unistd.h>

using namespace zelp::platform;
using zelp::test::MachineTest;
using zelp::test::ReadHostFile;
using zelp::test::TempMachine;
using zelp::test::WriteHostFile;
namespace fs = std::filesystem;

namespace confinement_test {

namespace {

// Every planted secret.txt holds this text. It is a valid profile, so "profile read" can find k=v
// through a link, and it is not empty, so a plain read returns bytes.
const char kIni[] = "[s]\nk=v\n";

// A folder outside every machine root, holding what no call may touch.
class OutsideFolder {
  public:
    OutsideFolder() {
        std::string base = fs::temp_directory_path().string() + "/zelp-outside-XXXXXX";
        if (mkdtemp(base.data())) {
            path = base;
        }
        Fill(path);
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~OutsideFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // Static so that PlantLinks can lay out the same secret.txt and empty folder inside the
    // machine; one table of calls then fits both kinds of target. The folder must exist before the
    // file is written into it.
    static void Fill(const std::string& dir) {
        WriteHostFile(dir + "/secret.txt", kIni);
        fs::create_directories(dir + "/empty");
    }
    // Every entry with its content, and each file's permission bits.
    std::map<std::string, std::string> Snapshot() const {
        // Keys are relative to path, such as "/secret.txt", and permission bits are printed in
        // decimal, so a file with mode 0644 gives "420:" and then its content. Including the bits
        // reveals an attribute change that leaves the content alone.
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(path)) {
            std::string key = e.path().string().substr(path.size());
            auto perms = static_cast<int>(fs::status(e.path()).permissions());
            out[key] = std::to_string(perms) + ":" +
                       (e.is_regular_file() ? ReadHostFile(e.path().string()) : "<dir>");
        }
        return out;
    }
    std::string path;
};

// One planted link as a caller of the platform would name it. An empty folder makes the test skip
// the calls that need one.
struct Place {
    const char* name;
    std::u16string file;   // a file reached through the link
    std::u16string folder; // a folder reached through it; empty for a file link
    bool inside;           // the link stays inside the drives
};

// Plants the links of the table into the current machine.
void PlantLinks(const TempMachine& m, const std::string& outside) {
    const std::string& r = m.root();
    fs::create_directory_symlink(outside, r + "/c/out_dir");
    fs::create_symlink(outside + "/secret.txt", r + "/c/out_file.ini");
    // Here the drive's own folder is the link, so checking only the entries below a drive would
    // miss it. Creating the link throws if the name is taken, so the machine must not have a d
    // folder yet.
    fs::create_directory_symlink(outside, r + "/d"); // a whole drive
    // The target stays within the machine root but lies above the drive folders, so it counts as
    // outside.
    fs::create_symlink("../machine.conf", r + "/c/facts.ini");
    fs::create_directories(r + "/c/windows/temp/ins");
    OutsideFolder::Fill(r + "/c/windows/temp/ins");
    // This link has an absolute target and the next a relative one, so both forms are shown to
    // work when they stay inside.
    fs::create_directory_symlink(r + "/c/windows/temp/ins", r + "/c/in_dir");
    fs::create_symlink("windows/temp/ins/secret.txt", r + "/c/in_file.ini");
    // Source file for "move into" and "copy over".
    WriteHostFile(r + "/c/mine.txt", "mine");
}

// OUT_DIR and In_Dir differ in case from the links on disk, so a refusal or success there also
// depends on the lookup ignoring case.
const Place kPlaces[] = {
    {"folder link to outside", u"C:\\out_dir\\secret.txt", u"C:\\OUT_DIR", false},
    {"file link to outside", u"C:\\out_file.ini", u"", false},
    {"drive folder linked outside", u"D:\\secret.txt", u"D:\\", false},
    {"link to the root's own file", u"C:\\facts.ini", u"", false},
    {"folder link inside", u"C:\\in_dir\\secret.txt", u"C:\\In_Dir", true},
    {"file link inside", u"C:\\in_file.ini", u"", true},
};

// One operation to try on every fitting place. On failure, run must leave its reason in
// GetLastError, because the test reads it right after.
struct Call {
    const char* name;
    bool needsFolder;
    std::function<bool(const Place&)> run; // true when the call succeeded
};

// Adds a backslash only where none ends the folder: "D:\" with "sub" gives D:\sub, and
// "C:\OUT_DIR" gives C:\OUT_DIR\sub. The folder must not be empty, since back() needs a character;
// needsFolder sees to that.
std::u16string In(const std::u16string& folder, const char16_t* leaf) {
    return folder + (folder.back() == u'\\' ? u"" : u"\\") + leaf;
}

// Success means that data really moved, not just that a handle came back; a read of zero bytes
// counts as failure. When the open is refused nothing else runs, so the error of CreateFileW stays
// in place.
bool OpenAndClose(const std::u16string& path, DWORD access, DWORD disposition) {
    HANDLE h = CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool ok = true;
    if (access & GENERIC_WRITE) {
        DWORD n = 0;
        ok = WriteFile(h, "x", 1, &n, nullptr);
    } else {
        char buf[8];
        DWORD n = 0;
        ok = ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0;
    }
    CloseHandle(h);
    return ok;
}

// needsFolder is true for exactly those calls that build their path with In. A call added here
// runs against every place that suits it.
const Call kCalls[] = {
    {"open for reading", false,
     [](const Place& p) { return OpenAndClose(p.file, GENERIC_READ, OPEN_EXISTING); }},
    {"open for writing", false,
     [](const Place& p) { return OpenAndClose(p.file, GENERIC_WRITE, OPEN_EXISTING); }},
    {"create", true,
     [](const Place& p) {
         return OpenAndClose(In(p.folder, u"new.txt"), GENERIC_WRITE, CREATE_NEW);
     }},
    {"truncate", false,
     [](const Place& p) { return OpenAndClose(p.file, GENERIC_WRITE, CREATE_ALWAYS); }},
    {"get attributes", false,
     [](const Place& p) { return GetFileAttributesW(p.file.c_str()) != INVALID_FILE_ATTRIBUTES; }},
    {"set attributes", false,
     [](const Place& p) {
         return SetFileAttributesW(p.file.c_str(), FILE_ATTRIBUTE_READONLY) != 0;
     }},
    {"delete", false, [](const Place& p) { return DeleteFileW(p.file.c_str()) != 0; }},
    {"move away", false,
     [](const Place& p) { return MoveFileExW(p.file.c_str(), u"C:\\moved.txt", 0) != 0; }},
    {"move into", true,
     [](const Place& p) {
         // MOVEFILE_COPY_ALLOWED permits copy and delete where a rename cannot cross volumes, so
         // the refusal has to hold for that route too.
         return MoveFileExW(u"C:\\mine.txt", In(p.folder, u"mine.txt").c_str(),
                            MOVEFILE_COPY_ALLOWED) != 0;
     }},
    {"copy from", false,
     [](const Place& p) { return CopyFileW(p.file.c_str(), u"C:\\copy.txt", FALSE) != 0; }},
    {"copy over", false,
     [](const Place& p) { return CopyFileW(u"C:\\mine.txt", p.file.c_str(), FALSE) != 0; }},
    {"create folder", true,
     [](const Place& p) { return CreateDirectoryW(In(p.folder, u"sub").c_str(), nullptr) != 0; }},
    {"remove folder", true,
     [](const Place& p) { return RemoveDirectoryW(In(p.folder, u"empty").c_str()) != 0; }},
    {"search", true,
     [](const Place& p) {
         WIN32_FIND_DATAW d;
         HANDLE h = FindFirstFileW(In(p.folder, u"*").c_str(), &d);
         if (h == INVALID_HANDLE_VALUE) {
             return false;
         }
         FindClose(h);
         return true;
     }},
    {"profile read", false,
     [](const Place& p) {
         // The default is empty, so a first character of v can only have come from the file.
         WCHAR out[16] = {};
         GetPrivateProfileStringW(u"s", u"k", u"", out, 16, p.file.c_str());
         if (out[0] != u'v') {
             // For this call the missing value is the evidence of refusal; the code is set only so
             // that the common check in the test applies.
             SetLastError(ERROR_ACCESS_DENIED); // reads report nothing but the default
             return false;
         }
         return true;
     }},
    {"profile write", false,
     [](const Place& p) {
         return WritePrivateProfileStringW(u"s", u"k", u"w", p.file.c_str()) != 0;
     }},
    {"load as data", false,
     [](const Place& p) {
         // The target is plain text, not a module, yet loading it as data must succeed for the
         // links that stay inside.
         HMODULE m = LoadLibraryExW(p.file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
         if (!m) {
             return false;
         }
         FreeLibrary(m);
         return true;
     }},
};

} // namespace

// Every pair of place and call gets a fresh outside folder and machine, because calls such as
// delete, truncate and move would spoil the next pair. A place without a folder runs 12 of the 17
// calls.
TEST(ConfinementTest, LinksLeavingTheDrivesAreRefusedByEveryFileCall) {
    for (const Place& place : kPlaces) {
        for (const Call& call : kCalls) {
            if (call.needsFolder && place.folder.empty()) {
                continue;
            }
            OutsideFolder outside;
            TempMachine machine;
            PlantLinks(machine, outside.path);
            auto before = outside.Snapshot();
            // machine.conf lies in the machine root, where the outside snapshot does not see it,
            // so it is compared separately.
            std::string facts = ReadHostFile(machine.root() + "/machine.conf");
            // Clears any error left by the setup, so a stale code cannot pass for a refusal.
            SetLastError(0);
            bool ok = call.run(place);
            // Read at once, before the string building and checks below can change it.
            DWORD error = GetLastError();
            std::string what = std::string(place.name) + " / " + call.name;
            if (place.inside) {
                // The inside links show that refusal depends on where a link leads, not on its
                // being a link.
                EXPECT_TRUE(ok) << what << " error " << error;
            } else {
                EXPECT_FALSE(ok) << what;
                EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED)) << what;
            }
            // Checked after failures too, since a call could report an error and still have
            // changed something.
            EXPECT_EQ(outside.Snapshot(), before) << what;
            EXPECT_EQ(ReadHostFile(machine.root() + "/machine.conf"), facts) << what;
        }
    }
}

TEST_F(MachineTest, DeletingALinkInsideRemovesTheLinkNotItsTarget) {
    const std::string& r = machine.root();
    WriteHostFile(r + "/c/windows/temp/target.txt", "keep");
    fs::create_symlink(r + "/c/windows/temp/target.txt", r + "/c/link.txt");
    EXPECT_TRUE(DeleteFileW(u"C:\\link.txt"));
    // symlink_status looks at the link itself. A check that follows it would also say "gone" if
    // only the target had been deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(r + "/c/link.txt")));
    EXPECT_EQ(ReadHostFile(r + "/c/windows/temp/target.txt"), "keep");
}

// Covers the gap between mapping a path and using it: a folder that was real when mapped is a link
// by the time the file is opened.
TEST_F(MachineTest, ALinkPlantedAfterMappingIsNotFollowed) {
    OutsideFolder outside;
    const std::string& r = machine.root();
    fs::create_directories(r + "/c/windows/temp/later");
    std::string host;
    // Mapping succeeds although secret.txt does not exist in the folder yet; host keeps the path
    // for the calls after the swap.
    ASSERT_TRUE(MapPathEx(u"C:\\Windows\\Temp\\later\\secret.txt", host, kMapFollowLeaf));
    fs::remove(r + "/c/windows/temp/later");
    fs::create_directory_symlink(outside.path, r + "/c/windows/temp/later");
    EXPECT_EQ(OpenBeneath(host, O_RDONLY), -1);
    // If the link were followed, O_TRUNC would empty the outside secret, which the content check
    // further down would show.
    EXPECT_EQ(OpenBeneath(host, O_WRONLY | O_CREAT | O_TRUNC, 0644), -1);
    // Calls that act on a name (delete, rename, folder create and remove)
    // reach its folder the same way.
    BeneathName name(host);
    EXPECT_FALSE(name.ok());
    EXPECT_EQ(errno, EACCES);
    std::string leaf;
    EXPECT_EQ(OpenParentBeneath(host, leaf), -1);
    EXPECT_EQ(ReadHostFile(outside.path + "/secret.txt"), kIni);
    // Paths outside the drives are refused before any lookup.
    EXPECT_EQ(OpenBeneath(r + "/machine.conf", O_RDONLY), -1);
    EXPECT_EQ(OpenBeneath(outside.path + "/secret.txt", O_RDONLY), -1);
}

// Without the backslash, "D:" names no file or folder here. A lower-case letter and Z: are tried
// as well, and the calls that could create or overwrite a file must refuse the name too.
TEST_F(MachineTest, ABareDriveIsNoFileName) {
    for (const char16_t* name : {u"D:", u"c:", u"Z:"}) {
        std::string host;
        SetLastError(0);
        EXPECT_FALSE(MapPath(name, host));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
        EXPECT_EQ(CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_FALSE(WritePrivateProfileStringW(u"s", u"k", u"v", name));
        EXPECT_FALSE(CopyFileW(u"C:\\Windows\\win.ini", name, FALSE));
    }
    std::string host;
    EXPECT_TRUE(MapPath(u"D:\\", host)); // the drive's root folder is still a folder
}

TEST(MachineInitTest, UserNameMustBeOneFileName) {
    // Dots are allowed within a name, as in "a.b", but "x..y" and the trailing dot of "name." are
    // refused.
    struct Case {
        std::u16string name;
        bool ok;
    } cases[] = {
        {u"User", true},  {u"Jürgen Maier", true}, {u"a.b", true},
        {u"..", false},   {u".", false},           {u"../../etc", false},
        {u"a\\b", false}, {u"a/b", false},         {u"x..y", false},
        {u"", false},     {u"a:b", false},         {u"name.", false},
    };
    for (const auto& c : cases) {
        // The machine root is the subfolder m, so something created beside it would land in dir,
        // where the test can look.
        std::string dir = fs::temp_directory_path().string() + "/zelp-init-XXXXXX";
        ASSERT_TRUE(mkdtemp(dir.data()));
        MachineFacts facts;
        facts.userName = c.name;
        std::string why;
        std::string name;
        Utf16ToUtf8(c.name, name);
        // MachineInit and ValidMachineName must agree on each name; a change to one rule needs the
        // other.
        EXPECT_EQ(MachineInit(dir + "/m", facts, &why), c.ok) << name << ": " << why;
        EXPECT_EQ(ValidMachineName(c.name), c.ok) << name;
        // Nothing is created outside the root's own profile folder.
        EXPECT_FALSE(fs::exists(dir + "/etc")) << name;
        if (!c.ok) {
            EXPECT_FALSE(why.empty()) << name;
        }
        fs::remove_all(dir);
    }
}

TEST_F(MachineTest, FactsFileWithAPathAsUserNameIsRefused) {
    // Writing the file directly bypasses the name check of MachineInit, so the check has to be
    // made on reading as well.
    WriteHostFile(machine.root() + "/machine.conf", "username=../../victim\n");
    // Must follow the write, so that MachineRoot works from the new file and not from facts
    // already loaded.
    MachineReset();
    std::string why;
    EXPECT_TRUE(MachineRoot(&why).empty());
    EXPECT_NE(why.find("username"), std::string::npos) << why;
}

} // namespace confinement_test
