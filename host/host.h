// The host program's commands: each verb is a HostVerb defined beside its
// code (its operands, options and help), registered in main.cpp's table.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/kernel/types.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ItemRecord;
struct SettingContext;
struct SettingsBlock;

namespace zelp::host {

// The bidirectional library's device ini.
inline constexpr const char16_t* kDeviceIni = u"C:\\Windows\\KVBIDDEV.ini";

// Exit codes of every command.
enum : int {
    kExitOk = 0,
    kExitFailure = 1, // the command ran and failed
    kExitUsage = 2,   // the command line is wrong; nothing was done
};

struct HostOption {
    const char* name;  // "--libs"
    const char* value; // what the value is ("DIR"), or null for a flag
    const char* help;
    bool required = false;
    bool repeatable = false; // may be given more than once; every value is kept
};

// The option of a listing that a program reads: its answer as JSON
// (json_text.h writes it).
inline constexpr HostOption kJsonOption{"--json", nullptr, "the same as JSON, for programs"};

struct HostArgs;

struct HostVerb {
    const char* words;    // "printer add"
    const char* operands; // synopsis of the operands, "NAME [ITEM...]"
    int minOperands;
    int maxOperands; // -1: any number
    std::span<const HostOption> options;
    const char* summary; // one line for the command list
    const char* help;    // what it does, in full
    int (*run)(const HostArgs& args);
};

// A command line after its options were checked.
struct HostArgs {
    const HostVerb* verb = nullptr;
    std::vector<std::string> operands;
    std::map<std::string, std::string, std::less<>> options; // name -> value ("" for a flag)
    // name -> every value of a repeatable option, in the order given
    std::map<std::string, std::vector<std::string>, std::less<>> repeated;

    bool Has(std::string_view name) const { return options.find(name) != options.end(); }
    // The value of an option, or fallback when it was not given.
    std::string Value(std::string_view name, std::string fallback = {}) const;
    // Every value of a repeatable option (none when it was not given).
    std::vector<std::string> Values(std::string_view name) const;
};

// Checks a verb's command line (everything after its words).  Returns
// kExitOk with args filled, kExitUsage after printing what is wrong, or -1
// after printing the verb's help to standard output (the caller exits 0).
int ParseVerbArgs(const HostVerb& verb, const std::vector<std::string>& words, HostArgs& args);
// A verb's help: usage, what it does, options, and its examples.  With
// sharedAt, what its help adds (the actions of a script) is not written
// out again: a line names the command whose help gives it (docs/host.md
// gives each list once).
void PrintVerbHelp(const HostVerb& verb, std::FILE* out, const char* sharedAt = nullptr);

// The verb table: every verb in its group, with the examples its help ends
// with (shell lines, one a line; the examples of all verbs in table order
// run as one tour on a fresh machine root) and what its help adds (the
// actions of a script).
struct VerbEntry {
    const HostVerb* verb;
    const char* examples;
    std::string (*more)() = nullptr;
};
struct VerbGroup {
    const char* title; // "printing and jobs"
    std::vector<VerbEntry> entries;
};
const std::vector<VerbGroup>& VerbGroups();
const VerbEntry* FindVerbEntry(const HostVerb& verb);
// The grouped command list (of one group's verbs when group is not empty).
void PrintUsage(std::FILE* out, const std::string& group = {});
// Every command's help as one Markdown page (docs/host.md).
void PrintHostDoc(std::FILE* out);
// Text broken at blanks so that no line passes the 80th column when its
// first line starts at firstColumn; the lines after it indented by indent.
std::string WrapText(const std::string& text, std::size_t indent, std::size_t firstColumn);

// The item table's name of a setting item ("" when the item has none).
std::string ItemTableName(const ItemRecord* record);

// What every listing, trace and message shows of a secret: a password or
// key of the item table (items marked secret there), a secret of the
// job-control component, or a text typed into a password edit.
inline constexpr const char* kSecretShown = "****";
// The machine key under which the print-notification companion lists the
// printers it watches.
inline constexpr char16_t kNotifyPrintersKey[] = u"SOFTWARE\\KAVOL\\JobDone\\Printers";
bool IsSecretItem(DWORD id);
// A secret as shown: "" when empty (nothing is set), else kSecretShown.
std::string ShownSecret(bool empty);

// Bytes read from a file, as a message may show them: printable text and
// whole UTF-8 characters as they are, every other byte (control bytes, C1
// controls, broken or stray UTF-8) as \xNN, so a damaged file cannot drive the
// terminal or hide what it holds.
std::string ShownBytes(std::string_view bytes);
// The same for a text read from a file through the platform.
std::string ShownText(std::u16string_view text);
// A message as the host prints it: ShownBytes of each line, its line breaks
// and tabs kept, so that a value echoed from a command line or a file
// cannot drive the terminal.
std::string ShownMessage(std::string_view message);

// The words every command takes for a switch, in any case: on, true, yes
// or 1 for on; off, false, no or 0 for off.  False for any other word.
bool ParseTruthWord(const std::string& text, bool* on);
// "on, true, yes or 1 / off, false, no or 0", for messages.
extern const char kTruthWords[];

// " (did you mean 'x'?)" when one of the candidates is a near miss of word
// (a letter or two wrong, missing, extra or swapped), else "".
std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates);
// The candidate DidYouMean names, or "".
std::string NearestWord(const std::string& word, const std::vector<std::string>& candidates);

