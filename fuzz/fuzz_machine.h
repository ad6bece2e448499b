// What the fuzz targets share: a machine root, removed again when the
// target exits, the sample driver's printer "Office" on it, and a context
// over the built-in item table with stamped blocks.
#pragma once

#include "platform/machine.h"
#include "platform/spooler.h"
#include "settings/item_access.h"
#include "settings/item_table.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zelp::fuzz {

inline std::string& MachineRootPath() {
    static std::string root;
    return root;
}

// Creates the machine root (pattern: a mkdtemp template) and makes it the
// current one; false when the folder cannot be made.
inline bool MakeMachine(const char* pattern) {
    std::string base = pattern;
    if (!mkdtemp(base.data())) {
        return false;
    }
    std::string why;
    if (!platform::MachineInit(base, platform::MachineFacts(), &why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::abort();
    }
    MachineRootPath() = base;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(MachineRootPath(), ec);
    });
    setenv(platform::kMachineEnv, base.c_str(), 1);
    platform::MachineReset();
    return true;
}

// The sample driver (placeholder files) and its local printer "Office",
// opened with full access; null on failure.
inline HANDLE AddSamplePrinter() {
    for (const char16_t* f : {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zelpgr.dll",
                              u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zelpui.dll",
                              u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLP186.ZPD"}) {
        std::string host;
        if (platform::MapPath(f, host)) {
            std::filesystem::create_directories(std::filesystem::path(host).parent_path());
            std::ofstream(host) << "fixture";
        }
    }
    std::u16string name = u"ZELP Sample 186", env = ZELP_SPOOL_ENVIRONMENT;
    DRIVER_INFO_3W driver{};
    driver.cVersion = ZELP_DRIVER_VERSION;
    driver.pName = name.data();
    driver.pEnvironment = env.data();
    driver.pDriverPath = const_cast<LPWSTR>(u"zelpgr.dll");
    driver.pConfigFile = const_cast<LPWSTR>(u"zelpui.dll");
    driver.pDataFile = const_cast<LPWSTR>(u"ZLP186.ZPD");
    if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver), 0)) {
        return nullptr;
    }
    std::u16string printer = u"Office";
    PRINTER_INFO_2W info{};
    info.pPrinterName = printer.data();
    info.pPortName = const_cast<LPWSTR>(u"LPT1:");
    info.pDriverName = name.data();
    info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (added == nullptr) {
        return nullptr;
    }
    ClosePrinter(added);
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE opened = nullptr;
    return OpenPrinterW(printer.data(), &opened, &access) ? opened : nullptr;
}

// A full-load context on the printer (or none), with a lock-default copy.
struct ItemContext {
    SettingContext ctx{};
    WorkArea work{};
    SettingsBlock block{};
    SettingsBlock lockDefault{};
    std::vector<ItemRecord> records;
    std::vector<ItemSideBlock> sides;

    explicit ItemContext(HANDLE printer) : records(kItemCount), sides(kItemCount) {
        for (DWORD i = 0; i < kItemCount; ++i) {
            StgInitItemRecord(kItemTable[i], &records[i], &sides[i]);
        }
        ctx.items = {kItemCount, records.data()};
        ctx.printer = printer;
        ctx.driverPrinter = printer;
        ctx.settings = &block;
        ctx.work = &work;
        work.lockDefaultBlock = &lockDefault;
        work.useMutex = 1;
        work.checkAdmin = 1;
        work.loadMode = kLoadFull;
        for (SettingsBlock* b : {&block, &lockDefault}) {
            StgWriteU16(b->bytes + kArea1OffsetWord, kArea1Start);
            StgWriteU16(b->bytes + kArea2OffsetWord, kArea2Start);
            StgWriteU16(b->bytes + kArea3OffsetWord, kArea3Start);
        }
    }
};

} // namespace zelp::fuzz
