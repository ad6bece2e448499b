// Fuzz target: the configuration store's readers of what users, installers
// and other processes leave behind: the user ini of the printer work
// folder, the model ini of the driver folder (model key, installer and
// registry entries, the driver's ED file name), the program entries of its
// "Expand File" lists.
//
// Input: one control byte picking the reader, then the bytes it reads.
#include "config/cfg_model_ini.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_user_ini.h"
#include "fuzz/support/fuzz_machine.h"
#include "settings/item_access.h"
#include "tests/settings/item_fixture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using zelp::fuzz::kDriverDir;

std::unique_ptr<ItemFixture> PrinterContext(HANDLE printer) {
    auto f = MakeItemFixture();
    f->ctx.printer = f->ctx.driverPrinter = printer;
    f->work.useMutex = 1;
    std::u16string name = zelp::fuzz::kPrinterName;
    name.copy(f->work.printerName, name.size());
    return f;
}

void UserIni(HANDLE printer, const std::uint8_t* data, std::size_t size) {
    auto f = PrinterContext(printer);
    WCHAR path[MAX_PATH] = {};
    CfgMakeUserIniPath(path, MAX_PATH, &f->ctx);
    if (path[0] == 0) {
        return;
    }
    zelp::fuzz::Plant(path, data, size);
    CfgLoadUserDefaults(zelp::fuzz::kPrinterName, &f->ctx);
}

void ModelIni(HANDLE printer, const std::uint8_t* data, std::size_t size) {
    const std::u16string dir = kDriverDir;
    zelp::fuzz::Plant(dir + u"ZLMODEL1.ini", data, size);
    zelp::fuzz::Plant(dir + u"PKGSET.INI", data, size);
    zelp::fuzz::Plant(u"C:\\Windows\\System32\\mdlct.ini", data, size);
    auto f = PrinterContext(printer);
    (void)CfgSkipLeadingBlanks(CfgGetModelKey(&f->ctx));
    WCHAR a[MAX_PATH], b[MAX_PATH], c[MAX_PATH];
    (void)CfgReadInstallerModelDll(a, MAX_PATH, b, 16, &f->ctx);
    (void)CfgReadModelRegistryEntry(a, MAX_PATH, b, MAX_PATH, c, 16,
                                    u"C:\\Windows\\System32\\mdlct.ini", &f->ctx);
    (void)CfgStoreDriverEdFileName(&f->ctx);
}

// An entry resolves only to a path below the driver folder.
void ExpandEntry(const std::uint8_t* data, std::size_t size) {
    const std::u16string entry = zelp::fuzz::Utf16Of(data, size);
    const std::u16string dir = kDriverDir;
    WCHAR path[MAX_PATH];
    for (DWORD capacity : {DWORD{MAX_PATH}, DWORD{40}}) {
        if (CfgResolveDriverProgram(dir.c_str(), entry.c_str(), path, capacity)) {
            const std::u16string resolved = path;
            if (resolved.size() <= dir.size() || resolved.compare(0, dir.size(), dir) != 0 ||
                resolved.find(u"\\..") != std::u16string::npos) {
                std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HANDLE printer = zelp::fuzz::SamplePrinter();
    if (size == 0) {
        return 0;
    }
    const std::uint8_t reader = data[0] % 3;
    ++data;
    --size;
    switch (reader) {
    case 0:
        UserIni(printer, data, size);
        break;
    case 1:
        ModelIni(printer, data, size);
        break;
    default:
        ExpandEntry(data, size);
        break;
    }
    return 0;
}
