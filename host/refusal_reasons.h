// Why the printer's rules do not keep a value of a setting: found from the
// rules themselves.  The settings the description's rules of the setting
// read (its constraints, hidden and lock conditions, and every Transact
// that changes it) are each tried at their other values; those under which
// the value stays are what it needs ("needs the Punch Unit", "needs
// dmPaperSize=A4 or A3"), a setting most of whose other values free it is
// what is in the way ("dmMediaType=TRANSPARENCY is in the way").  Built-in
// conditions a rule reads are computed from the paper, its source, its
// orientation and type: those settings are tried for them.
#pragma once

#include "host/host.h"

#include <string>

namespace zelp::host {

// Whether the printer's rules keep the value once it is set, as a --set of
// it and the job's start run them (never a value a lock holds back): the value checked, the
// setting's rules run, every setting validated, then every setting's rules run again.  A setting
// the printer keeps one value of for every document (a printer action) keeps only that value.  The
// settings are left as they were.
bool RulesKeep(SettingContext* ctx, ItemRecord* record, LONG_PTR value);

// "locked by the administrator: the duplex lock (...)" of a value a lock
// holds back from a user who is no administrator; "the printer keeps one
// value of it for every document (...)" of such a
// setting; "needs the Punch Unit", "needs dmPaperSize=A4 or A3", "dmMediaType=LABELS
// is in the way", or, when no single change frees it, the pairs that do
// ("needs the Punch Unit and the Multi-Fold Fin."), else the settings its
// rules read ("it depends on dmOrientation or dmPaperSize"); "" when no rule
// of the description governs it.
std::string WhyNotKept(SettingContext* ctx, ItemRecord* record, LONG_PTR value);

} // namespace zelp::host