// "zelphost: step..." on standard error when it is a terminal, so that a
// person waiting sees what slow work is doing; nothing otherwise.
void Progress(const std::string& step);

// Why a user who is no administrator may not replace FILE of the printer's
// shared work folder (the driver ini, or another user's file), or empty
// when the file may be written.
std::string SharedFileRefusal(SettingContext* ctx, const std::u16string& file);

// Why FILE, a settings file a person names, may not be read or written
// where it is ("it lies in C:\\_zelp, where the driver keeps ..."): in a
// folder of the driver's own stores, whose files it would replace or be
// taken for.  Empty elsewhere.
std::string DriverStoreRefusal(SettingContext* ctx, const std::u16string& file);

// Prints "zelphost: message" to standard error and returns kExitFailure.
int Fail(const std::string& message);
// Prints "zelphost WORDS: message" and the help hint; returns kExitUsage.
int UsageError(const HostVerb& verb, const std::string& message);

// A platform error code in words ("access denied (administrator rights
// needed)", "the machine's registry database is damaged").
std::string ErrorText(DWORD code);
// ": the disk is full ..." when the last error says the disk is full (a
// save that failed for it), else "".
std::string DiskFullText();
// Why NAME (a name, or the WHAT) cannot be kept in the machine's code page,
// naming its first character that code page cannot hold and the code page,
// followed by ", and " and keeps (where the driver keeps it); "" when the
// code page holds every character.
std::string CodePageLoss(const std::u16string& name, const std::string& keeps,
                         const std::string& what = "name");
// errno in words.
std::string SystemErrorText(int error);

// Reads a whole job-stream file; on failure prints why and returns false
// with exitCode set.
bool ReadJobFile(const std::string& file, std::vector<std::uint8_t>* bytes, int* exitCode);
// Reads the job header packets at the head of a job-stream file (the job
// header and the job-name line, which come before anything of a page),
// packet by packet, and nothing after them: what a job says of itself is
// answered without reading its pages.  head holds those packets whole, a
// stream the job reader decodes; false (why set) when the file cannot be
// read.
bool ReadJobHead(const std::string& file, std::string& head, std::string& why);

// Checks that ZELP_MACHINE names a machine root; prints why not and returns false.
bool NeedMachineRoot(int* exitCode);

// The operands of the command line that runs (for the hints of a printer
// not found).
void NoteOperands(const std::vector<std::string>& operands);
// The names of the machine's printers and connections (none when they
// cannot be read).
std::vector<std::string> PrinterNames();
// The same, or false with the spooler's error when they cannot be read.
bool ReadPrinterNames(std::vector<std::string>* names, DWORD* error);
// Why printer NAME cannot be found, with the printers there are, a near
// miss, or a quoting hint when the operands after NAME complete a
// printer's name ("no such printer (did you mean 'X'?); the printers are
// ...").
std::string PrinterNotFoundText(const std::string& name);

