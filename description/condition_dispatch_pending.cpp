// The built-in conditions (items 723 to 914) answer 0 until the condition
// dispatcher is linked in its place.
#include "settings/setting_context.h"

DWORD DscGetConditionValue(SettingContext*, DWORD) {
    return 0;
}
