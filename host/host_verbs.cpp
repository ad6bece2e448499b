// The host's verb table: every command in its group, with the examples its
// help ends with.  The usage, each command's help and docs/host.md are all
// printed from this one table, so that none of them can drift.
#include "host/host.h"
#include "host/host_shell.h"
#include "host/ui_page_script.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

// The column at which summaries start in the usage, counted from 0. It is both the width the
// commands are padded to and the indent of a summary's further lines, which leaves 50 of the 80
// columns for the text.
constexpr std::size_t kCommandColumn = 30;

// The lines before the examples when they run as one tour: a scratch
// folder for everything the tour writes and a fresh machine root in it.
constexpr const char* kTourStart =
    "zelp=$PWD                            # the checkout, after make demo\n"
    "export PATH=\"$zelp/build/bin:$PATH\"\n"
    "cd \"$(mktemp -d)\"                    # a scratch folder\n"
    "export ZELP_MACHINE=\"$PWD/machine\"   # a fresh machine root in it\n";

// An entry refers to this function by its address, and PrintHostDoc uses that address as the key
// that tells which commands share a list. Commands with the same actions must therefore name the
// same function; a second function returning the same text would be printed as another list.
std::string PageActions() {
    return "Actions of the script:\n" + ScriptActionsHelp(true);
}

// The counterpart of PageActions for scripts that drive a dialog rather than a property page;
// ScriptActionsHelp picks the list by its argument. It is a function of its own so that
// PrintHostDoc gives each of the two lists once.
std::string WindowActions() {
    return "Steps of the script:\n" + ScriptActionsHelp(false);
}

