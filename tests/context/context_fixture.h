// A machine with the sample driver and one printer, for the context tests.
#pragma once

#include "context/context_cache.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/test_hooks.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "tests/support/setting_items.h"
#include "tests/support/test_machine.h"

#include <string>
#include <vector>

// Gives each test a machine with the sample driver registered and one printer open, then undoes
// what outlives the test. SetUp writes the driver files, registers the driver and only then adds
// the printer, which names that driver. AddPrinter and Open put the handles they get into one list
// that TearDown closes, so tests must not close them. A description takes effect only if it is set
// before SetUp runs, for instance in a derived constructor.
class ContextTest : public zelp::test::MachineTest {
  protected:
    static constexpr const char16_t* kDriver = u"ZELP Office 2070";
    static constexpr const char16_t* kPrinter = u"ZELP Sample 186";

    void SetUp() override {
        StgFlushContextCaches(TRUE);
        zelp::platform::SetTickOffset(0);
        const std::string dir = machine.Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\");
        for (const char* name : {"zelpgr.dll", "zelpui.dll", "ZLP186.ZPD", "ZLP186US.HLP"}) {
            zelp::test::WriteHostFile(dir + "/" + name, "fixture");
        }
        // Replaces the placeholder the loop has just written, so it has to come after the loop.
        if (!description.empty()) {
            zelp::test::WriteHostFile(dir + "/ZLP186.ZPD", description);
        }
        // The structure takes pointers to writable text, so the strings are mutable locals that
        // live until the driver is registered.
        std::u16string name = kDriver, path = u"zelpgr.dll", config = u"zelpui.dll",
                       data = u"C:\\Windows\\System32\\spool\\drivers\\x64\\ZLP186.ZPD",
                       help = u"ZLP186US.HLP";
        DRIVER_INFO_3W driver{};
        driver.cVersion = 3;
        driver.pName = name.data();
        driver.pDriverPath = path.data();
        driver.pDataFile = data.data();
        driver.pConfigFile = config.data();
        driver.pHelpFile = help.data();
        ASSERT_TRUE(
            AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver), APD_COPY_NEW_FILES));
        printer = AddPrinter(kPrinter);
        ASSERT_NE(printer, nullptr);
    }

    void TearDown() override {
        StgFlushContextCaches(TRUE);
        zelp::platform::SetTickOffset(0);
        for (HANDLE h : handles) {
            ClosePrinter(h);
        }
    }

    // The driver's description file ("fixture" when empty).
    std::string description;

    HANDLE AddPrinter(const char16_t* printerName) {
        std::u16string n = printerName, port = u"FILE:", driver = kDriver;
        PRINTER_INFO_2W info{};
        info.pPrinterName = n.data();
        info.pPortName = port.data();
        info.pDriverName = driver.data();
        info.Attributes = PRINTER_ATTRIBUTE_QUEUED;
        HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        if (h != nullptr) {
            handles.push_back(h);
        }
        return h;
    }

    // Another handle of a printer.
    HANDLE Open(const char16_t* printerName = kPrinter) {
        std::u16string n = printerName;
        HANDLE h = nullptr;
        if (OpenPrinterW(n.data(), &h, nullptr)) {
            handles.push_back(h);
        }
        return h;
    }

    // Moves the tick count to the given value.
    static void SetTick(DWORD tick) {
        zelp::platform::SetTickOffset(0);
        // Read while the offset is zero. If the low 32 bits are 5000 and tick is 1000, the offset
        // becomes -4000 and the low half reads 1000; the high half is kept. The count goes on
        // running from there.
        const auto now = static_cast<std::int64_t>(GetTickCount64());
        zelp::platform::SetTickOffset(static_cast<std::int64_t>(tick) - (now & 0xFFFFFFFF));
    }
    static void Advance(DWORD ms) {
        // Adds to the present offset, so repeated calls accumulate, also on top of an earlier
        // SetTick.
        zelp::platform::SetTickOffset(zelp::platform::TickOffset() + ms);
    }

    HANDLE printer = nullptr;
    std::vector<HANDLE> handles;
};
