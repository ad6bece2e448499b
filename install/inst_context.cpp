// The context opening the set-up reaches through the calls the context
// unit installs.
#include "install/inst_context.h"

namespace {

InstContextCalls installedCalls{};

} // namespace

void InstInstallContextCalls(const InstContextCalls& calls) {
    installedCalls = calls;
}

SettingContext* InstOpenContext(HANDLE printer, WORD modeWord) {
    return installedCalls.open != nullptr ? installedCalls.open(printer, modeWord) : nullptr;
}

void InstCloseContext(SettingContext* ctx, DWORD type) {
    if (installedCalls.close != nullptr && ctx != nullptr) {
        installedCalls.close(ctx, type);
    }
}
