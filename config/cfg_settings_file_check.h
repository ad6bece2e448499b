// The check line of a settings section: written after the header keys as
// "ZstCheck=<bytes>,<CRC-32>" (decimal, then eight hexadecimal digits), it
// gives the size and the CRC-32 of the section's text as the transfer wrote
// it, from the first line after the section's header line to the end of its
// last item line, less the check line itself; a section whose lines end in
// a bare LF (an editor changed them) is checked as if they ended in CRLF,
// so that such a change is told from a cut.  Keys other writers add to the
// section later follow that text and are not covered.  Readers before the
// check line ignore it as a key of no item; a section without one (an older
// version's or another program's) is read as it is.
#pragma once

#include "platform/kernel/types.h"

inline constexpr const WCHAR* kCfgZstCheckKey = u"ZstCheck";

enum class CfgSectionCheck {
    kNotLooked,       // no section was checked
    kUnsealed,        // the section has no check line: read as it is
    kWhole,           // the section is as it was written
    kCut,             // the section is shorter than it was written
    kChanged,         // the section's text differs from what was written
    kLineEnds,        // only its line ends changed (CRLF to LF): the text is whole
    kChangedLineEnds, // its line ends changed to LF, and its text besides
};

// True for a section that is not to be read.
constexpr bool CfgSectionDamaged(CfgSectionCheck c) {
    return c == CfgSectionCheck::kCut || c == CfgSectionCheck::kChanged ||
           c == CfgSectionCheck::kChangedLineEnds;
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

// The result of the last section check of a read on this thread.
CfgSectionCheck CfgLastSectionCheck();
void CfgNoteSectionCheck(CfgSectionCheck c);