// clang-format off
const std::vector<VerbGroup>& Groups() {
    // Order matters here: PrintHostDoc prints the examples as one shell session, so a file must be
    // made before it is used. docprops writes app.dm before convert reads it, devmode writes
    // copies.dm before print takes it, and sheet document makes ok.script for sheet device. Each
    // entry holds a verb's address, its examples without a final newline and, for some, the
    // function that gives more help; left out, that is null. Backslashes are doubled for C++:
    // '\\\\SRV' here is '\\SRV' in the shell, and three of them before an n are a shell line
    // continuation.
    static const std::vector<VerbGroup> groups = {
        {"machine", {
            {&kMachineInitVerb,
             "zelphost machine init \"$ZELP_MACHINE\"\n"
             "zelphost machine init \"$PWD/ja\" --locale ja-JP"},
            {&kMachineShowVerb,
             "zelphost machine show\n"
             "ZELP_MACHINE=\"$PWD/ja\" zelphost machine show"},
            {&kMachineServerConfigVerb, "zelphost machine server-config on"},
        }},
        {"printer", {
            {&kPrinterAddVerb,
             "zelphost printer add \"ZELP Sample 186\" --driver-dir \"$zelp/data/sample\"\n"
             "zelphost printer add \"ZELP Bidi\" --driver-dir \"$zelp/data/sample\" --bidi"},
            {&kPrinterListVerb, "zelphost printer list"},
            {&kPrinterShowVerb, "zelphost printer show \"ZELP Sample 186\""},
            {&kDescriptionCheckVerb, "zelphost description check \"$zelp/data/sample/ZLP186.ZPD\""},
            {&kDescriptionDumpVerb, "zelphost description dump \"ZELP Sample 186\""},
            {&kPrinterEventVerb, "zelphost printer event \"ZELP Sample 186\" initialize"},
            {&kPrinterUpgradeVerb, "zelphost printer upgrade \"ZELP Sample 186\""},
            {&kPrinterSetupVerb, "zelphost printer setup \"ZELP Sample 186\" --type 1"},
            {&kPrinterFirstUseVerb, "zelphost printer first-use \"ZELP Sample 186\""},
            {&kInstallFilesVerb, "zelphost install files \"ZELP Sample 186\""},
            {&kDeviceAttachVerb,
             "printf '[Device]\\nModel=ZLP186\\nTrays=3,5\\nMemory=262144\\n' > device.ini\n"
             "zelphost device attach \"ZELP Bidi\" device.ini"},
            {&kDeviceQueryVerb, "zelphost device query \"ZELP Bidi\""},
            {&kDeviceSetVerb,
             "zelphost device set \"ZELP Sample 186\" Duplex=on zdmPrinterMemory=RAM512"},
            {&kPullVerb,
             "zelphost machine init \"$PWD/ts\" --terminal-server\n"
             "ZELP_MACHINE=\"$PWD/ts\" zelphost printer add Hall --server '\\\\SRV' \\\n"
             "    --driver-dir \"$zelp/data/sample\"\n"
             "ZELP_MACHINE=\"$PWD/ts\" zelphost machine server-config on\n"
             "ZELP_MACHINE=\"$PWD/ts\" zelphost pull '\\\\SRV\\Hall'"},
            {&kJobControlVerb, "zelphost jobcontrol \"ZELP Sample 186\""},
            {&kPluginsVerb, "zelphost plugins iZELPFilter --printer \"ZELP Sample 186\""},
            {&kPrinterDeleteVerb,
             "zelphost printer add Spare --driver-dir \"$zelp/data/sample\"\n"
             "zelphost printer delete Spare"},
        }},
        {"settings and device modes", {
            {&kSettingsVerb,
             "zelphost settings \"ZELP Sample 186\"\n"
             "zelphost settings \"ZELP Sample 186\" dmCopies ZPD_zdmTSE 723"},
            {&kOptionsVerb,
             "zelphost options \"ZELP Sample 186\"\n"
             "zelphost options \"ZELP Sample 186\" dmOrientation dmDefaultSource\n"
             "zelphost options \"ZELP Sample 186\" 8 --json"},
            {&kDocpropsVerb,
             "zelphost docprops \"ZELP Sample 186\" --out app.dm\n"
             "zelphost docprops \"ZELP Sample 186\" --in app.dm --out out.dm"},
            {&kDevmodeVerb,
             "zelphost devmode \"ZELP Sample 186\" --set dmCopies=5 --set dmPaperSize=A4\n"
             "zelphost devmode \"ZELP Sample 186\" --set dmOrientation=landscape \\\n"
             "    --set dmDefaultSource=TRAY2\n"
             "zelphost devmode \"ZELP Sample 186\" --merge app.dm --out merged.dm\n"
             "zelphost devmode \"ZELP Sample 186\" --set dmCopies=3 --out copies.dm"},
            {&kConvertVerb, "zelphost convert \"ZELP Sample 186\" --in app.dm --out new.dm"},
            {&kLockVerb, "zelphost lock \"ZELP Sample 186\" dmColor on"},
            {&kCommitVerb, "zelphost commit \"ZELP Sample 186\""},
            {&kDevcapsVerb,
             "zelphost devcaps \"ZELP Sample 186\" papers\n"
             "zelphost devcaps \"ZELP Sample 186\" DC_NUP"},
        }},
        {"printing and jobs", {
            {&kGdiVerb, "zelphost gdi \"ZELP Sample 186\""},
            {&kPrintVerb,
             "zelphost print \"ZELP Sample 186\" --pages 3\n"
             "zelphost print \"ZELP Sample 186\" --devmode copies.dm\n"
             "zelphost print \"ZELP Sample 186\" --set dmCopies=3 --set dmPaperSize=A3 \\\n"
             "    --set zdmFuncSelectDuplex=on \\\n"
             "    --set zdmFuncSelectNup=on --set zdmNUPType=UP2"},
            {&kJobDecodeVerb,
             "zelphost job decode 'C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL'\n"
             "zelphost job decode 'C:\\Windows\\System32\\spool\\PRINTERS\\00002.SPL' --codes"},
            {&kJobHeaderVerb,
             "zelphost job header \"ZELP Sample 186\"\n"
             "zelphost job header \"ZELP Sample 186\" --settings\n"
             "zelphost job header 'C:\\Windows\\System32\\spool\\PRINTERS\\00002.SPL'\n"
             "zelphost job header 3"},
            {&kJobRenderVerb,
             "zelphost job render 'C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL' \\\n"
             "    --page 1 --out page.png"},
            {&kJobListVerb, "zelphost job list\nzelphost job list \"ZELP Sample 186\""},
            {&kJobCancelVerb, "zelphost job cancel 2\nzelphost job cancel --all"},
        }},
        {"interface", {
            {&kUiPagesVerb, "zelphost ui pages \"ZELP Sample 186\""},
            {&kUiControlsVerb, "zelphost ui controls \"ZELP Sample 186\" 1002"},
            {&kUiPageVerb,
             "printf 'select 2017 41\\nok\\n' > page.script\n"
             "zelphost ui page \"ZELP Sample 186\" 1002 --script page.script",
             PageActions},
            {&kUiPictureVerb,
             "zelphost ui picture \"ZELP Sample 186\" 1003 2085 --png nup.png"},
            {&kUiBmpVerb,
             "printf 'BM:\\0\\0\\0\\0\\0\\0\\0\\066\\0\\0\\0(\\0\\0\\0\\001\\0\\0\\0\\001\\0\\0\\0\\001\\0\\030\\0' \\\n"
             "    > \"$ZELP_MACHINE/c/users/logo.bmp\"\n"
             "printf '\\0\\0\\0\\0\\004\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\377\\0\\0\\0' \\\n"
             "    >> \"$ZELP_MACHINE/c/users/logo.bmp\"\n"
             "zelphost ui bmp 'C:\\Users\\logo.bmp'"},
            {&kUiMessageVerb, "zelphost ui message \"ZELP Sample 186\" 10026 --answer cancel"},
            {&kUiDialogVerb,
             "zelphost ui dialog \"ZELP Sample 186\" 4006 --sheet --png sheet.png",
             WindowActions},
            {&kUiFilesVerb,
             "printf 'type 1152 office.zst\\nclick IDOK\\n' > save.script\n"
             "zelphost ui files --save 'C:\\Users' --script save.script",
             WindowActions},
            {&kUiSubdialogVerb,
             "printf 'click IDCANCEL\\n' > cancel.script\n"
             "zelphost ui subdialog \"ZELP Sample 186\" 4009 --script cancel.script",
             WindowActions},
            {&kSheetDocumentVerb,
             "printf 'ok\\n' > ok.script\n"
             "zelphost sheet document \"ZELP Sample 186\" --script ok.script --png pages\n"
             "zelphost sheet document \"ZELP Sample 186\" --in app.dm --script ok.script \\\n"
             "    --out sheet.dm\n"
             "zelphost print \"ZELP Sample 186\" --devmode sheet.dm",
             PageActions},
            {&kSheetDeviceVerb,
             "zelphost sheet device \"ZELP Sample 186\" --script ok.script",
             PageActions},
        }},
        {"application interfaces", {
            {&kApiCapsVerb, "zelphost api caps \"ZELP Sample 186\" 0"},
            {&kApiDevmodeVerb, "zelphost api devmode \"ZELP Sample 186\" --flags 2"},
            {&kExcDevmodeVerb, "zelphost exc devmode \"ZELP Sample 186\""},
            {&kExcIniVerb, "zelphost exc ini \"ZELP Sample 186\""},
            {&kExcBaseVerb,
             "printf '@PJL SET APLPAGESIZE = A4 \\r\\n' > base.txt\n"
             "printf '@PJL SET APLPAGELAYOUT = PORTRAIT \\r\\n' >> base.txt\n"
             "printf '@PJL SET PAPER = A4 \\r\\n@PJL SET TRAY = TRAY1 \\r\\n' >> base.txt\n"
             "zelphost exc base \"ZELP Sample 186\" base.txt \\\n"
             "    --update '@PJL SET APLPAGELAYOUT = LANDSCAPE' --values APLPAGELAYOUT"},
        }},
        {"files and lists", {
            {&kSettingsFileSaveVerb,
             "zelphost settings-file save \"ZELP Sample 186\" 'C:\\Users\\office.zst'"},
            {&kSettingsFileShowVerb, "zelphost settings-file show 'C:\\Users\\office.zst'"},
            {&kSettingsFileLoadVerb,
             "zelphost settings-file load \"ZELP Sample 186\" 'C:\\Users\\office.zst'"},
            {&kScenarioExportVerb,
             "zelphost scenario export \"ZELP Sample 186\" 'C:\\Users\\scene.zst'"},
            {&kScenarioDeleteVerb,
             "zelphost scenario delete \"ZELP Sample 186\" 'C:\\Users\\scene.zst'"},
            {&kDefaultSectionVerb, "zelphost default-section \"ZELP Sample 186\" show"},
            {&kPresetSaveVerb,
             "zelphost preset save \"ZELP Sample 186\" Draft --comment fast\n"
             "zelphost preset save \"ZELP Sample 186\" Four --set zdmFuncSelectNup=on \\\n"
             "    --set zdmNUPType=UP4"},
            {&kPresetListVerb, "zelphost preset list \"ZELP Sample 186\""},
            {&kPresetLoadVerb,
             "zelphost preset load \"ZELP Sample 186\" Draft\n"
             "zelphost print \"ZELP Sample 186\" --preset Four"},
            {&kPresetRenameVerb, "zelphost preset rename \"ZELP Sample 186\" Draft Quick"},
            {&kPresetDeleteVerb, "zelphost preset delete \"ZELP Sample 186\" Quick"},
            {&kStampListVerb, "zelphost stamp list \"ZELP Sample 186\""},
            {&kCustomSizeListVerb, "zelphost custom-size list \"ZELP Sample 186\""},
            {&kFormAddVerb,
             "zelphost form add \"ZELP Sample 186\" \"Postcard Wide\" --size 120x180"},
            {&kFormListVerb, "zelphost form list \"ZELP Sample 186\" --user"},
            {&kFormDeleteVerb, "zelphost form delete \"ZELP Sample 186\" \"Postcard Wide\""},
            {&kBatchShowVerb, "zelphost batch show"},
            {&kRunVerb,
             "printf 'job list\\nprint \"ZELP Sample 186\" --quiet\\n' > jobs.run\n"
             "zelphost run jobs.run"},
        }},
    };
    return groups;
}
// clang-format on

