// Which driver library the settings library runs in.
#include "description/host_library.h"

namespace {

DscHostLibrary hostLibrary = kDscHostInterface;

} // namespace

void DscSetHostLibrary(DscHostLibrary host) {
    hostLibrary = host;
}

DscHostLibrary DscGetHostLibrary() {
    return hostLibrary;
}
