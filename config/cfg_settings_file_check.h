// The check line of a settings section: written after the header keys as
// "ZstCheck=<bytes>,<CRC-32>" (decimal, then eight hexadecimal digits), it
// gives the size and the CRC-32 of the section's text as the driver wrote
// it, from the first line after the section's header line to the end of its
// last key line, less the check line itself; a section whose lines end in
// a bare LF (an editor changed them) is checked as if they ended in CRLF,
// so that such a change is told from a cut.  The keys written after the
// transfer's text (a settings file's device items, a default section's
// item ranges) are brought under the same check once they are written, so
// that the check covers the section to its last line.  After that text only
// a preset's read-only mark ("Readonly") may follow; a section an earlier
// version wrote, whose check stops before those keys, is read with a note.
// Readers before the check line ignore it as a key of no item; a section
// without one (an older version's or another program's) is read as it is.
#pragma once

#include "platform/kernel/types.h"

struct SettingContext;

inline constexpr const WCHAR* kCfgZstCheckKey = u"ZstCheck";

enum class CfgSectionCheck {
    kNotLooked,       // no section was checked
    kUnsealed,        // the section has no check line: read as it is
    kWhole,           // the section is as it was written
    kCut,             // the section is shorter than it was written
    kChanged,         // the section's text differs from what was written
    kLineEnds,        // only its line ends changed (CRLF to LF): the text is whole
    kChangedLineEnds, // its line ends changed to LF, and its text besides
    kAdded,           // lines were added after the text its check covers
    kOlderTail,       // whole, but an earlier version left its last keys outside the check
};

// True for a section that is not to be read.
constexpr bool CfgSectionDamaged(CfgSectionCheck c) {
    return c == CfgSectionCheck::kCut || c == CfgSectionCheck::kChanged ||
           c == CfgSectionCheck::kChangedLineEnds || c == CfgSectionCheck::kAdded;
}

// True for a section that is read, with a note that says why its check
// could not vouch for all of it.
constexpr bool CfgSectionReadWithNote(CfgSectionCheck c) {
    return c == CfgSectionCheck::kUnsealed || c == CfgSectionCheck::kLineEnds ||
           c == CfgSectionCheck::kOlderTail;
}

// The words for a result ("is cut short", "was changed since it was
// written"), for messages that name the file.
const char* CfgSectionCheckText(CfgSectionCheck c);

// Checks the section whose body (the first line after its header line)
// lies in a zero-terminated text.
CfgSectionCheck CfgCheckSectionText(const char* body);
// Checks the section of a file (the image engine's reading of it).
CfgSectionCheck CfgCheckSettingsFileSection(const WCHAR* path, const WCHAR* section);

// Puts the check line at checkAt of a section text being built (the bytes
// from bodyStart to *length are covered); FALSE when it does not fit.
BOOL CfgSealSectionText(char* buffer, DWORD capacity, DWORD* length, DWORD bodyStart,
                        DWORD checkAt);

// Makes the check line of a section of a file cover the section to its last
// line, the keys written after it was sealed included (this thread's held
// writes are seen and the new text is held with them); a section that is
// not there, or has no check line, is left as it is.  FALSE when the new
// text cannot be written.
BOOL CfgSealWholeSection(SettingContext* ctx, const WCHAR* path, const WCHAR* section);

// The result of the last section check of a read on this thread.
CfgSectionCheck CfgLastSectionCheck();
void CfgNoteSectionCheck(CfgSectionCheck c);