// "files and lists" as a heading: "Files and lists".
std::string Capital(const char* title) {
    std::string text = title;
    // Only ASCII small letters are raised, by plain arithmetic and without regard to the locale.
    // The test for empty comes first, so an empty title comes back as it is.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

} // namespace

// Hands out the table itself, not a copy. It is built at the first call and lives until the
// program ends, so references and pointers into it stay good.
const std::vector<VerbGroup>& VerbGroups() {
    return Groups();
}

// The verb is found by its address, not by its words, so callers must pass the verb object the
// table names; a copy of it would not be found. Returns null for a verb that stands in no group,
// which callers must expect.
const VerbEntry* FindVerbEntry(const HostVerb& verb) {
    for (const VerbGroup& g : Groups())
        for (const VerbEntry& e : g.entries)
            if (e.verb == &verb)
                return &e;
    return nullptr;
}

// `group` is the first word of the commands wanted, not the title of a table group; "" prints them
// all. "install" lists "install files" under the heading Printer and leaves out the commands there
// that start with another word. A word no command starts with gives no heading at all, only the
// usage line and the closing text.
void PrintUsage(std::FILE* out, const std::string& group) {
    // The blank after the group is printed only when there is one: "usage: zelphost install
    // COMMAND ..." but "usage: zelphost COMMAND ...".
    std::fprintf(out, "usage: zelphost %s%sCOMMAND [ARGUMENT...] [OPTION...]\n", group.c_str(),
                 group.empty() ? "" : " ");
    if (group.empty())
        std::fprintf(out, "\nPlays the spooler, GDI and applications for the ZELP printer\n"
                          "drivers on a machine root, a folder that holds one machine.\n");
    for (const VerbGroup& g : Groups()) {
        // The heading waits for the first command that passes the filter below, so a group of
        // which nothing is listed leaves no empty heading behind.
        bool heading = false;
        for (const VerbEntry& e : g.entries) {
            const std::string words = e.verb->words;
            // The whole first word is compared, not a prefix, so "job" does not bring in a command
            // whose first word is "jobcontrol". A command of one word has no blank: find gives
            // npos, substr then takes all of it, and the command counts as a group of its own.
            if (!group.empty() && words.substr(0, words.find(' ')) != group)
                continue;
            if (!heading)
                std::fprintf(out, "\n%s:\n", Capital(g.title).c_str());
            heading = true;
            // The left side is two blanks, the command and its operands; operands must be "" and
            // not null when a command takes none, as the first character is read here. "  install
            // files NAME" is 20 columns and is padded to 30. A left side of 29 still leaves one
            // blank before the summary, while one of 30 would touch it and so gets a line to
            // itself.
            std::string left =
                "  " + words + (*e.verb->operands != '\0' ? " " : "") + e.verb->operands;
            // A long synopsis stands alone, its summary on the next line.
            if (left.size() >= kCommandColumn)
                left += "\n" + std::string(kCommandColumn, ' ');
            else
                left.resize(kCommandColumn, ' ');
            // Both arguments are the same column because the summary always starts there, whether
            // after the padding or on a line of its own. "install the driver's files and default
            // presets and qualities" is 60 columns: the first line takes it up to the second
            // "and", exactly 50, and "qualities" goes to the next line under it.
            std::fprintf(out, "%s%s\n", left.c_str(),
                         WrapText(e.verb->summary, kCommandColumn, kCommandColumn).c_str());
        }
    }
    // Printed for one group as well as for the full usage, so this text must hold for every
    // command. It is itself the format string: a percent sign added to it would have to be
    // doubled.
    std::fprintf(out, "\nThe machine root is the folder named by ZELP_MACHINE (machine init\n"
                      "takes the folder instead).  A FILE is a path of this host or of the\n"
                      "machine (C:\\...).  'zelphost COMMAND --help' describes a command.\n"
                      "Exit status: 0 success, 1 failure, 2 wrong usage, 130 interrupted.\n"
                      "\nExamples:\n"
                      "  zelphost machine init /tmp/m\n"
                      "  ZELP_MACHINE=/tmp/m zelphost printer add --help\n");
}

