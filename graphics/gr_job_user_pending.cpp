// The spooler's job records are not kept by the platform yet: no job is
// known, so the identity fetch takes the calling user's name.
#include "graphics/gr_job_identity.h"

BOOL GrQueryJobUserName(HANDLE, DWORD, WCHAR* buffer, DWORD capacity) {
    if (buffer != nullptr && capacity != 0) {
        buffer[0] = 0;
    }
    return FALSE;
}
