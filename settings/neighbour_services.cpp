// The neighbour services that every driver library shares: the sub-dialog
// runner the interface library installs and the set-up flag.
#include "settings/neighbour_services.h"
#include "settings/fm_events.h"

#include "settings/item_access.h"
#include "settings/private_fields.h"
#include "settings/vocab_tables.h"

#include <string>

INT setupInProgress = 0;

// --- Interface framework ---------------------------------------------------

namespace {
UiSubDialogRunner gSubDialogRunner = nullptr;
} // namespace

void UiSetSubDialogRunner(UiSubDialogRunner runner) {
    gSubDialogRunner = runner;
}

INT UiRunSubDialog(SettingContext* ctx, WORD mode, UiPage page, HWND owner) {
    constexpr INT kCancelled = 2; // IDCANCEL
    return gSubDialogRunner != nullptr ? gSubDialogRunner(ctx, mode, page, owner) : kCancelled;
}
