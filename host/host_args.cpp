// The command line of one verb: options checked before anything is done,
// operands counted, help printed on request.
#include "host/host.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zelp::host {
namespace {

// Names are compared whole and with case, so an abbreviated option is not found. The result points
// into verb.options and is valid as long as that list is; null means the verb has no such option.
const HostOption* FindOption(const HostVerb& verb, std::string_view name) {
    for (const HostOption& o : verb.options) {
        if (name == o.name)
            return &o;
    }
    return nullptr;
}

bool IsHelp(const std::string& a) {
    return a == "--help" || a == "-h";
}

constexpr std::size_t kHelpColumn = 24; // where the option texts start

// The short options of lp and cancel a person brings along, with what does
// the same here; VALUE stands for the value typed with them.
struct CupsFlag {
    // Compared with the whole of HostVerb::words, so a verb of two words is written with its
    // blank, as "job cancel" is.
    const char* verb;
    // Matched as a prefix of the typed word, which lets "-n3" find "-n".
    const char* flag;
    bool takesValue;
    // The first VALUE in this text is replaced by what was typed; a text without VALUE is shown as
    // it stands.
    const char* here;
};

// lp's -o, whose line the printer's settings give (LpOptionLine).
constexpr char kLpOption[] = "-o";

// CupsFlagHint takes the first row that fits. The text of the -o row is a fallback, shown when the
// printer is unknown or LpOptionLine has no line for the value.
constexpr CupsFlag kCupsFlags[] = {
    {"print", "-n", true, "--set dmCopies=VALUE"},
    {"print", kLpOption, true,
     "--set ITEM=CHOICE with one of the settings 'zelphost options' lists"},
    {"print", "-d", true, "the printer's name as the first operand (zelphost print \"VALUE\")"},
    {"job cancel", "-a", false, "--all"},
};

// The first operand of the command line (the printer of print), the word
// at `valueAt` (a flag's value) left out; "" when there is none.
std::string FirstOperand(const HostVerb& verb, const std::vector<std::string>& words,
                         std::size_t valueAt) {
    // This walk has to split words the way ParseVerbArgs does, or a value would pass for the
    // printer. With "-o sides=x P1" and valueAt 1, "-o" is skipped as an unknown option, "sides=x"
    // as the flag's value, and "P1" is returned.
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "--")
            return i + 1 < words.size() ? words[i + 1] : "";
        if (w.size() < 2 || w[0] != '-') {
            if (i != valueAt)
                return w;
            continue;
        }
        const HostOption* o = FindOption(verb, w.substr(0, w.find('=')));
        // An option that takes a value and has no '=' uses up the next word, so that word is
        // stepped over as well.
        if (o != nullptr && o->value != nullptr && w.find('=') == std::string::npos)
            ++i; // its value
    }
    return {};
}

// "lp's -n 3 is --set dmCopies=3 here", or "" for a flag no tool has.
std::string CupsFlagHint(const HostVerb& verb, const std::string& flag,
                         const std::vector<std::string>& words, std::size_t at) {
    for (const CupsFlag& f : kCupsFlags) {
        // rfind with position 0 tests whether the typed word begins with the flag.
        if (verb.words != std::string_view(f.verb) || flag.rfind(f.flag, 0) != 0)
            continue;
        // "-n 3" or "-n3"
        std::string value = flag.substr(std::strlen(f.flag));
        // An empty value means the flag stood alone, so the next word is its value; at the end of
        // the line the letter N takes its place. A flag without a value must match exactly: "-all"
        // is not "-a".
        if (f.takesValue && value.empty())
            value = at + 1 < words.size() ? words[at + 1] : "N";
        else if (!f.takesValue && !value.empty())
            continue;
        std::string here = f.here;
        // For "-n 3" the mark is at 15 in "--set dmCopies=VALUE", and replacing its five letters
        // gives "--set dmCopies=3".
        const std::size_t mark = here.find("VALUE");
        if (mark != std::string::npos)
            here.replace(mark, 5, value);
        if (std::string_view(f.flag) == kLpOption) {
            // "-o x" has its value in the next word, which FirstOperand must not take for the
            // printer. In "-ox" the value is attached, so npos is passed and no word is left out.
            const bool separate = flag.size() == std::strlen(f.flag);
            const std::string printer =
                FirstOperand(verb, words, separate ? at + 1 : std::string::npos);
            const std::string line = printer.empty() ? "" : LpOptionLine(printer, value);
            if (!line.empty())
                here = line;
        }
        const char* tool = std::string_view(f.verb) == "print" ? "lp" : "cancel";
        return std::string(": ") + tool + "'s " + f.flag + (f.takesValue ? " " + value : "") +
               " is " + here + " here";
    }
    return {};
}

} // namespace