// Opens a printer of the current machine root; on failure prints
// "cannot open printer NAME: <reason>" and returns false with exitCode set.
bool OpenNamedPrinter(const std::string& name, void** printer, int* exitCode);
// Opens a printer and its settings context fully loaded, as a driver entry
// point does; on failure prints why and returns null with exitCode set and
// the printer closed.  The caller closes the context, then the printer.
SettingContext* OpenPrinterSettings(const std::string& name, HANDLE* printer, int* exitCode);

// A file operand as a path of this host: a path of the machine ("C:\...",
// as print shows a job file) mapped into the machine root, any other path
// as given.  False with why when a machine path cannot be mapped.
bool IsMachinePath(const std::string& file);
bool HostFilePath(const std::string& file, std::string* hostPath, std::string* why);
// Reads or writes a whole file named by a host or machine path; false with
// "cannot read FILE: reason" in why.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& why);
bool WriteWholeFile(const std::string& path, const void* bytes, std::size_t size, std::string& why);
// What a host or machine path names; a machine file (a machine path or a
// host path inside the machine root) is asked of the machine under the
// calling user's rights.
enum class PathKind { kNone, kFile, kFolder };
PathKind KindOfPath(const std::string& path);
// Makes a folder and the folders above it that are missing: a machine
// folder through the machine's file functions under the calling user's
// rights, any other as the host makes it; false with the reason in why.
bool MakeFolders(const std::string& path, std::string& why);
// The library folder of the build this host belongs to (lib beside bin),
// "" when it cannot be found.
std::string OwnLibraryFolder();
// Opens a machine file (a machine path or a host path inside the machine
// root) for reading under the calling user's rights: a host descriptor the
// caller closes, -1 with "cannot read FILE: reason" in why when the user may
// not read it, -2 when FILE is no machine file or cannot be opened for
// another reason (the host's own open then tells why).
int OpenMachineFileForRead(const std::string& path, std::string& why);
// Why a machine file that CfgFileExists did not find (the last error as it
// left it) cannot be had: "cannot read \"FILE\": access denied" when the
// user may not read it, else "no file \"FILE\"".
std::string MissingFileText(const std::u16string& path);

// FILE as a Windows path of the machine: "C:\..." as it stands, a host path
// inside the machine root translated; false otherwise.
bool MachineFilePath(const std::string& file, std::u16string* path);

// Why a file to be written under PATH would not have the name typed: the
// machine drops a point or blank at the end of a file's name ("s.zst." is
// "s.zst"); "" when it keeps the name.
std::string FileNameEndFault(const std::u16string& path);

std::u16string W(const std::string& s);
std::string U(std::u16string_view s);
std::string U(const char16_t* s);

// The value of a setting item as the host shows it: a text in quotes, the
// stored number (signed items signed; a built-in condition computed), or
// the size of a block.
std::string ItemValueText(SettingContext* ctx, const ItemRecord* record);

// A number item's value as users give it: a number, the option's keyword
// in the description ("A4"), the option's text in the interface's language,
// its string-id symbol ("IDS_PAPERSIZE_9"), or on/off for a Boolean; false
// with why ("\"A7\" is not a value of dmPaperSize; dmPaperSize takes one of
// A3, A4, ...").  name is the item as the user wrote it.
bool ParseItemValue(SettingContext* ctx, const ItemRecord* record, const std::string& name,
                    const std::string& text, LONG_PTR* value, std::string* why);
// A setting item as every command names one: its id ("13"), its name
// ("dmDefaultSource") or its symbol ("ZPD_IDC_PRESET_CHOICE_SOURCETRAY", or
// without "ZPD_"), in any case; null when none is.
ItemRecord* FindSettingItem(SettingContext* ctx, const std::string& word);
// "no setting item \"X\" (did you mean ...?) (give an item id, ...)"; for
// a word of lp -o, this printer's settings for it, with the value typed.
std::string NoSettingItemText(SettingContext* ctx, const std::string& word,
                              const std::string& value = "");
