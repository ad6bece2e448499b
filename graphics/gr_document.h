// Document and page control: the document's output, the job name and the
// packets that open every page.
#pragma once

#include "graphics/gr_pdev.h"

// The job-name line "@PJL SET JOBNAME = "..."" CR LF of a name in the
// system code page: at most 232 bytes of the name (a double-byte character
// is never split; a double quote becomes a single quote and control bytes
// blanks), so the line never exceeds 255 bytes.  Returns its length.
constexpr DWORD kGrJobNameLineMax = 255;
constexpr DWORD kGrJobNamePrefixBytes = 20; // "@PJL SET JOBNAME = " and '"'
constexpr DWORD kGrJobNameTailBytes = 3;    // '"', CR, LF
DWORD GrBuildJobNameLine(const char* name, DWORD length, char out[kGrJobNameLineMax]);
// The job-name packet of the Pdev's job name: 1 or 0.
BOOL GrWriteJobNamePacket(Pdev* pdev);
// The device-mode snapshot packet of the context: 1 or 0.
BOOL GrWriteDevmodeSnapshot(Pdev* pdev);
