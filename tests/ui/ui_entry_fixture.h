// A machine with the sample driver and one printer ("ZELP Entry") whose
// settings open with the sample description, for the entry points of the
// interface library (called through their bodies).
#pragma once

#include "build_paths.h"
#include "context/context_cache.h"
#include "context/context_open.h"
#include "install/inst_setup.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_driver.h"
#include "settings/settings_block.h"
#include "tests/support/fixture_printer.h"
#include "tests/support/test_machine.h"
#include "ui/ui_entry.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace zelp::ui_test {

// The set-up types and install-record types asked for since the last reset.
inline std::vector<int> SetupTypes() {
    // The pointer leads into the library's own report, which InstResetSetupReport clears, so the
    // entries are copied into a vector that stays valid after the next reset.
    const InstSetupReport* r = InstGetSetupReport();
    // At most eight entries are copied. With a count of 11 the result holds the first eight, so
    // its size is not proof of how many requests were made.
    return std::vector<int>(r->setupTypes, r->setupTypes + std::min(r->setupCount, 8));
}
inline std::vector<int> RecordTypes() {
    const InstSetupReport* r = InstGetSetupReport();
    return std::vector<int>(r->recordTypes, r->recordTypes + std::min(r->recordCount, 8));
}

// SetUp leaves a full-access handle in printer, and the helpers read or change that printer's
// stored settings through it. The context caches are flushed around such changes, because a cached
// context could otherwise show older settings.
class EntryTest : public test::MachineTest {
  protected:
    static constexpr const char16_t* kPrinter = u"ZELP Entry";
    static constexpr const char16_t* kDriverDir = u"C:\\Windows\\System32\\spool\\drivers\\x64";

    void SetUp() override {
        // The reset comes before the printer is added, so any request made during the adding is
        // still in the report when the test body starts.
        InstResetSetupReport();
        std::string dir = machine.Host(kDriverDir);
        std::filesystem::create_directories(dir);
        // These files are created empty, so their presence is all they offer; of the copied set,
        // the description alone has contents.
        for (const char* f : {"zelpgr.dll", "zelpui.dll", "ZLP186US.HLP"}) {
            test::WriteHostFile(dir + "/" + f, "");
        }
        std::filesystem::copy_file(ZELP_SOURCE_DIR "/data/sample/ZLP186.ZPD", dir + "/ZLP186.ZPD",
                                   std::filesystem::copy_options::overwrite_existing);
        HANDLE added = test::AddFixturePrinter(kPrinter, u"ZELP Office 2070", u"ZLP186.ZPD",
                                               u"zelpgr.dll", u"zelpui.dll", u"ZLP186US.HLP");
        ASSERT_NE(added, nullptr);
        // The handle from adding is closed at once, and the test works with one opened by name, as
        // a program would get it.
        ClosePrinter(added);
        printer = Open(kPrinter);
        ASSERT_NE(printer, nullptr);
    }
    void TearDown() override {
        // Contexts are opened on this printer handle, so the caches are emptied while it is still
        // open.
        StgFlushContextCaches(TRUE);
        // TearDown also runs after a failed SetUp, when the handle may still be null.
        if (printer != nullptr) {
            ClosePrinter(printer);
        }
        InstResetSetupReport();
    }

    static HANDLE Open(const char16_t* name, ACCESS_MASK access = PRINTER_ALL_ACCESS) {
        // OpenPrinterW takes a writable string, hence the local copy of the name.
        std::u16string n = name;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE h = nullptr;
        return OpenPrinterW(n.data(), &h, &defaults) ? h : nullptr;
    }

    // The printer's settings as a context opens them (1236 bytes).
    std::vector<BYTE> DefaultDevmode() {
        SettingContext* ctx = StgOpenContext(printer, printer, nullptr, kKindGeneral);
        EXPECT_NE(ctx, nullptr);
        // The buffer starts zeroed. If no context opens, the caller gets a full-size block of
        // zeros together with a recorded failure, since EXPECT does not stop the test.
        std::vector<BYTE> out(StgDevmodeSize);
        if (ctx != nullptr && ctx->settings != nullptr) {
            std::memcpy(out.data(), ctx->settings->bytes, StgDevmodeSize);
        }
        // The bytes are copied before this point because the settings are reached through the
        // context. The flush afterwards makes the next opening read the printer anew.
        StgCloseContext(ctx);
        StgFlushContextCaches(TRUE);
        return out;
    }

    // Stores a device mode as the printer's default, as an application does.
    void StoreDevmode(std::vector<BYTE> devmode) {
        DWORD needed = 0;
        // Called without a buffer, this fails by design and just reports the size needed.
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
        // Only the device mode pointer is replaced, so the other fields go back as they were read.
        // The by-value parameter keeps the bytes alive until SetPrinterW returns.
        reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode =
            reinterpret_cast<DEVMODEW*>(devmode.data());
        ASSERT_TRUE(SetPrinterW(printer, 2, info.data(), 0)) << GetLastError();
        StgFlushContextCaches(TRUE);
    }

    void SetData(const char16_t* value, const void* data, DWORD size, DWORD type = 3) {
        // Size counts bytes, including a string's terminating null. Unlike StoreDevmode, this
        // helper does not flush the context caches.
        std::u16string v = value;
        ASSERT_EQ(SetPrinterDataW(printer, v.data(), type,
                                  static_cast<LPBYTE>(const_cast<void*>(data)), size),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }

    // The result points into the vector, so it is invalid once the vector is resized or destroyed.
    static DEVMODEW* Dm(std::vector<BYTE>& bytes) {
        return reinterpret_cast<DEVMODEW*>(bytes.data());
    }

    HANDLE printer = nullptr;
};

} // namespace zelp::ui_test