// For a word of lp -o (media, sides, copies, ...): "what lp -o media=A3 sets
// is here --set dmPaperSize=A3", naming choices the rules keep now; "" for
// any other word.
std::string CupsWordHint(SettingContext* ctx, const std::string& word, const std::string& value);
// The same for every --set pair of lp's words at once: "no setting item
// \"media\", \"sides\": what lp -o media=A3 sets is here ...; what lp -o
// sides=... sets is here ..."; "" when no pair names one.
std::string CupsWordsHint(SettingContext* ctx, const std::vector<std::string>& pairs);
// What lp -o NAME=VALUE does on printer PRINTER as a line a person pastes:
// "--set zdmFuncSelectDuplex=on --set zdmDuplexType=LEFT", or
// "'zelphost device set \"P\" FinMF=on'" for an installed option; "" when
// the printer cannot be opened or has no setting for it.
std::string LpOptionLine(const std::string& printer, const std::string& pair);
// The item's name, else its symbol; "" when it has neither.
std::string SettingItemName(const ItemRecord* record);

// One option of a number item's node as users name it.
struct NamedOption {
    LONG_PTR optionValue; // the option's constant value
    LONG_PTR raw;         // the value stored for it
    std::string keyword;  // the word the job uses for it ("A4", "LANDSCAPE"), or ""
    std::string symbol;   // its string-id symbol ("IDS_PAPERSIZE_9"), or ""
    std::string text;     // its text in the interface's language ("Landscape"), or ""
};
// The options the item's node offers, in the description's order.
std::vector<NamedOption> OptionsOf(SettingContext* ctx, const ItemRecord* record);
// An option in words: its keyword (else its symbol) and its text in quotes
// ("LANDSCAPE \"Landscape\"").
std::string OptionWords(const NamedOption& option);
// The current value of a number item in those words, or "" when no option
// of its node holds it.
std::string ItemValueWords(SettingContext* ctx, const ItemRecord* record);
// An option as a person types it to --set: its keyword, else its symbol,
// else its stored value.
std::string OptionTyped(const NamedOption& option);
// The current value as a person types it back ("LEFT", "MONO"), or as
// ItemValueText shows it when no option of its node holds it.
std::string ItemValueTyped(SettingContext* ctx, const ItemRecord* record);
// Whether the rules allow the stored value raw for the item now.
bool IsOptionAllowedNow(SettingContext* ctx, const ItemRecord* record, LONG_PTR raw);
// Whether the value is one the item takes that a rule of the description
// excludes under the current settings (a unit not installed, a paper in the
// way), as opposed to a value the item never takes.
bool IsExcludedNow(SettingContext* ctx, ItemRecord* record, LONG_PTR raw);

// What a number item takes, in the words every command uses: "one of A3,
// A4, ...", "a number from 1 to 999", "0 or 1 (off or on)", "a number".
std::string ItemAllowedText(SettingContext* ctx, const ItemRecord* record);
// The same, of a list only the values the rules allow now.
std::string ItemAllowedNowText(SettingContext* ctx, const ItemRecord* record);

// Opens the printer's settings fully loaded, runs fn on them and closes them
// again; fn's exit code, or the failure printed.
int WithPrinterSettings(const std::string& printer,
                        const std::function<int(SettingContext*, HANDLE)>& fn);