// An option given without a value is stored with an empty string, and that is returned rather than
// the fallback. For a repeated option this is the last value given.
std::string HostArgs::Value(std::string_view name, std::string fallback) const {
    auto it = options.find(name);
    return it != options.end() ? it->second : fallback;
}

// ParseVerbArgs fills `repeated` for repeatable options alone, so another option gives an empty
// list here even when it was typed; Value reads that one.
std::vector<std::string> HostArgs::Values(std::string_view name) const {
    auto it = repeated.find(name);
    return it != repeated.end() ? it->second : std::vector<std::string>();
}

// Returns the exit code, so that a caller can report and leave in one statement.
int UsageError(const HostVerb& verb, const std::string& message) {
    std::fprintf(stderr, "zelphost %s: %s\nTry 'zelphost %s --help'.\n", verb.words,
                 ShownMessage(message).c_str(), verb.words);
    return kExitUsage;
}

// With `sharedAt` set, the verb's additional text is cut to its heading and a pointer to the help
// of the verb named there; with null it is printed in full.
void PrintVerbHelp(const HostVerb& verb, std::FILE* out, const char* sharedAt) {
    std::string synopsis = std::string("zelphost ") + verb.words;
    for (const HostOption& o : verb.options) {
        // The value's name is appended unchecked here and in the missing option message, so a
        // required option must have a non-null `value`.
        if (o.required)
            synopsis += std::string(" ") + o.name + " " + o.value;
    }
    if (*verb.operands != '\0')
        synopsis += std::string(" ") + verb.operands;
    bool optional = false;
    for (const HostOption& o : verb.options)
        optional = optional || !o.required;
    if (optional)
        synopsis += " [OPTION...]";
    // The two sevens are the width of "usage: ", which lines up the wrapped lines under the
    // synopsis.
    std::fprintf(out, "usage: %s\n\n%s\n", WrapText(synopsis, 7, 7).c_str(), verb.help);
    const VerbEntry* entry = FindVerbEntry(verb);
    if (entry != nullptr && entry->more != nullptr && sharedAt != nullptr) {
        const std::string more = entry->more();
        std::fprintf(out, "\n%s\n",
                     WrapText(more.substr(0, more.find(':')) + ": those of " + "'zelphost " +
                                  sharedAt + " --help'.",
                              0, 0)
                         .c_str());
    } else if (entry != nullptr && entry->more != nullptr) {
        std::fprintf(out, "\n%s", entry->more().c_str());
    }
    std::fprintf(out, "\nOptions:\n");
    auto option = [out](const std::string& left, const std::string& help) {
        std::string line = "  " + left;
        // Pads to the help column but keeps at least one blank: "  -h, --help" has 12 characters
        // and grows to 24, while a left part of 30 becomes 31 and its help starts there.
        line.resize(std::max(line.size() + 1, kHelpColumn), ' ');
        std::fprintf(out, "%s%s\n", line.c_str(), WrapText(help, kHelpColumn, line.size()).c_str());
    };
    for (const HostOption& o : verb.options) {
        option(std::string(o.name) + (o.value != nullptr ? std::string(" ") + o.value : ""),
               std::string(o.help) + (o.required ? " (required)" : "") +
                   (o.repeatable ? " (may be repeated)" : ""));
    }
    option("-h, --help", "show this help");
    option("--", "what follows is an operand, even if it begins with -");
    if (entry != nullptr && entry->examples != nullptr) {
        std::fprintf(out, "\nExamples:\n");
        std::string examples = entry->examples;
        // Prints line by line to indent by two. A newline at the very end adds no empty line,
        // because `start` then equals the size and the loop stops.
        for (std::size_t start = 0; start < examples.size();) {
            std::size_t end = examples.find('\n', start);
            if (end == std::string::npos)
                end = examples.size();
            std::fprintf(out, "  %s\n", examples.substr(start, end - start).c_str());
            start = end + 1;
        }
    }
}

