// The interface tests' machine with the sample driver and one printer
// ("ZELP Entry"), with the printer's work folder and a context of the
// application-interface kind, for the application library (called through
// its internal functions).
#pragma once

#include "api/exc_session.h"
#include "api/exc_session_calls.h"
#include "config/cfg_paths.h"
#include "context/context_open.h"
#include "tests/ui/ui_entry_fixture.h"

#include <filesystem>
#include <string>

namespace zelp::api_test {

class ApiTest : public ui_test::EntryTest {
  protected:
    static constexpr const char* kPrinterAnsi = "ZELP Entry";

    void SetUp() override {
        EntryTest::SetUp();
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
        EntryTest::TearDown();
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

    SettingContext* ctx = nullptr;
};

// The same machine with a command-interface session open on the printer.
class ExcTest : public ApiTest {
  protected:
    void SetUp() override {
        ApiTest::SetUp();
        session = ExcOpenExclusive(kPrinterAnsi);
        ASSERT_NE(session, nullptr);
    }
    void TearDown() override {
        ExcCloseExclusive(session);
        ApiTest::TearDown();
    }

    ExcSession* session = nullptr;
};

} // namespace zelp::api_test
