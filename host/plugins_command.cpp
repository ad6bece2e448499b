// zelphost plugins CATEGORY: the plug-ins registered for a category, as the
// graphics library lists them when a document starts, and the chain of
// filters it would put in front of the output module.
#include "config/cfg_paths.h"
#include "config/cfg_plugins.h"
#include "host/host.h"
#include "platform/kernel/text.h"
#include "platform/spooler/spooler.h"

#include <cstdio>

namespace zelp::host {
namespace {

// Text of the system code page and back.
bool ToAnsi(const std::u16string& wide, std::string& out) {
    out.clear();
    // The API fails when given a length of 0, so empty text is answered here as a success with an
    // empty result.
    if (wide.empty())
        return true;
    // The first call only measures. The length is passed explicitly, so n counts no terminating
    // null: two characters of two bytes each give n = 4.
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return false;
    out.resize(static_cast<std::size_t>(n));
    // False as well when the second call writes a different number of bytes than was measured.
    return WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), out.data(),
                               n, nullptr, nullptr) == n;
}

// Null and empty text both give an empty string; text that cannot be converted gives "?", so that
// it still shows in the listing.
std::string FromAnsi(const char* text) {
    if (!text || !text[0])
        return {};
    // A length of -1 makes the count include the terminating null: "abc" gives n = 4, and the
    // resize below cuts the string back to 3.
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0)
        return "?";
    std::u16string wide(static_cast<std::size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
    wide.resize(static_cast<std::size_t>(n - 1));
    return U(wide);
}

// Resolves the driver folder first, because the plug-in list is looked up by category and folder
// together, then prints each record while gathering the chain.
int PluginsRun(const HostArgs& args) {
    const std::string category = args.operands[0];
    int rc = kExitOk;
    if (!NeedMachineRoot(&rc))
        return rc;
    std::string ansiCategory;
    // An empty operand still counts as an operand, so it is refused here.
    if (category.empty() || !ToAnsi(W(category), ansiCategory))
        return UsageError(*args.verb, "invalid category \"" + category + "\"");

    // The driver folder the graphics library works in: the printer's, or the
    // machine's driver folder.
    HANDLE printer = nullptr;
    // Without --printer the handle stays null, which selects the machine's folder.
    if (args.Has("--printer") && !OpenNamedPrinter(args.Value("--printer"), &printer, &rc))
        return rc;
    // Zeroed, so a lookup that writes nothing leaves an empty directory and ends in the failure
    // below.
    WCHAR folder[MAX_PATH + 1] = {};
    CfgGetDriverDirectoryByHandle(printer, folder, MAX_PATH + 1);
    // The handle serves only the folder lookup and is closed before the later returns.
    if (printer)
        ClosePrinter(printer);
    std::u16string directory = folder;
    if (!directory.empty() && directory.back() == u'\\')
        directory.pop_back();
    std::string ansiDirectory;
    if (directory.empty() || !ToAnsi(directory, ansiDirectory))
        return Fail("cannot find the driver folder");

    PluginList* list = CfgListPlugins(ansiCategory.c_str(), ansiDirectory.c_str());
    // Nothing registered is a valid answer, not an error: the exit code is still kExitOk.
    if (!list || list->count == 0) {
        std::printf("no plug-ins registered for \"%s\" (driver folder %s)\n", category.c_str(),
                    U(directory).c_str());
        CfgFreePluginList(list);
        return kExitOk;
    }
    std::printf("plug-ins of \"%s\" (driver folder %s):\n", category.c_str(), U(directory).c_str());
    std::vector<std::string> chain;
    bool raw = false;
    for (DWORD i = 0; i < list->count; ++i) {
        const PluginRecord* r = list->records[i];
        std::printf("  %s\n", FromAnsi(r->id).c_str());
        // The temporary string lives until the printf call ends, so its c_str() may be passed
        // directly.
        std::printf("    name:         %s\n",
                    r->name ? ("\"" + FromAnsi(r->name) + "\"").c_str() : "(none)");
        std::printf("    install path: %s\n",
                    r->installPath ? FromAnsi(r->installPath).c_str()
                                   : "(none: not a plain file below a registered folder)");
        std::printf("    ForceRAW:     %u\n    PerPrinter:   %u\n", r->forceRaw, r->perPrinter);
        // A plug-in without an install path is listed above but left out of the chain.
        if (r->installPath)
            chain.push_back(FromAnsi(r->installPath));
        raw = raw || r->forceRaw != 0;
    }
    // Paths a.dll and b.dll print "chain: a.dll -> b.dll -> output module"; with no paths, only
    // the output module follows.
    std::printf("chain:");
    for (const std::string& path : chain)
        std::printf(" %s ->", path.c_str());
    std::printf(" output module\n");
    if (raw)
        std::printf("ForceRAW: the job goes to the filters raw\n");
    CfgFreePluginList(list);
    return kExitOk;
}

const HostOption kPluginsOptions[] = {
    {"--printer", "NAME", "use the driver folder of printer NAME (default: the machine's)"},
};

} // namespace

const HostVerb kPluginsVerb = {
    "plugins",
    "CATEGORY",
    1,
    1,
    kPluginsOptions,
    "list the plug-ins registered for a category",
    "Lists the plug-ins registered for CATEGORY in the machine registry\n"
    "(Software\\KAVOL\\ZelpPlugins\\CATEGORY) and in ZELPPLUG.ini of the driver\n"
    "folder, in the order the graphics library takes them, with each one's\n"
    "name, install path and flags, then the chain of filters a document would\n"
    "pass through before the output module.  The graphics library's filters\n"
    "are the category iZELPFilter.  An install path that is not a plain file\n"
    "below a registered folder is shown as none; such a plug-in is not loaded.",
    PluginsRun};

} // namespace zelp::host