// Returns kExitOk when `args` is ready, -1 when help was printed and kExitUsage after a reported
// error; on the last two `args` may be half filled. It keeps a pointer to `verb`, which must
// outlive it.
int ParseVerbArgs(const HostVerb& verb, const std::vector<std::string>& words, HostArgs& args) {
    args = HostArgs();
    args.verb = &verb;
    bool operandsOnly = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& a = words[i];
        // A lone "-" and an empty word count as operands, as does everything after "--".
        if (operandsOnly || a.size() < 2 || a[0] != '-') {
            args.operands.push_back(a);
            continue;
        }
        if (a == "--") {
            operandsOnly = true;
            continue;
        }
        // Words are judged from left to right, so a mistake before --help is reported instead of
        // the help, and one after it is not seen.
        if (IsHelp(a)) {
            PrintVerbHelp(verb, stdout);
            return -1;
        }
        // The first '=' divides the word: "--set=a=b" is the option "--set" with the value "a=b".
        const std::size_t eq = a.find('=');
        const std::string name = a.substr(0, eq);
        // Words with a single dash are not looked up; they go straight to the hint for lp and
        // cancel flags, then to the spelling suggestion.
        const HostOption* o = a.rfind("--", 0) == 0 ? FindOption(verb, name) : nullptr;
        if (o == nullptr) {
            if (const std::string hint = CupsFlagHint(verb, a, words, i); !hint.empty())
                return UsageError(verb, "unknown option '" + name + "'" + hint);
            std::vector<std::string> names;
            for (const HostOption& known : verb.options)
                names.emplace_back(known.name);
            names.emplace_back("--help");
            return UsageError(verb, "unknown option '" + name + "'" + DidYouMean(name, names));
        }
        if (args.Has(name) && !o->repeatable)
            return UsageError(verb, "option " + name + " is given twice");
        if (o->value == nullptr) {
            if (eq != std::string::npos)
                return UsageError(verb, "option " + name + " takes no value");
            args.options[name] = std::string();
            continue;
        }
        std::string value;
        if (eq != std::string::npos) {
            value = a.substr(eq + 1);
        } else if (i + 1 < words.size()) {
            // The next word is taken whatever it looks like, so in "--set --help" the second word
            // is the value and no help is printed.
            value = words[++i];
        } else {
            return UsageError(verb, "option " + name + " needs a value (" + o->value + ")");
        }
        if (value.empty())
            return UsageError(verb, "option " + name + " needs a value (" + o->value + ")");
        // A repeated option overwrites its entry here, while `repeated` keeps the values in the
        // order typed.
        args.options[name] = value;
        if (o->repeatable)
            args.repeated[name].push_back(value);
    }
    // Checked after the words are read, so that --help works without the required options.
    for (const HostOption& o : verb.options) {
        if (o.required && !args.Has(o.name))
            return UsageError(verb, std::string("missing option ") + o.name + " " + o.value);
    }
    const int count = static_cast<int>(args.operands.size());
    if (count < verb.minOperands) {
        // Names the first operand that is missing: "NAME" of "NAME [ITEM...]".
        std::string synopsis = verb.operands, missing;
        std::size_t start = 0;
        // Steps through the synopsis one word per operand given, plus one. For "PRINTER FILE" with
        // one operand, the first pass takes "PRINTER" and the second "FILE", which is reported.
        for (int n = 0; n <= count && start != std::string::npos; ++n) {
            std::size_t end = synopsis.find(' ', start);
            missing = synopsis.substr(start, end == std::string::npos ? end : end - start);
            start = end == std::string::npos ? end : end + 1;
        }
        return UsageError(verb, "missing " + missing);
    }
    // A negative maximum means no limit. Past this test there is at least one operand, and
    // operands[maxOperands] is the first one too many.
    if (verb.maxOperands >= 0 && count > verb.maxOperands) {
        // "printer show ZELP Sample 186": the words make a printer's name.
        std::string joined = args.operands[0];
        // Tried where the synopsis begins with NAME. Words are joined one at a time, "ZELP Sample"
        // and then "ZELP Sample 186", and compared with the known printers after each.
        for (std::size_t i = 1;
             i < args.operands.size() && std::string(verb.operands).rfind("NAME", 0) == 0; ++i) {
            joined += " " + args.operands[i];
            for (const std::string& known : PrinterNames())
                if (joined == known)
                    return UsageError(
                        verb, "unexpected argument '" + args.operands[verb.maxOperands] +
                                  "'; quote a printer name with blanks (\"" + known + "\")");
        }
        return UsageError(verb, "unexpected argument '" + args.operands[verb.maxOperands] + "'");
    }
    return kExitOk;
}

} // namespace zelp::host
