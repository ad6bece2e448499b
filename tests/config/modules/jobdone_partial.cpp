// A print-notification library that lacks the value export: the client must
// treat it as no library at all.
#include "platform/kernel/types.h"

ZELP_EXPORT DWORD ZMGetPrintNotificationCapability(const char*, DWORD* flags) {
    *flags = 0x3;
    return 0;
}
