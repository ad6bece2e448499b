// The user of a spooled job, as the spooler keeps it.
#include "graphics/gr_job_identity.h"

#include "platform/spooler/spooler.h"

#include <vector>

BOOL GrQueryJobUserName(HANDLE printer, DWORD jobId, WCHAR* buffer, DWORD capacity) {
    if (buffer == nullptr || capacity == 0) {
        return FALSE;
    }
    buffer[0] = 0;
    DWORD needed = 0;
    GetJobW(printer, jobId, 1, nullptr, 0, &needed);
    if (needed < sizeof(JOB_INFO_1W)) {
        return FALSE;
    }
    std::vector<BYTE> block(needed);
    if (!GetJobW(printer, jobId, 1, block.data(), needed, &needed)) {
        return FALSE;
    }
    const WCHAR* user = reinterpret_cast<const JOB_INFO_1W*>(block.data())->pUserName;
    if (user == nullptr || user[0] == 0) {
        return FALSE;
    }
    DWORD n = 0;
    while (n + 1 < capacity && user[n] != 0) {
        buffer[n] = user[n];
        ++n;
    }
    buffer[n] = 0;
    return TRUE;
}
