// Stand-ins for the job command text until it is built: every list is
// absent, so each builder measures and writes no text.
#include "graphics/gr_stream.h"

namespace {

LONG NoText(DWORD* length) {
    if (length != nullptr) {
        *length = 0;
    }
    return 0;
}

} // namespace

LONG GrBuildJobHeaderText(SettingContext*, DWORD, char*, DWORD* length) {
    return NoText(length);
}
LONG GrBuildPageHeaderText(SettingContext*, DWORD, char*, DWORD* length) {
    return NoText(length);
}
LONG GrBuildPageTrailerText(SettingContext*, DWORD, char*, DWORD* length) {
    return NoText(length);
}
