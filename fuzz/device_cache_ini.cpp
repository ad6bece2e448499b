// Fuzz target: the device cache ini "KVBIDIFL.ini" of the printer work
// folder, which every user can write, as the device configuration load
// reads it.  The input, of any length from 0, is the whole file.  The load
// must never set a lock item, and every text item must end with a
// terminator.
#include "config/cfg_device_config.h"
#include "config/cfg_stored_items.h"
#include "platform/machine.h"
#include "platform/spooler.h"
#include "settings/item_access.h"
#include "settings/item_table.h"
#include "settings/neighbour_services.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace zelp::platform;

namespace {

std::string gRoot;
std::string gCacheFile;
HANDLE gPrinter = nullptr;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "device_cache_ini: %s\n", what);
        std::abort();
    }
}

void Plant(const char16_t* winPath) {
    std::string host;
    if (MapPath(winPath, host)) {
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        std::ofstream(host) << "fixture";
    }
}

struct Context {
    SettingContext ctx{};
    WorkArea work{};
    SettingsBlock block{};
    std::vector<ItemRecord> records;
    std::vector<ItemSideBlock> sides;

    Context() : records(kItemCount), sides(kItemCount) {
        for (DWORD i = 0; i < kItemCount; ++i) {
            StgInitItemRecord(kItemTable[i], &records[i], &sides[i]);
        }
        ctx.items = {kItemCount, records.data()};
        ctx.printer = gPrinter;
        ctx.driverPrinter = gPrinter;
        ctx.settings = &block;
        ctx.work = &work;
        work.useMutex = 1;
        work.checkAdmin = 1;
        work.loadMode = kLoadFull;
        StgWriteU16(block.bytes + kArea1OffsetWord, kArea1Start);
        StgWriteU16(block.bytes + kArea2OffsetWord, kArea2Start);
        StgWriteU16(block.bytes + kArea3OffsetWord, kArea3Start);
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char base[] = "/tmp/zelp-devcache-fuzz-XXXXXX";
    if (!mkdtemp(base)) {
        return 0;
    }
    std::string why;
    if (!MachineInit(base, MachineFacts(), &why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::abort();
    }
    gRoot = base;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(gRoot, ec);
    });
    setenv(kMachineEnv, base, 1);
    MachineReset();
    for (const char16_t* f : {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zelpgr.dll",
                              u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zelpui.dll",
                              u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLP186.ZPD"}) {
        Plant(f);
    }
    std::u16string name = u"ZELP Sample 186", env = ZELP_SPOOL_ENVIRONMENT;
    DRIVER_INFO_3W driver{};
    driver.cVersion = ZELP_DRIVER_VERSION;
    driver.pName = name.data();
    driver.pEnvironment = env.data();
    driver.pDriverPath = const_cast<LPWSTR>(u"zelpgr.dll");
    driver.pConfigFile = const_cast<LPWSTR>(u"zelpui.dll");
    driver.pDataFile = const_cast<LPWSTR>(u"ZLP186.ZPD");
    Check(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver), 0) != FALSE, "driver");
    std::u16string printer = u"Office";
    PRINTER_INFO_2W info{};
    info.pPrinterName = printer.data();
    info.pPortName = const_cast<LPWSTR>(u"LPT1:");
    info.pDriverName = name.data();
    info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    Check(added != nullptr, "printer");
    ClosePrinter(added);
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    Check(OpenPrinterW(printer.data(), &gPrinter, &access) != FALSE, "open");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (gPrinter == nullptr) {
        return 0;
    }
    static Context* context = new Context();
    Context& c = *context;
    SettingContext* ctx = &c.ctx;
    if (gCacheFile.empty()) {
        WCHAR path[MAX_PATH + 1] = {};
        Check(CfgMakeDeviceCachePath(ctx, path, MAX_PATH + 1), "no cache path");
        Check(MapPath(path, gCacheFile), "cache path outside the machine");
        std::filesystem::create_directories(std::filesystem::path(gCacheFile).parent_path());
    }
    {
        std::ofstream out(gCacheFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    InstIsDeviceCacheValid(ctx);
    InstLoadDeviceCache(ctx);

    for (const ItemRecord& r : c.records) {
        const auto id = static_cast<DWORD>(r.id);
        const ValueDescriptor d = StgItemDescriptor(&r);
        const DWORD type = StgDescriptorType(d);
        const DWORD itemSize = StgDescriptorSize(d);
        if (CfgIsAdminLockItem(id)) {
            Check(StgReadRaw(ctx, &r) == 0, "a lock item changed");
        }
        if (StgDescriptorArea(d) == 2 && itemSize != 0 && StgIsAnsiType(type)) {
            const BYTE* p = StgItemStorage(ctx, &r);
            Check(p != nullptr && p[itemSize - 1] == 0, "text without terminator");
        }
    }
    return 0;
}