// What a person who knows CUPS' shell tools types here for each of theirs.
constexpr char kFromCups[] =
    "## From CUPS\n\n"
    "What lp, lpstat, lpoptions and cancel do, typed here (P is the printer's\n"
    "name, quoted).  A --set of lp's own words (sides=, media=, copies=,\n"
    "number-up=, ...), lp's -n and -o, cancel's -a and an installed option's\n"
    "name given to a document command are refused with the settings or the\n"
    "command that do the same here, judged with the other settings of the\n"
    "command (the long edge of a landscape page is another binding).\n\n"
    "| task | CUPS | here |\n"
    "|---|---|---|\n"
    "| list the printers | `lpstat -p` | `zelphost printer list` |\n"
    "| see a printer's options | `lpoptions -p P -l` | `zelphost options P` |\n"
    "| print with options | `lp -d P -n 3 -o sides=two-sided-long-edge` | "
    "`zelphost print P --set dmCopies=3 --set zdmFuncSelectDuplex=on --set "
    "zdmDuplexType=LEFT` |\n"
    "| see the queue | `lpstat -o` | `zelphost job list` |\n"
    "| cancel a job, all of one's own | `cancel 3`, `cancel -a` | `zelphost job cancel 3`, "
    "`zelphost job cancel --all` |\n"
    "| keep settings and print with them | `lpoptions -p P -o number-up=4` | "
    "`zelphost preset save P Four --set zdmFuncSelectNup=on --set zdmNUPType=UP4`, then "
    "`zelphost print P --preset Four` |\n"
    "| read a job | (the spool file) | `zelphost job header 3`, `zelphost job decode 3` |\n"
    "| set an installed option | `lpadmin -p P -o Option=True` | "
    "`zelphost device set P FinMF=on` |\n";

