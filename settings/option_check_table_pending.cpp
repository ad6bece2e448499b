// No installable option is listed until the option list is built.
#include "settings/option_check_table_pending.h"

namespace {
constexpr OptionCheckRow kNoOptions[] = {{0, 0, 0, 0, 0}};
} // namespace

const OptionCheckRow* StgGetOptionCheckTable(DWORD) {
    return kNoOptions;
}
