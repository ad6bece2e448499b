// Installation of the common property-sheet host and the other libraries of
// this build that stand in for system ones: the machine's set-up puts them
// into its System32, where LoadLibrary finds them.
#include "platform/user/propsheet_host.h"

#include <dlfcn.h>
#include <filesystem>

namespace zelp::platform {

namespace fs = std::filesystem;

bool InstallPropertySheetHost(const std::string& root, std::string* why) {
    return InstallBuildLibrary(root, "compstui.dll", why);
}

bool InstallBuildLibrary(const std::string& root, const std::string& name, std::string* why) {
    Dl_info self{};
    if (dladdr(reinterpret_cast<const void*>(&InstallBuildLibrary), &self) == 0 ||
        self.dli_fname == nullptr) {
        if (why != nullptr)
            *why = "cannot find the platform library's folder";
        return false;
    }
    std::error_code ec;
    const fs::path source = fs::absolute(self.dli_fname, ec).parent_path() / name;
    const fs::path target = fs::path(root) / "c" / "windows" / "system32" / name;
    if (!fs::is_regular_file(source, ec)) {
        if (why != nullptr)
            *why = "the library " + source.string() + " was not built";
        return false;
    }
    // Copied whole under a temporary name, then renamed: a process loading
    // the host never sees half a file.
    const fs::path partial = target.string() + ".partial";
    fs::copy_file(source, partial, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::rename(partial, target, ec);
    if (ec) {
        fs::remove(partial, ec);
        if (why != nullptr)
            *why = "cannot install " + target.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace zelp::platform
