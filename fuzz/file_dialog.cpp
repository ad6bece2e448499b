// Arbitrary bytes as names a user types into the classic file dialog, one
// per line, each confirmed with OK: the dialog resolves, filters, refuses or
// accepts every one without harm, over a small machine root.
#include "platform/kernel/machine.h"
#include "platform/user/filedialog.h"
#include "platform/user/window_script.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace zelp::platform;

namespace {

bool MakeMachine() {
    char base[] = "/tmp/zelp-fuzz-files-XXXXXX";
    if (mkdtemp(base) == nullptr)
        return false;
    std::string why;
    if (!MachineInit(base, MachineFacts{}, &why))
        return false;
    setenv(kMachineEnv, base, 1);
    MachineReset();
    std::string docs = std::string(base) + "/c/users/User/Documents";
    std::filesystem::create_directories(docs + "/sub");
    for (const char* f : {"/a.zst", "/b.txt", "/sub/c.zst"})
        std::ofstream(docs + f) << "x";
    return true;
}

UINT_PTR Hook(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = MakeMachine();
    if (!ready)
        std::abort();
    std::string text(reinterpret_cast<const char*>(data), size);
    WindowScript script;
    int line = 0;
    for (size_t at = 0; at <= text.size() && script.steps.size() < 64;) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        script.steps.push_back({++line, "type", {"1152", text.substr(at, end - at)}});
        script.steps.push_back({line, "click", {"IDOK"}});
        at = end + 1;
    }
    script.steps.push_back({++line, "select", {"1136", "2"}});
    script.steps.push_back({line, "select", {"1121", "1"}});
    StartWindowScript(script);
    WCHAR file[64] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = u"Settings\0*.zst\0All\0*.*;*.txt\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = 64;
    ofn.lpstrInitialDir = u"C:\\Users\\User\\Documents";
    ofn.lpstrDefExt = u"zst";
    ofn.Flags = OFN_ENABLEHOOK | OFN_ALLOWMULTISELECT | OFN_OVERWRITEPROMPT |
                (size % 2 == 0 ? OFN_FILEMUSTEXIST : 0u);
    ofn.lpfnHook = Hook;
    BOOL ok = size % 3 == 0 ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    if (ok && file[63] != 0) {
        std::fprintf(stderr, "file_dialog: the result runs past its buffer\n");
        std::abort();
    }
    StopWindowScript();
    ClearWindowLog();
    return 0;
}
