#include "tests/config/config_fixture.h"

#include "config/cfg_locks.h"
#include "platform/kernel/file.h"

#include <filesystem>

namespace zelp::test {

namespace {
const char16_t* const kFiles[] = {u"zelpgr.dll", u"zelpui.dll", u"ZLP186.ZPD", u"ZLMODEL1.ini"};
}

void ConfigTest::SetUp() {
    CfgResetEnvironmentCache();
    for (const char16_t* f : kFiles) {
        Plant((std::u16string(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\") + f).c_str(),
              "[DriversFileName]\r\nDriverEDFileName=ZLP186.ED\r\n");
    }
    std::u16string name = kDriverName, env = ZELP_SPOOL_ENVIRONMENT;
    DRIVER_INFO_3W info{};
    info.cVersion = ZELP_DRIVER_VERSION;
    info.pName = name.data();
    info.pEnvironment = env.data();
    info.pDriverPath = const_cast<LPWSTR>(u"zelpgr.dll");
    info.pConfigFile = const_cast<LPWSTR>(u"zelpui.dll");
    info.pDataFile = const_cast<LPWSTR>(u"ZLP186.ZPD");
    std::u16string deps = std::u16string(u"ZLMODEL1.ini") + u'\0' + u'\0';
    info.pDependentFiles = deps.data();
    ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), 0));
    std::u16string server = u"\\\\SRV";
    ASSERT_TRUE(AddPrinterDriverExW(server.data(), 3, reinterpret_cast<LPBYTE>(&info), 0));
    for (const char16_t* where : {static_cast<const char16_t*>(nullptr), u"\\\\SRV"}) {
        PRINTER_INFO_2W p{};
        std::u16string printer = where ? u"Hall" : u"Office";
        p.pPrinterName = printer.data();
        p.pPortName = const_cast<LPWSTR>(u"LPT1:");
        p.pDriverName = name.data();
        p.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
        p.Attributes = PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_ENABLE_BIDI;
        std::u16string w = where ? where : u"";
        HANDLE h = AddPrinterW(where ? w.data() : nullptr, 2, reinterpret_cast<LPBYTE>(&p));
        ASSERT_NE(h, nullptr);
        ClosePrinter(h);
    }
    std::u16string connection = u"\\\\SRV\\Hall";
    ASSERT_TRUE(AddPrinterConnectionW(connection.data()));
    local = Open(u"Office");
    remote = Open(u"\\\\SRV\\Hall");
    ASSERT_NE(local, nullptr);
    ASSERT_NE(remote, nullptr);
}

void ConfigTest::TearDown() {
    if (local) {
        ClosePrinter(local);
    }
    if (remote) {
        ClosePrinter(remote);
    }
    CfgResetEnvironmentCache();
}

HANDLE ConfigTest::Open(const char16_t* name) {
    std::u16string n = name;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    return OpenPrinterW(n.data(), &h, &defaults) ? h : nullptr;
}

SettingContext* ConfigTest::Context(HANDLE printer) {
    auto owned = std::make_unique<Owned>();
    owned->ctx.printer = printer;
    owned->ctx.driverPrinter = printer;
    owned->ctx.work = &owned->work;
    owned->work.useMutex = 1;
    owned->work.checkAdmin = 1;
    contexts_.push_back(std::move(owned));
    return &contexts_.back()->ctx;
}

void ConfigTest::Plant(const char16_t* winPath, const std::string& bytes) {
    std::string host = machine.Host(winPath);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    WriteHostFile(host, bytes);
}

} // namespace zelp::test