// Writes the whole Markdown page in three passes over the table: the examples as one shell block,
// a short list of the commands by group, then a section with the help of each command. The fences
// are opened and closed by separate prints, so a print added between them lands inside a code
// block.
void PrintHostDoc(std::FILE* out) {
    // The text ends by opening the sh block and putting the tour's first lines into it; the block
    // stays open through the loop below, which adds the examples.
    std::fprintf(out,
                 "# zelphost\n\n"
                 "<!-- Written by `zelphost help --markdown` from the host's verb table;\n"
                 "     scripts/host-doc.sh writes it again. -->\n\n"
                 "`zelphost` plays the spooler, GDI and applications on a machine root, a\n"
                 "folder that holds one simulated Windows machine.  Every command below is\n"
                 "printed from the same table as `zelphost --help` and `zelphost COMMAND\n"
                 "--help`.\n\n"
                 "## A tour\n\n"
                 "Every command's examples, one after the other.  From the checkout, after\n"
                 "`make demo`, the lines run as pasted, top to bottom: each input is made by\n"
                 "an earlier line or shipped in the checkout, and everything is written to a\n"
                 "fresh scratch folder (`scripts/host-tour.sh` runs them and stops at the\n"
                 "first failure).\n\n"
                 "```sh\n%s",
                 kTourStart);
    for (const VerbGroup& g : Groups()) {
        // Inside the shell block the "#" makes the group's title a shell comment, not a Markdown
        // heading, so the block still runs when pasted. The title is printed as the table has it,
        // without Capital.
        std::fprintf(out, "\n# %s\n", g.title);
        for (const VerbEntry& e : g.entries)
            std::fprintf(out, "%s\n", e.examples);
    }
    // Closes the shell block before any Markdown follows; without it the CUPS table and the
    // headings would be shown as code.
    std::fprintf(out, "```\n\n%s\n## Commands\n\n", kFromCups);
    for (const VerbGroup& g : Groups()) {
        std::fprintf(out, "- %s:", Capital(g.title).c_str());
        // The first command follows the colon after a blank and the later ones after a comma, so
        // the list needs no trimming at its end: "- Printer: `a`, `b`".
        const char* sep = " ";
        for (const VerbEntry& e : g.entries) {
            std::fprintf(out, "%s`%s`", sep, e.verb->words);
            sep = ", ";
        }
        std::fprintf(out, "\n");
    }
    // A list of a script's actions several commands take is given once, by
    // the first of them; the others name it.
    std::map<std::string (*)(), const char*> given;
    // This pass must keep the table's order, since the first command met with a list of actions is
    // the one that prints it and the later ones refer back to it.
    for (const VerbGroup& g : Groups()) {
        std::fprintf(out, "\n## %s\n", Capital(g.title).c_str());
        for (const VerbEntry& e : g.entries) {
            // The period is added here, so a summary in a verb must not end with one; the usage
            // prints the same summary without it. The fence opened at the end holds the command's
            // help and is closed after PrintVerbHelp.
            std::fprintf(out, "\n### zelphost %s\n\n%s.\n\n```\n", e.verb->words, e.verb->summary);
            std::fflush(out);
            // emplace adds the function only when it is not in the map yet and otherwise gives the
            // entry already there, so `first` names the first command that uses this list in both
            // cases. A command without further help gets end().
            const auto first =
                e.more != nullptr ? given.emplace(e.more, e.verb->words).first : given.end();
            // The pointers are compared, not the texts: the map keeps the very words pointer of
            // the verb that put the entry in, so equality means this is that verb. The ui page
            // entry is the first with PageActions and passes null; sheet document and sheet device
            // come later and pass the words of ui page, the place where the list was given.
            PrintVerbHelp(*e.verb, out,
                          first != given.end() && first->second != e.verb->words ? first->second
                                                                                 : nullptr);
            std::fprintf(out, "```\n");
        }
    }
}

} // namespace zelp::host
