// The neighbour services that every driver library shares: the sub-dialog
// runner the interface library installs, the rules' built-in actions, and
// the set-up flag.
#include "settings/neighbour_services.h"
#include "settings/fm_events.h"

#include "settings/item_access.h"
#include "settings/paper_rules.h"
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

void UiRaiseAction(SettingContext* ctx, WORD code) {
    if (ctx == nullptr) {
        return;
    }
    switch (code) {
    case 1:
    case 3:
    case 4:
        StgUpdatePaperDependents(ctx, code);
        return;
    case 2:
        StgRaiseChangeFlags(ctx, 0x10000000);
        return;
    default:
        StgRunModuleActions(ctx, code);
        return;
    }
}
