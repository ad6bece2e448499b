// zelphost machine init | show: creates a machine root and shows its facts.
#include "host/host.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/user/propsheet_host.h"
#include "platform/user/window_paint.h"

#include <cstdio>
#include <filesystem>
#include <strings.h>
#include <vector>

namespace zelp::host {
namespace {

namespace fs = std::filesystem;

// A code page given on the command line: digits only, one the platform converts.
bool ParseCodePage(const std::string& text, std::uint32_t* codePage, std::string* why) {
    // At most five digits reach std::stoul, so it can neither throw nor overflow.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        *why = "--codepage needs a code page number such as 1252 or 932, not '" + text + "'";
        return false;
    }
    *codePage = static_cast<std::uint32_t>(std::stoul(text));
    // UTF-16 and UTF-32 are no code pages of byte text.
    const bool wide =
        *codePage == 1200 || *codePage == 1201 || *codePage == 12000 || *codePage == 12001;
    // Five digits still allow 99999, hence the upper bound; 0 is refused because Windows takes it
    // as "the default ANSI code page", not as a code page. The output is already written by now,
    // so a caller must not use it after a false result.
    if (*codePage == 0 || *codePage > 65535 || wide || !IsValidCodePage(*codePage)) {
        *why = "code page " + text + " cannot be converted on this platform";
        return false;
    }
    return true;
}

// A locale the machine may be set up in: the user and system locale, the
// interface language and the system code page go together, as a Windows
// installation in that language has them.
struct MachineLocale {
    // Compared without regard to case, so "ja-jp" is accepted too.
    const char* tag;
    std::uint16_t lcid;
    std::uint32_t codePage;
    const char* language;
};
constexpr MachineLocale kLocales[] = {
    {"en-US", 0x0409, 1252, "English (United States)"},
    {"ja-JP", 0x0411, 932, "Japanese (Japan)"},
};

// Accepts the tag, the number in hexadecimal with or without the leading zero, or in decimal:
// ja-JP is also 0x411, 0x0411 and 1041. The result points into the constant table, so it stays
// valid; nullptr means not known.
const MachineLocale* FindLocale(const std::string& text) {
    for (const MachineLocale& l : kLocales) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%X", l.lcid);
        char hex4[8];
        std::snprintf(hex4, sizeof hex4, "0x%04X", l.lcid);
        if (strcasecmp(text.c_str(), l.tag) == 0 || strcasecmp(text.c_str(), hex) == 0 ||
            strcasecmp(text.c_str(), hex4) == 0 || text == std::to_string(l.lcid))
            return &l;
    }
    return nullptr;
}

// Only the locales of the table have names; facts that hold another number still show it, beside
// "another locale".
std::string LocaleName(std::uint32_t lcid) {
    for (const MachineLocale& l : kLocales)
        if (l.lcid == lcid)
            return std::string(l.tag) + ", " + l.language;
    return "another locale";
}

// Sets the code page as well, so a --codepage option must be applied after this or it is lost.
void ApplyLocale(const MachineLocale& locale, platform::MachineFacts& facts) {
    facts.userLcid = locale.lcid;
    facts.systemLcid = locale.lcid;
    facts.uiLanguage = locale.lcid;
    facts.codePage = locale.codePage;
}

