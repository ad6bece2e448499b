// zelphost: plays the platform's callers (spooler, GDI, applications) on a
// machine root.  This file registers the verbs and dispatches to them.
#include "host/host.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

using namespace zelp::host;

// Every verb of the host, in the order of the verb table.
std::vector<const HostVerb*> AllVerbs() {
    std::vector<const HostVerb*> verbs;
    for (const VerbGroup& g : VerbGroups())
        for (const VerbEntry& e : g.entries)
            verbs.push_back(e.verb);
    return verbs;
}

// With no space in the words, find gives npos and substr returns the whole string, so "options"
// comes back as it is.
std::string FirstWord(const char* words) {
    std::string w = words;
    return w.substr(0, w.find(' '));
}

// Everything after the first space: "job cancel" gives "cancel". An empty result marks a verb of
// one word, which Main dispatches without looking at a second argument.
std::string SecondWord(const char* words) {
    std::string w = words;
    std::size_t space = w.find(' ');
    return space == std::string::npos ? std::string() : w.substr(space + 1);
}

int RunVerb(const HostVerb& verb, const std::vector<std::string>& rest) {
    HostArgs args;
    int rc = ParseVerbArgs(verb, rest, args);
    // The negative code has to be tested before the general one below, or printed help would end
    // the command with a negative exit code.
    if (rc < 0)
        return kExitOk; // help was printed
    if (rc != kExitOk)
        return rc;
    // Reached only when parsing succeeded, so a rejected command line or a request for help notes
    // no operands.
    NoteOperands(args.operands);
    return verb.run(args);
}

// The words other tools use for a command (lpadmin -x, rm, ls), with the
// command they stand for here; told as a near miss, not taken.
struct OtherWord {
    const char* group;
    const char* word;
    const char* command;
};
// Main looks here only once the group is known and the command in it is not, and both words must
// match exactly: "printer create" is told "printer add", while "job create" gets just the
// near-miss search.
constexpr OtherWord kOtherWords[] = {
    {"printer", "remove", "delete"}, {"printer", "rm", "delete"},  {"printer", "del", "delete"},
    {"printer", "ls", "list"},       {"printer", "create", "add"}, {"printer", "info", "show"},
    {"job", "rm", "cancel"},         {"job", "remove", "cancel"},  {"job", "delete", "cancel"},
    {"job", "ls", "list"},
};

// The commands of the CUPS shell tools, and what does their work here.
struct ShellTool {
    const char* tool;
    const char* command;
};
constexpr ShellTool kShellTools[] = {
    {"cancel", "job cancel"}, {"lprm", "job cancel"}, {"lpstat", "job list"},
    {"lp", "print"},          {"lpr", "print"},       {"lpoptions", "options"},
};

bool IsHelp(const std::string& a) {
    return a == "--help" || a == "-h" || a == "help";
}

// Settles the global forms first (no arguments, --version, help), then looks for a verb by its
// first word and, where it has one, its second. What falls through the search is either an unknown
// first word or a group with a missing or unknown command, and each gets its own message.
int Main(const std::vector<std::string>& args) {
    if (args.empty()) {
        PrintUsage(stderr);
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
    // A copy, because the help form below drops its first word.
    std::vector<std::string> words = args;
    bool help = false;
    if (IsHelp(words[0])) {
        if (words.size() == 1) {
            PrintUsage(stdout);
            return kExitOk;
        }
        if (words.size() == 2 && words[1] == "--markdown") {
            PrintHostDoc(stdout);
            return kExitOk;
        }
        help = true; // "help printer add" is "printer add --help"
        // At least one word is left, since a lone help word has returned above, so words[0] stays
        // valid.
        words.erase(words.begin());
    }
    // Looking back from position 0 makes this a prefix test. It must follow the help check, as
    // "--help" and "-h" begin with a dash too.
    if (words[0].rfind("-", 0) == 0) {
        std::fprintf(stderr, "zelphost: unknown option '%s'\nTry 'zelphost --help'.\n",
                     words[0].c_str());
        return kExitUsage;
    }
    // Tells, after the loop, an unknown first word from a known group whose command did not match.
    bool group = false;
    const std::vector<const HostVerb*> verbs = AllVerbs();
    for (const HostVerb* v : verbs) {
        if (FirstWord(v->words) != words[0])
            continue;
        group = true;
        const std::string second = SecondWord(v->words);
        // A verb of one word matches at once, and the next argument is already its operand:
        // "options NAME" passes {NAME}. "printer add X" passes {X} further down.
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
        std::vector<std::string> known;
        for (const HostVerb* v : verbs) {
            known.push_back(v->words);
            known.push_back(FirstWord(v->words));
        }
        // "printer ad" and "printerr add" are near "printer add".
        const std::string asked = words.size() >= 2 ? words[0] + " " + words[1] : words[0];
        std::string hint = DidYouMean(asked, known);
        if (hint.empty())
            hint = DidYouMean(words[0], known);
        // An exact tool name overrides the near-miss hint: "lprm" is told "job cancel" whatever
        // DidYouMean found.
        for (const ShellTool& tool : kShellTools)
            if (words[0] == tool.tool)
                hint = std::string(" (did you mean '") + tool.command + "'?)";
        std::fprintf(stderr, "zelphost: unknown command '%s'%s\nTry 'zelphost --help'.\n",
                     words[0].c_str(), hint.c_str());
        return kExitUsage;
    }
    // Covers "help printer", "printer --help" and also "help printer nosuch": all print the
    // group's usage to stdout and succeed.
    if (help || (words.size() >= 2 && IsHelp(words[1]))) {
        PrintUsage(stdout, words[0]);
        return kExitOk;
    }
    if (words.size() < 2) {
        std::fprintf(stderr, "zelphost %s: missing command\n", words[0].c_str());
        PrintUsage(stderr, words[0]);
        return kExitUsage;
    }
    std::vector<std::string> known;
    for (const HostVerb* v : verbs)
        if (FirstWord(v->words) == words[0])
            known.push_back(SecondWord(v->words));
    std::string hint = DidYouMean(words[1], known);
    // Runs after DidYouMean so that a listed word replaces its guess: "job rm" is answered with
    // "job cancel".
    for (const OtherWord& other : kOtherWords)
        if (words[0] == other.group && words[1] == other.word)
            hint = std::string(" (did you mean '") + other.group + " " + other.command + "'?)";
    std::fprintf(stderr, "zelphost %s: unknown command '%s'%s\n", words[0].c_str(),
                 words[1].c_str(), hint.c_str());
    PrintUsage(stderr, words[0]);
    return kExitUsage;
}

} // namespace

namespace zelp::host {

// Takes the words without the program name. Nothing is caught here, so an exception passes to the
// caller.
int RunHostCommand(const std::vector<std::string>& words) {
    return Main(words);
}

} // namespace zelp::host

int main(int argc, char** argv) {
    try {
        return Main(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        return Fail(std::string("unexpected failure: ") + e.what());
    } catch (...) {
        return Fail("unexpected failure");
    }
}
