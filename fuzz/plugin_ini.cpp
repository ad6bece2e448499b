// Fuzz target: the plug-in ini of the driver directory as any installer may
// have left it, read by the plug-in list of the graphics library's filters
// the way a document start reads it.  Every listed record must hold an id of
// 1 to 250 bytes and, when it has one, an install path below the driver
// directory.
#include "config/cfg_plugins.h"
#include "fuzz/support/fuzz_machine.h"
#include "platform/kernel/machine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace zelp::platform;

namespace {

std::string gIniHost;
constexpr const char* kDriverDir = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";

using zelp::fuzz::Check;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)zelp::fuzz::MachineRoot();
    MapPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZELPPLUG.ini", gIniHost);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(gIniHost).parent_path(), ec);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (FILE* f = std::fopen(gIniHost.c_str(), "wb")) {
        if (size) {
            std::fwrite(data, 1, size, f);
        }
        std::fclose(f);
    }
    const std::string prefix = std::string(kDriverDir) + "\\";
    for (const char* category : {kCfgFilterPluginCategory, "TintUI"}) {
        PluginList* list = CfgListPlugins(category, kDriverDir);
        Check(!list || list->records || list->count == 0, "records missing");
        for (DWORD i = 0; list && i < list->count; ++i) {
            const PluginRecord* r = list->records[i];
            Check(r && r->id, "record without id");
            const std::size_t n = std::strlen(r->id);
            Check(n >= 1 && n <= kCfgPluginTextMax, "id length");
            Check(!r->name || std::strlen(r->name) <= kCfgPluginTextMax, "name length");
            if (r->installPath) {
                const std::string path = r->installPath;
                Check(path.compare(0, prefix.size(), prefix) == 0 && path.size() > prefix.size(),
                      "install path outside the driver directory");
                // Every component after the driver directory is a plain name.
                std::size_t start = prefix.size();
                for (;;) {
                    const std::size_t end = path.find('\\', start);
                    const std::string part = path.substr(start, end - start);
                    Check(!part.empty() && part.find_first_not_of(". ") != std::string::npos,
                          "install path climbs out of the driver directory");
                    if (end == std::string::npos) {
                        break;
                    }
                    start = end + 1;
                }
            }
        }
        CfgFreePluginList(list);
    }
    return 0;
}
