// Each driver library exports exactly its entry points, nothing of the
// settings library or the C++ runtime.
#include "build_paths.h"
#include "tests/support/sanitizer.h"
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace exports_test {

namespace {

std::set<std::string> DynamicExports(const std::string& lib) {
    std::set<std::string> names;
    std::string cmd = "nm -D --defined-only '" + lib + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        return names;
    }
    char line[1024];
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) {
            s.pop_back();
        }
        size_t sp = s.rfind(' ');
        std::string name = sp == std::string::npos ? s : s.substr(sp + 1);
        // Linker and sanitizer bookkeeping symbols are not exports of ours.
        if (name == "_edata" || name == "_end" || name == "__bss_start" || name == "_init" ||
            name == "_fini" || name.rfind("__asan", 0) == 0 || name.rfind("___asan", 0) == 0 ||
            name.rfind("__odr_asan", 0) == 0 || name.rfind("__ubsan", 0) == 0 ||
            name.rfind("__sancov", 0) == 0) {
            continue;
        }
        names.insert(name);
    }
    pclose(p);
    return names;
}

std::string LibPath(const char* name) {
    return std::string(ZELP_BINARY_DIR) + "/lib/" + name;
}

bool Allowed(const std::string& lib, const std::string& name) {
    static const std::set<std::string> ui = {
        "DrvDocumentPropertySheets", "DrvDevicePropertySheets",
        "DrvDocumentProperties",     "DrvAdvancedDocumentProperties",
        "PrinterProperties",         "DrvConvertDevMode",
        "DrvDeviceCapabilities",     "DevQueryPrintEx",
        "DrvDocumentEvent",          "DrvPrinterEvent",
        "DrvUpgradePrinter",         "DllMain"};
    static const std::set<std::string> gr = {"DrvEnableDriver", "DrvQueryDriverInfo",
                                             "DrvDisableDriver", "DllMain"};
    if (lib == "libzelpui.so") {
        return ui.count(name) != 0;
    }
    if (lib == "libzelpgr.so") {
        return gr.count(name) != 0;
    }
    // The application interfaces: the ZELPDrv and Exc families.
    return name == "DllMain" || name.rfind("ZELPDrv", 0) == 0 || name.rfind("Exc", 0) == 0;
}

} // namespace

TEST(ExportsTest, EachLibraryExportsOnlyItsEntryPoints) {
#if ZELP_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizers' instrumentation exports names of its own; the plain build "
                    "checks the exports";
#endif
    for (const char* lib : {"libzelpui.so", "libzelpgr.so", "libzelpexc.so"}) {
        std::set<std::string> names = DynamicExports(LibPath(lib));
        ASSERT_FALSE(names.empty()) << lib << " has no exports or cannot be read";
        EXPECT_TRUE(names.count("DllMain")) << lib;
        for (const auto& name : names) {
            EXPECT_TRUE(Allowed(lib, name)) << lib << " exports " << name;
        }
    }
}

} // namespace exports_test
