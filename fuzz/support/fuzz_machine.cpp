#include "fuzz/support/fuzz_machine.h"
#include "build_paths.h"

#include "platform/kernel/machine.h"
#include "platform/spooler/spooler.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zelp::fuzz {

namespace {

std::string gRoot;

void RemoveRoot() {
    std::error_code ec;
    if (!gRoot.empty()) {
        std::filesystem::remove_all(gRoot, ec);
    }
}

} // namespace

const std::string& MachineRoot() {
    if (gRoot.empty()) {
        std::string base = std::filesystem::temp_directory_path().string() + "/zelp-fuzz-XXXXXX";
        if (mkdtemp(base.data()) == nullptr) {
            std::abort();
        }
        std::string why;
        if (!platform::MachineInit(base, platform::MachineFacts{}, &why)) {
            std::abort();
        }
        gRoot = base;
        setenv(platform::kMachineEnv, gRoot.c_str(), 1);
        platform::MachineReset();
        std::atexit(RemoveRoot);
    }
    return gRoot;
}

std::string Host(std::u16string_view winPath) {
    MachineRoot();
    std::string host;
    return platform::MapPath(winPath, host) ? host : std::string();
}

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
        std::abort();
    }
}

void Plant(std::u16string_view winPath, const void* bytes, std::size_t size) {
    const std::string host = Host(winPath);
    if (host.empty()) {
        std::abort();
    }
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

BOOL AddDriver(std::u16string name, std::u16string dependents) {
    std::u16string env = ZELP_SPOOL_ENVIRONMENT;
    std::u16string path = u"zelpgr.dll", config = u"zelpui.dll", data = u"ZLP186.ZPD";
    DRIVER_INFO_3W info{};
    info.cVersion = ZELP_DRIVER_VERSION;
    info.pName = name.data();
    info.pEnvironment = env.data();
    info.pDriverPath = path.data();
    info.pConfigFile = config.data();
    info.pDataFile = data.data();
    info.pDependentFiles = dependents.data();
    return AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), 0);
}

HANDLE SamplePrinter(const std::string& description) {
    static HANDLE printer = [&] {
        const std::u16string dir = kDriverDir;
        Plant(dir + u"zelpgr.dll", std::string("driver"));
        Plant(dir + u"zelpui.dll", std::string("interface"));
        Plant(dir + u"ZLP186.ZPD", description);
        Plant(dir + u"ZLMODEL1.ini", std::string("[Models]\r\nModel=ZLP186\r\n"));
        if (!AddDriver(kDriverName, std::u16string(u"ZLMODEL1.ini") + u'\0' + u'\0')) {
            std::abort();
        }
        std::u16string name = kDriverName;
        std::u16string printerName = kPrinterName, port = u"LPT1:";
        PRINTER_INFO_2W p{};
        p.pPrinterName = printerName.data();
        p.pPortName = port.data();
        p.pDriverName = name.data();
        HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
        if (added == nullptr) {
            std::abort();
        }
        ClosePrinter(added);
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE h = nullptr;
        if (!OpenPrinterW(printerName.data(), &h, &defaults)) {
            std::abort();
        }
        return h;
    }();
    return printer;
}

std::u16string Utf16Of(const std::uint8_t* data, std::size_t size) {
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    return text;
}

HANDLE SampleDescriptionPrinter() {
    static HANDLE printer = [] {
        std::ifstream in(ZELP_SOURCE_DIR "/data/sample/ZLP186.ZPD", std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        if (text.empty()) {
            std::abort();
        }
        return SamplePrinter(text);
    }();
    return printer;
}

} // namespace zelp::fuzz
