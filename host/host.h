// Verbs of the host program, one file per object.
#pragma once

#include "settings/setting_context.h"

#include <string>
#include <vector>

namespace zelp::host {

int MachineInitCommand(const std::vector<std::string>& args);
int MachineShowCommand();
// printer add | list | show
int PrinterCommand(const std::vector<std::string>& args);
// description check FILE
int DescriptionCommand(const std::vector<std::string>& args);
// description dump NAME
int DescriptionDumpCommand(const std::vector<std::string>& args);
// settings NAME
int SettingsCommand(const std::vector<std::string>& args);
// devmode NAME [--set ITEM=VALUE ...]
int DevmodeCommand(const std::vector<std::string>& args);
// lock NAME ITEM on|off
int LockCommand(const std::vector<std::string>& args);
// jobcontrol NAME
int JobControlCommand(const std::vector<std::string>& args);

// The stored items and locks of a printer (printer show).
void PrintStoredItems(void* printer);
void PrintLocks(SettingContext* ctx);
// UTF-16 text as UTF-8 ("" for null).
std::string HostText(const char16_t* text);
// The lock that holds the item's value ("the colour lock (...)"), or "".
std::string LockHolding(SettingContext* ctx, const ItemRecord* record);

// The value of a setting item as the host shows it: a text in quotes, a
// number (signed items signed), or the size of a block.
std::string ItemValueText(SettingContext* ctx, const ItemRecord* record);

// Prints an error in the host's format and returns the exit code 1.
int Fail(const std::string& message);

// Opens the printer named by the verb's one argument on the current machine
// root; on failure prints why and returns false with exitCode set.
bool OpenNamedPrinter(const std::vector<std::string>& args, const char* verb, void** printer,
                      int* exitCode);

} // namespace zelp::host
