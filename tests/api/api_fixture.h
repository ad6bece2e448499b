// A machine with the sample driver and one printer ("ZELP Api") whose
// settings open with the sample description, for the application-interface
// library (called through its internal functions).
#pragma once

#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "platform/errors.h"
#include "platform/spooler.h"
#include "platform/spooler_driver.h"
#include "platform/text.h"
#include "settings/context_cache.h"
#include "settings/context_open.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <string>

namespace zelp::api_test {

class ApiTest : public test::MachineTest {
  protected:
    static constexpr const char16_t* kPrinter = u"ZELP Api";
    static constexpr const char* kPrinterAnsi = "ZELP Api";
    static constexpr const char16_t* kDriverDir = u"C:\\Windows\\System32\\spool\\drivers\\x64";

    void SetUp() override {
        std::string dir = machine.Host(kDriverDir);
        std::filesystem::create_directories(dir);
        for (const char* f : {"zelpgr.dll", "zelpui.dll", "ZLP186US.HLP"}) {
            test::WriteHostFile(dir + "/" + f, "");
        }
        std::filesystem::copy_file(ZELP_SOURCE_DIR "/data/sample/ZLP186.ZPD", dir + "/ZLP186.ZPD",
                                   std::filesystem::copy_options::overwrite_existing);
        std::u16string driver = u"ZELP Office 2070", path = u"zelpgr.dll", config = u"zelpui.dll",
                       data = u"ZLP186.ZPD", help = u"ZLP186US.HLP", name = kPrinter,
                       port = u"FILE:";
        DRIVER_INFO_3W info{};
        info.cVersion = 3;
        info.pName = driver.data();
        info.pDriverPath = path.data();
        info.pDataFile = data.data();
        info.pConfigFile = config.data();
        info.pHelpFile = help.data();
        ASSERT_TRUE(
            AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES));
        PRINTER_INFO_2W p{};
        p.pPrinterName = name.data();
        p.pPortName = port.data();
        p.pDriverName = driver.data();
        HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
        ASSERT_NE(added, nullptr);
        ClosePrinter(added);
        printer = Open(kPrinter);
        ASSERT_NE(printer, nullptr);
        // The printer's work folder, which the printer's set-up makes.
        WCHAR folder[MAX_PATH + 1] = {};
        ASSERT_NE(CfgGetWorkFolderByHandle(folder, MAX_PATH + 1, printer), 0u);
        std::filesystem::create_directories(machine.Host(folder));
    }
    void TearDown() override {
        if (ctx != nullptr) {
            StgCloseContext(ctx);
        }
        StgFlushContextCaches(TRUE);
        if (printer != nullptr) {
            ClosePrinter(printer);
        }
    }

    static HANDLE Open(const char16_t* name, ACCESS_MASK access = PRINTER_ALL_ACCESS) {
        std::u16string n = name;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE h = nullptr;
        return OpenPrinterW(n.data(), &h, &defaults) ? h : nullptr;
    }

    // A context of the application-interface kind on the printer.
    SettingContext* OpenContext() {
        ctx = StgOpenContext(printer, printer, nullptr, kKindApiSession);
        EXPECT_NE(ctx, nullptr);
        return ctx;
    }

    // The host path of the printer's driver directory (where the model ini
    // lies), from the driver information.
    std::string DriverDirectory() {
        DWORD needed = 0;
        GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
        std::string bytes(needed, '\0');
        if (!GetPrinterDriverW(printer, nullptr, 3, reinterpret_cast<LPBYTE>(bytes.data()), needed,
                               &needed)) {
            return {};
        }
        std::u16string path = reinterpret_cast<DRIVER_INFO_3W*>(bytes.data())->pDriverPath;
        return machine.Host(path.substr(0, path.rfind(u'\\')));
    }

    // Writes the model ini of the driver (ZLMODEL1.ini) with this text.
    void WriteModelIni(const std::string& text) {
        test::WriteHostFile(DriverDirectory() + "/ZLMODEL1.ini", text);
    }

    HANDLE printer = nullptr;
    SettingContext* ctx = nullptr;
};

} // namespace zelp::api_test
