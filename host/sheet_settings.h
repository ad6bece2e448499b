// What the property sheets let a user set, found as the sheets find it: the
// setting items bound to the controls of the sheets' pages and of the
// dialogs their buttons open, each with the text its page labels it with;
// and the installed options of the device sheet.
#pragma once

#include "host/host.h"

#include "settings/option_check_table.h"

#include <string>
#include <vector>

namespace zelp::host {

// The storage area of the device mode's items.
inline constexpr DWORD kDevmodeArea = 1;

// A setting a page of a sheet offers.
struct SheetSetting {
    ItemRecord* record = nullptr;
    WORD page = 0;
    WORD control = 0;
    std::string label;     // "Paper Size", "Two-sided": the page's text for it, or ""
    std::string pageTitle; // the title of the page or dialog that shows it first, or ""
    // every control of the document sheet's pages that sets it, with its page
    std::vector<std::pair<PageRecord*, const ControlRecord*>> controls;
};

// The document sheet's settings (its pages and the dialogs opened from
// them) that the device mode holds, in page order, each once.
std::vector<SheetSetting> DocumentSheetSettings(SettingContext* ctx);

// One installed option of the device sheet: a row of its option list
// (installed or not), or a setting of the device items the device page
// offers (the memory).
struct InstalledOption {
    std::string name;                    // the word a command takes: "Duplex", "zdmPrinterMemory"
    std::string label;                   // "Duplex Unit", "Total Memory"
    const OptionCheckRow* row = nullptr; // a row of the option list, or null
    ItemRecord* record = nullptr;        // a device setting, or null
};
std::vector<InstalledOption> InstalledOptions(SettingContext* ctx);
// The installed option a word names (in any case), or null.
const InstalledOption* FindInstalledOption(const std::vector<InstalledOption>& options,
                                           const std::string& word);
// The answer points into the list: a list that dies with the call is refused.
const InstalledOption* FindInstalledOption(std::vector<InstalledOption>&& options,
                                           const std::string& word) = delete;
// Whether the option list row is installed now.
bool IsRowInstalled(SettingContext* ctx, const OptionCheckRow* row);

// Where the device sheet sets an item that is no installed option (the
// user's own user code): "the device sheet's User Code page sets it (\"Use
// a user code\"; 'zelphost sheet device \"NAME\"' opens the sheet)", or ""
// when no page of the device sheet binds it.
std::string DeviceSheetPlace(SettingContext* ctx, const ItemRecord* record);
// Why a --set of the item cannot reach a device mode (an installed option
// or another item the printer keeps apart from it), with the command that
// sets it instead; "" for an item of the device mode.
// The command that sets an installed option of the context's printer, as a
// person pastes it: "'zelphost device set \"NAME\" Duplex=on'" (VALUE where
// a device setting's value is not given).
std::string DeviceSetCommand(SettingContext* ctx, const InstalledOption& option,
                             const std::string& value = "");
std::string NotInDevmodeText(SettingContext* ctx, const ItemRecord* record,
                             const std::string& name);

// A page's text without its accelerator mark and closing colon.
std::string LabelText(const std::u16string& text);

} // namespace zelp::host
