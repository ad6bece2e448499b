// Stand-in of the first-use check's install records until it is built: the
// records always match, and the synchronisation has nothing to do.
#include "install/inst_first_use_pending.h"

BOOL InstGetInstallRecordState(HANDLE, WORD* state) {
    if (state != nullptr) {
        *state = 0;
    }
    return TRUE;
}

BOOL InstSyncInstallStateEx(HANDLE, DWORD, void*) {
    return TRUE;
}
