// What the commands share for a user at a shell: the words of a setting's
// values, job numbers for job files, the device sheet's store of the
// installed options, and how much a print tells.
#pragma once

#include "host/host.h"

#include <string>
#include <vector>

struct ItemNode;

namespace zelp::host {

// One option of a number item with every word that names it: its own word
// (NamedOption::keyword, unique within the setting: the description's word
// for it, such as "UP2T" or "A4", else the word the job sends when no other
// option of the setting sends it too) and the word the job sends for it
// ("2", "LANDSCAPE"), which several options may share.
struct WordedOption : NamedOption {
    std::string jobWord;
};
std::vector<WordedOption> WordedOptionsOf(SettingContext* ctx, const ItemRecord* record);
// Of a choice of the duplex binding: the pages it serves and the edge it
// binds ("landscape pages, bound on the short edge"), which two choices of
// one text ("Open to the left") differ in; "" for any other setting.
std::string BindingEdgeText(SettingContext* ctx, ItemRecord* record, const std::string& keyword);
// Why a binding choice of the other orientation's pages is refused ("LEFT
// binds portrait pages and dmOrientation=LANDSCAPE: on a landscape page the
// long edge is TOPTURNED (LEFT needs dmOrientation=PORTRAIT)"); "" for any
// other setting or a choice of this page.
std::string BindingOrientationRefusal(SettingContext* ctx, ItemRecord* record,
                                      const std::string& keyword);
// What that choice needs: "dmOrientation=PORTRAIT", or "" as for the above.
std::string BindingPageNeeded(SettingContext* ctx, ItemRecord* record, const std::string& keyword);

// The description's word for the option (its constant's name) of a node
// ("UP2T" for IDB_NUPTYPE_3), following an Identity node to its target; ""
// when the description gives none.
std::string DescriptionOptionWord(SettingContext* ctx, const ItemNode* node, const char* constant);

// Whether an operand is a job number as job list shows it (no file of this
// host has that name); ReadJobFile reads the job's spool file for it.
bool IsJobId(const std::string& operand);
// The number of printer NAME's latest job (0 when it has none); on failure
// prints why and returns false with exitCode set.
bool LatestJobOf(const std::string& name, DWORD* jobId, int* exitCode);

// The printer whose name the operands from NAME on make when joined with
// blanks (NAME given unquoted), or "".
std::string UnquotedPrinterName(const std::string& name);

// Opens printer NAME through a handle that may change it (as the device
// sheets do) with its settings fully loaded; on failure prints why ("...;
// nothing stored") and returns null with exitCode set.
SettingContext* OpenPrinterToChange(const std::string& name, HANDLE* printer, int* exitCode);
// Stores the settings as pressing OK on the device sheets does (the device
// items and font lists); false when the printer's store refuses them.
bool CommitDeviceSheet(SettingContext* ctx);

// Whether the document events of a job and the interface library's answers
// are printed as they are raised (they are, unless a print asks for its one
// line a job).
void ShowDocumentEvents(bool shown);

extern const HostVerb kDeviceSetVerb;

} // namespace zelp::host