int MachineInit(const HostArgs& args) {
    const std::string& dir = args.operands[0];
    platform::MachineFacts facts;
    // Kept beyond the first use because reading an existing root's facts overwrites the ones set
    // here, and the locale is then applied again.
    const MachineLocale* locale = nullptr;
    if (args.Has("--locale")) {
        locale = FindLocale(args.Value("--locale"));
        if (locale == nullptr)
            return UsageError(*args.verb, "--locale is en-US or ja-JP (or 0x409 or 0x411), not '" +
                                              args.Value("--locale") + "'");
        ApplyLocale(*locale, facts);
    }
    // Coming after the locale, an explicit code page wins: --locale ja-JP with --codepage 1252
    // gives Japanese locales and code page 1252.
    if (args.Has("--codepage")) {
        std::string why;
        if (!ParseCodePage(args.Value("--codepage"), &facts.codePage, &why))
            return UsageError(*args.verb, why);
    }
    if (args.Has("--user")) {
        // The user's name names its profile folder: no separators, no "." or "..".
        const std::string user = args.Value("--user");
        if (user == "." || user == ".." || user.find_first_of("/\\:*?\"<>|") != std::string::npos)
            return UsageError(*args.verb, "invalid user name \"" + user +
                                              "\" (no / \\ : * ? \" < > |, not . or ..)");
    }
    // The error_code forms do not throw, so a folder that does not exist yet simply counts as
    // absent.
    std::error_code ec;
    const fs::file_status status = fs::status(dir, ec);
    const bool exists = fs::exists(status);
    if (exists && !fs::is_directory(status))
        return Fail("cannot create machine root " + dir + ": it is a file, not a folder");
    // The facts file is what marks a folder as a machine root.
    const bool existing = exists && fs::is_regular_file(fs::path(dir) / platform::kFactsFile, ec);
    // Refusing a filled folder that is no machine root also protects its contents: the clean-up
    // after a failed set-up removes everything in a folder that was not a root before.
    if (exists && !existing && !fs::is_empty(dir, ec)) {
        return Fail("cannot create machine root " + dir + ": the folder is not empty and holds " +
                    "no machine root (no " + platform::kFactsFile + ")");
    }
    if (args.Has("--admin") && args.Has("--no-admin"))
        return UsageError(*args.verb, "--admin and --no-admin cannot be given together");
    // An option that alters facts must be named here; given alone for an existing root, it would
    // otherwise be ignored and the root reported as left as it was.
    const bool changes = args.Has("--codepage") || args.Has("--locale") || args.Has("--user") ||
                         args.Has("--no-admin") || args.Has("--admin") ||
                         args.Has("--terminal-server") || args.Has("--visual-styles");
    if (existing) {
        std::string why;
        // The stored facts replace those built from the options so far, so locale and code page
        // are put on top again below. Facts not named on the command line keep their stored
        // values.
        if (!platform::ReadFacts(dir, facts, &why))
            return Fail("cannot read the machine root " + dir + ": " + why);
        if (!changes) {
            std::printf("machine root found: %s (left as it was)\n", dir.c_str());
            return kExitOk;
        }
        if (locale != nullptr)
            ApplyLocale(*locale, facts);
        // The same text was accepted above, so the result needs no second check.
        if (args.Has("--codepage"))
            ParseCodePage(args.Value("--codepage"), &facts.codePage, &why);
    }
    // Converted only after the stored facts are read, which would overwrite the name. A failure
    // here still comes before anything is written.
    if (args.Has("--user") && !platform::Utf8ToUtf16(args.Value("--user"), facts.userName))
        return UsageError(*args.verb, "the user name is not valid UTF-8");
    // A user named anew is an administrator unless --no-admin says not, as a
    // new machine's user is; --admin makes the root's user one again.
    if (args.Has("--user") || args.Has("--admin") || args.Has("--no-admin"))
        facts.administrator = !args.Has("--no-admin");
    // These two switches only turn a fact on; without them an existing root keeps what it has.
    if (args.Has("--terminal-server"))
        facts.terminalServer = true;
    if (args.Has("--visual-styles"))
        facts.visualStyles = true;
    std::string why;
    // The machine's set-up also installs the common property-sheet host.
    if (!platform::MachineInit(dir, facts, &why) ||
        !platform::InstallPropertySheetHost(dir, &why) ||
        (facts.visualStyles && !platform::InstallVisualStyleStandIns(dir, &why))) {
        // A new root that could not be made whole leaves nothing behind.
        if (!existing) {
            // The paths are gathered first because removing entries while a directory iterator
            // walks them may or may not upset the walk.
            std::vector<fs::path> made;
            for (const auto& e : fs::directory_iterator(dir, ec))
                made.push_back(e.path());
            for (const fs::path& p : made)
                fs::remove_all(p, ec);
            // A folder that was there before, though empty, is the user's and stays; only one made
            // by this run is removed.
            if (!exists)
                fs::remove(dir, ec);
        }
        return Fail(
            std::string(existing ? "cannot update machine root " : "cannot create machine root ") +
            dir + ": " + why);
    }
    std::printf("%s: %s (user %s%s)\n",
                existing ? "machine root found, facts updated" : "machine root created",
                dir.c_str(), U(facts.userName).c_str(),
                facts.administrator ? ", an administrator" : ", no administrator");
    return kExitOk;
}

