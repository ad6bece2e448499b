// zelphost: plays the platform's callers (spooler, GDI, applications) on a
// machine root.  This file registers the verbs and dispatches to them.
#include "host/host.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

using namespace zelp::host;

// Every verb of the host, in the order the usage lists them.
// clang-format off
const HostVerb* const kVerbs[] = {
    &kMachineInitVerb,
    &kMachineShowVerb,
    &kPrinterAddVerb,
    &kPrinterListVerb,
    &kPrinterShowVerb,
    &kDescriptionCheckVerb,
    &kDescriptionDumpVerb,
    &kSettingsVerb,
    &kDevmodeVerb,
    &kLockVerb,
    &kPluginsVerb,
    &kJobControlVerb,
    &kGdiVerb,
    &kJobHeaderVerb,
    &kJobDecodeVerb,
    &kJobRenderVerb,
    &kDevcapsVerb,
    &kUiMessageVerb,
    &kUiDialogVerb,
    &kUiFilesVerb,
    &kUiPagesVerb,
    &kUiControlsVerb,
    &kUiPageVerb,
    &kUiPictureVerb,
    &kUiBmpVerb,
    &kUiSubdialogVerb,
    &kPresetListVerb,
    &kPresetSaveVerb,
    &kPresetLoadVerb,
    &kPresetRenameVerb,
    &kPresetDeleteVerb,
    &kStampListVerb,
    &kCustomSizeListVerb,
    &kCommitVerb,
    &kSettingsFileSaveVerb,
    &kSettingsFileLoadVerb,
    &kSettingsFileShowVerb,
    &kPrintVerb,
    &kDeviceAttachVerb,
    &kDeviceQueryVerb,
    &kPullVerb,
    &kMachineServerConfigVerb,
    &kInstallFilesVerb,
    &kScenarioExportVerb,
    &kScenarioDeleteVerb,
    &kDefaultSectionVerb,
    &kPrinterEventVerb,
    &kPrinterUpgradeVerb,
    &kDocpropsVerb,
    &kConvertVerb,
    &kSheetDocumentVerb,
    &kSheetDeviceVerb,
    &kPrinterSetupVerb,
    &kPrinterFirstUseVerb,
    &kBatchShowVerb,
    &kApiCapsVerb,
    &kApiDevmodeVerb,
    &kExcDevmodeVerb,
    &kExcIniVerb,
    &kExcBaseVerb,
    &kFormListVerb,
    &kFormAddVerb,
    &kFormDeleteVerb,
};
// clang-format on

std::string FirstWord(const char* words) {
    std::string w = words;
    return w.substr(0, w.find(' '));
}

std::string SecondWord(const char* words) {
    std::string w = words;
    std::size_t space = w.find(' ');
    return space == std::string::npos ? std::string() : w.substr(space + 1);
}

void Usage(std::FILE* out, const std::string& group = {}) {
    std::fprintf(out, "usage: zelphost %s%sCOMMAND [ARGUMENT...] [OPTION...]\n\ncommands:\n",
                 group.c_str(), group.empty() ? "" : " ");
    for (const HostVerb* v : kVerbs) {
        if (!group.empty() && FirstWord(v->words) != group)
            continue;
        std::string left = std::string(v->words) + " " + v->operands;
        std::fprintf(out, "  %-34s %s\n", left.c_str(), v->summary);
    }
    std::fprintf(out, "\nThe machine root is the folder named by ZELP_MACHINE (machine init takes\n"
                      "the folder instead).  'zelphost COMMAND --help' describes a command.\n"
                      "Exit status: 0 success, 1 failure, 2 wrong usage.\n");
}

int RunVerb(const HostVerb& verb, const std::vector<std::string>& rest) {
    HostArgs args;
    int rc = ParseVerbArgs(verb, rest, args);
    if (rc < 0)
        return kExitOk; // help was printed
    if (rc != kExitOk)
        return rc;
    return verb.run(args);
}

bool IsHelp(const std::string& a) {
    return a == "--help" || a == "-h" || a == "help";
}

int Main(const std::vector<std::string>& args) {
    if (args.empty()) {
        Usage(stderr);
        return kExitUsage;
    }
    if (args[0] == "--version") {
        if (args.size() > 1) {
            std::fprintf(stderr, "zelphost: unexpected argument '%s' after --version\n",
                         args[1].c_str());
            return kExitUsage;
        }
        std::printf("zelphost %s\n", ZELP_HOST_VERSION);
        return kExitOk;
    }
    std::vector<std::string> words = args;
    bool help = false;
    if (IsHelp(words[0])) {
        if (words.size() == 1) {
            Usage(stdout);
            return kExitOk;
        }
        help = true; // "help printer add" is "printer add --help"
        words.erase(words.begin());
    }
    if (words[0].rfind("-", 0) == 0) {
        std::fprintf(stderr, "zelphost: unknown option '%s'\nTry 'zelphost --help'.\n",
                     words[0].c_str());
        return kExitUsage;
    }
    bool group = false;
    for (const HostVerb* v : kVerbs) {
        if (FirstWord(v->words) != words[0])
            continue;
        group = true;
        const std::string second = SecondWord(v->words);
        if (second.empty()) {
            if (help) {
                PrintVerbHelp(*v, stdout);
                return kExitOk;
            }
            return RunVerb(*v, {words.begin() + 1, words.end()});
        }
        if (words.size() >= 2 && words[1] == second) {
            if (help) {
                PrintVerbHelp(*v, stdout);
                return kExitOk;
            }
            return RunVerb(*v, {words.begin() + 2, words.end()});
        }
    }
    if (!group) {
        std::fprintf(stderr, "zelphost: unknown command '%s'\nTry 'zelphost --help'.\n",
                     words[0].c_str());
        return kExitUsage;
    }
    if (help || (words.size() >= 2 && IsHelp(words[1]))) {
        Usage(stdout, words[0]);
        return kExitOk;
    }
    if (words.size() < 2) {
        std::fprintf(stderr, "zelphost %s: missing command\n", words[0].c_str());
        Usage(stderr, words[0]);
        return kExitUsage;
    }
    std::fprintf(stderr, "zelphost %s: unknown command '%s'\n", words[0].c_str(), words[1].c_str());
    Usage(stderr, words[0]);
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Main(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        return Fail(std::string("unexpected failure: ") + e.what());
    } catch (...) {
        return Fail("unexpected failure");
    }
}