// The stored items and administrator locks of a printer (printer show).
void PrintStoredItems(HANDLE printer);
void PrintLocks(SettingContext* ctx);
// The lock that holds the item's value ("the colour lock (...)"), or "".
std::string LockHolding(SettingContext* ctx, const ItemRecord* record);
// Why the value does not print for this user: "locked by the administrator:
// the duplex lock (...)" when a lock holds the item at another value for a
// user who is no administrator (the locked value as a job's start puts the
// printer's locks in), else "".
std::string LockedAgainst(SettingContext* ctx, const ItemRecord* record, LONG_PTR value);
// The --set ITEM=VALUE pairs written into the context's settings as devmode
// --set writes them: lp's words and unknown items answered, each value
// checked against its rules and the administrator's locks, then the rules
// run; prints what was set and what the rules changed, and tells on stderr
// (prefixed by verb) each value they replaced.  kExitOk, or the failure
// printed with the settings left as they were.  With a report given, what
// was set and changed is appended to it instead, for a command that prints
// it once it has kept the values, and only of the items shown (all when
// null).
int ApplySetValues(SettingContext* ctx, const std::vector<std::string>& pairs,
                   const std::string& verb, std::string* report = nullptr,
                   bool (*shown)(const ItemRecord*) = nullptr);
// Stores a 1236-byte device mode as the printer's default device mode (as
// the spooler keeps it); kExitOk, or the failure printed.
int StoreDefaultDevmode(SettingContext* ctx, const BYTE* devmode);

// The preset PRESET names among the presets of the context's printer this
// user may see: its slot number as preset list shows it, its name, or its
// name in other letter case when only one preset has it so.  The slot, or
// -1 with why not in *why (a near name offered).
INT FindShownPreset(SettingContext* ctx, const std::string& preset, std::string* why);
// The document's own settings (orientation, paper size, scale, copies) a
// preset does not keep, named as --set takes them ("dmPaperSize, dmCopies"),
// but those the --set pairs give; "" when the presets keep them all.
std::string PresetKeepsNot(SettingContext* ctx, const std::vector<std::string>& pairs);
// The choices of the document sheet that the preset file at path holds with
// a value the settings (a preset just loaded) do not have, since a preset
// does not keep them (colour, the print quality, ...), besides the
// document's own and those the pairs give: "dmColor=2 = ... (Color Mode):
// the preset's file holds dmColor=1 = ..., which a preset does not bring".
std::vector<std::string> PresetHoldsNotBrought(SettingContext* ctx, const WCHAR* path,
                                               const std::vector<std::string>& pairs);

// GDI's side of a printer's graphics driver (gdi and print): the printer's
// device mode (starting from the one given, else the printer's own) with
// ITEM=VALUE pairs set and checked ("" when built, else why not), the
// graphics library's path, and a hook of the enabled driver.
std::string BuildDevmode(HANDLE printer, const std::vector<std::string>& pairs,
                         std::vector<BYTE>& devmode);
std::string DriverPath(HANDLE printer);
PFN FindHook(const DRVENABLEDATA& ded, ULONG index);
// Opens printer NAME, builds its device mode with the pairs (none: as
// given; when none is given, the user's own defaults where the user kept
// some, else empty for the printer's) and loads its graphics library: kExitOk, or the exit
// code after the message (nothing is left open then).
int OpenPrinterDriver(const std::string& name, const std::vector<std::string>& pairs,
                      HANDLE* printer, std::vector<BYTE>& devmode, HMODULE* library);

// Device-mode files of every command that takes one: a whole device mode
// read (its header's sizes within the file, checked as the driver checks a
// device mode; bytes after what it claims are not kept), or written.
// ReadDevmodeBytes says why a file is refused; ReadDevmodeFile prints it
// and sets exitCode.
bool ReadDevmodeBytes(const std::string& file, std::vector<BYTE>& bytes, std::string& why);
bool ReadDevmodeFile(const std::string& file, std::vector<BYTE>& bytes, int* exitCode);
bool WriteDevmodeFile(const std::string& file, const BYTE* bytes, std::size_t size, int* exitCode);
// What changed between two device modes: the public fields that differ and
// the number of bytes of the private part that differ.
void PrintDevmodeChanges(const BYTE* before, std::size_t beforeBytes, const BYTE* after,
                         std::size_t afterBytes);