int MachineShow(const HostArgs&) {
    int rc = kExitOk;
    // The facts are read only once a machine root is known to be there; otherwise rc carries the
    // exit status.
    if (!NeedMachineRoot(&rc))
        return rc;
    const std::string& root = platform::MachineRoot();
    const platform::MachineFacts& f = platform::Facts();
    std::printf("machine root:     %s\n", root.c_str());
    std::printf("system code page: %u\n", f.codePage);
    std::printf("user locale:      0x%04X (%s)\n", f.userLcid, LocaleName(f.userLcid).c_str());
    std::printf("system locale:    0x%04X (%s)\n", f.systemLcid, LocaleName(f.systemLcid).c_str());
    std::printf("UI language:      0x%04X (%s)\n", f.uiLanguage, LocaleName(f.uiLanguage).c_str());
    std::printf("Windows version:  %u.%u build %u SP%u (%s)\n", f.osMajor, f.osMinor, f.osBuild,
                f.servicePack, f.is64Bit ? "64-bit" : "32-bit");
    std::printf("user:             %s%s\n", U(f.userName).c_str(),
                f.administrator ? " (administrator)" : "");
    std::printf("computer:         %s\n", U(f.computerName).c_str());
    std::printf("terminal server:  %s\n", f.terminalServer ? "yes" : "no");
    return kExitOk;
}

// A null value name marks a switch that takes no value. MachineInit looks the options up by these
// exact spellings, so a renamed one must be changed in both places.
const HostOption kInitOptions[] = {
    {"--locale", "TAG",
     "en-US or ja-JP (or 0x409 or 0x411): the user and system locale, the UI language and the "
     "system code page (1252 or 932) together (default en-US)"},
    {"--codepage", "N",
     "system (ANSI) code page, one the platform converts (default: the locale's)"},
    {"--user", "NAME", "the machine's user (default User)"},
    {"--no-admin", nullptr, "the user is no administrator"},
    {"--admin", nullptr,
     "the user is an administrator again (a user named with --user is one unless --no-admin)"},
    {"--terminal-server", nullptr, "the machine is a terminal server"},
    {"--visual-styles", nullptr,
     "visual styles are on: small stand-ins of uxtheme.dll and comctl32.dll's version"},
};

} // namespace

// MachineInit reads operand 0 without a check and relies on the count of exactly one given here.
const HostVerb kMachineInitVerb = {
    "machine init",
    "DIR",
    1,
    1,
    kInitOptions,
    "create a machine root (or find an existing one)",
    "Creates a machine root in DIR: the folder tree of a Windows machine, its\n"
    "registry database and its facts.  DIR is a new folder, an empty folder\n"
    "or a machine root made before; an existing root is left as it was unless\n"
    "facts are given, which replace its stored ones.  --locale ja-JP sets up a\n"
    "Japanese machine: locales, UI language and code page 932 together.  Point\n"
    "ZELP_MACHINE at DIR to use it.",
    MachineInit};

const HostVerb kMachineShowVerb = {
    "machine show",
    "",
    0,
    0,
    {},
    "show the facts of the machine root",
    "Shows the facts of the machine root named by ZELP_MACHINE: code page,\n"
    "locales, Windows version, user and computer.",
    MachineShow};

} // namespace zelp::host
