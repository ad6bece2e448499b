// What became of the values asked for with --set: the printer's rules may
// replace a value (a duplex unit the printer lacks, a resolution a page is
// too large for).  The print and devmode verbs tell the user which asked
// value was replaced by what, on stderr, instead of printing or storing
// another value silently.
#pragma once

#include "host/host.h"

#include "config/cfg_devmode_merge.h"

#include <string>
#include <vector>

namespace zelp::host {

// The merge of a document's device mode when the job starts.
inline constexpr DWORD kJobStartMerge = 0x20008;
// The merge an application's document properties run on a device mode they
// are handed without a dialog (kRoadDocProps with the caller's mode bits).
inline constexpr DWORD kDocumentPropsMerge = kRoadDocProps | 0xA;

// One --set ITEM=VALUE as the user typed it.
struct AskedValue {
    std::string name;
    std::string text;
};

// The pairs split at their first '=' (the form was checked before).
std::vector<AskedValue> AskedValues(const std::vector<std::string>& pairs);

// Settings given together are applied together, then checked: before the
// values are written and checked one by one, each that can be read is
// written once, so that a value whose storage or rules follow another one
// given with it (the binding follows the orientation) finds that one in
// place whatever the order of the --set options.
void WriteAskedValuesTogether(SettingContext* ctx, const std::vector<AskedValue>& asked);

// What the values written for --set bring along, as a device mode handed in
// with them would: a print quality its resolution items, a dmDuplex the
// duplex switch and binding, the user quality box or place the settings
// the place keeps (with its resolution's rules); then the rules of each
// setting written, and of the duplex settings when dmDuplex was one.
void FollowAskedValues(SettingContext* ctx, const std::vector<ItemRecord*>& written);

// After the rules and validation ran: each value written that a rule of
// the description still excludes (validation leaves the first public
// fields alone) is reset to its default, as the job's merge would.
void DropExcludedValues(SettingContext* ctx, const std::vector<ItemRecord*>& written);

// "dmDuplex=2 was replaced by 1 (Simplex)" for each asked value that ctx
// no longer holds; one line each on stderr, prefixed by the verb.  Answers
// the number of replaced values.
int ReportReplacedValues(const std::string& verb, SettingContext* ctx,
                         const std::vector<AskedValue>& asked);

// The value as a --set takes it: its word, else its number.
std::string TypedValueText(SettingContext* ctx, ItemRecord* record);

// What a job would replace of a stored or handed-in device mode (a setting
// kept from before a unit was removed, a value an administrator's lock
// holds): "NAME=VALUE is replaced by OTHER in a job: REASON" on stderr for
// each setting of the document sheet the job's merge changes (with
// locksOnly, only those a lock holds).  An empty device mode is the
// printer's stored one.  The settings the --set pairs asked for are left to
// ReportReplacedPrintValues.  Answers how many.
int ReportReplacedStoredValues(const std::string& verb, HANDLE printer,
                               const std::vector<BYTE>& devmode, bool locksOnly = false,
                               const std::vector<std::string>& pairs = {});

// The same for a print: the device mode is merged as the graphics library
// merges it when the document starts, and the values it prints with are
// compared with the asked ones.
int ReportReplacedPrintValues(const std::string& verb, HANDLE printer,
                              const std::vector<std::string>& pairs,
                              const std::vector<BYTE>& devmode);

// The settings a new document of the user starts from, in place of the
// printer's own in ctx: the user's own defaults (Printing Preferences) where
// the user kept some, else, for a user the default lock holds, the locked
// defaults; each checked as the document properties check them.
void StartAsUsersNewDocument(SettingContext* ctx, HANDLE printer);

// What a person kept that a job does not bring back, told on stderr in the
// words of the machine's language module: a locked or stored job's
// password that stays with the user who typed it (another user prints the
// device mode), and a named custom size the device mode was set up on that
// was renamed or resized since (the job prints the size as it is now).
// An empty device mode is the printer's stored one.  Answers how many.
int ReportKeptChoicesNotBack(const std::string& verb, HANDLE printer,
                             const std::vector<BYTE>& devmode);

} // namespace zelp::host