// The verbs, one per command file.
extern const HostVerb kMachineInitVerb;
extern const HostVerb kMachineShowVerb;
extern const HostVerb kPrinterAddVerb;
extern const HostVerb kPrinterListVerb;
extern const HostVerb kPrinterShowVerb;
extern const HostVerb kPrinterDeleteVerb;
extern const HostVerb kJobListVerb;
extern const HostVerb kJobCancelVerb;
extern const HostVerb kDescriptionCheckVerb;
extern const HostVerb kDescriptionDumpVerb;
extern const HostVerb kSettingsVerb;
extern const HostVerb kOptionsVerb;
extern const HostVerb kDevmodeVerb;
extern const HostVerb kLockVerb;
extern const HostVerb kFormListVerb;
extern const HostVerb kFormAddVerb;
extern const HostVerb kFormDeleteVerb;
extern const HostVerb kPluginsVerb;
extern const HostVerb kJobControlVerb;
extern const HostVerb kGdiVerb;
extern const HostVerb kJobHeaderVerb;
extern const HostVerb kJobDecodeVerb;
extern const HostVerb kJobRenderVerb;
extern const HostVerb kDevcapsVerb;
extern const HostVerb kUiMessageVerb;
extern const HostVerb kUiDialogVerb;
extern const HostVerb kUiFilesVerb;
extern const HostVerb kUiPagesVerb;
extern const HostVerb kUiControlsVerb;
extern const HostVerb kUiPageVerb;
extern const HostVerb kUiPictureVerb;
extern const HostVerb kUiBmpVerb;
extern const HostVerb kUiSubdialogVerb;
extern const HostVerb kPresetListVerb;
extern const HostVerb kPresetSaveVerb;
extern const HostVerb kPresetLoadVerb;
extern const HostVerb kPresetRenameVerb;
extern const HostVerb kPresetDeleteVerb;
extern const HostVerb kStampListVerb;
extern const HostVerb kCustomSizeListVerb;
extern const HostVerb kCommitVerb;
extern const HostVerb kSettingsFileSaveVerb;
extern const HostVerb kSettingsFileLoadVerb;
extern const HostVerb kSettingsFileShowVerb;
extern const HostVerb kPrintVerb;
extern const HostVerb kDeviceAttachVerb;
extern const HostVerb kDeviceQueryVerb;
extern const HostVerb kPullVerb;
extern const HostVerb kMachineServerConfigVerb;
extern const HostVerb kInstallFilesVerb;
extern const HostVerb kScenarioExportVerb;
extern const HostVerb kScenarioDeleteVerb;
extern const HostVerb kDefaultSectionVerb;
extern const HostVerb kPrinterEventVerb;
extern const HostVerb kPrinterUpgradeVerb;
extern const HostVerb kDocpropsVerb;
extern const HostVerb kSheetDocumentVerb;
extern const HostVerb kSheetDeviceVerb;
extern const HostVerb kConvertVerb;

// The spooler's and GDI's calls into the interface library before a job
// starts: DevQueryPrintEx on the job's device mode (null: the printer's
// own), then the document-start event with a device context whose escapes
// go to the graphics driver's DrvEscape on surface.  False when the
// interface library refuses the job.
bool RaiseDocumentStart(HANDLE printer, const std::string& name, const void* devmode,
                        const DRVENABLEDATA& ded, SURFOBJ* surface);
// Any other document event of the job, raised where GDI raises it (surface
// null: no device context yet); the interface library's answer, printed
// unless shown is false.
INT RaiseDocumentEvent(HANDLE printer, const DRVENABLEDATA* ded, SURFOBJ* surface, INT event,
                       bool shown = true);
extern const HostVerb kPrinterSetupVerb;
extern const HostVerb kPrinterFirstUseVerb;
extern const HostVerb kBatchShowVerb;
extern const HostVerb kRunVerb;

// Runs one command line of the host (its words without "zelphost") as main
// does; its exit code.
int RunHostCommand(const std::vector<std::string>& words);
extern const HostVerb kApiCapsVerb;
extern const HostVerb kApiDevmodeVerb;
extern const HostVerb kExcDevmodeVerb;
extern const HostVerb kExcIniVerb;
extern const HostVerb kExcBaseVerb;

} // namespace zelp::host
