// What the ui commands of the host share: their script option, property
// sheets of dialog templates and pictures of windows.
#pragma once

#include "host/host.h"
#include "platform/user/window_picture.h"
#include "platform/user/window_script.h"

#include "platform/kernel/types.h"
#include "platform/user/window.h"
#include "settings/setting_context.h"

#include <functional>
#include <string>
#include <vector>

namespace zelp::host {

// The script of user actions named by --script (none: an empty script);
// kExitOk, or the failure printed and its exit code.
int ReadScriptOption(const HostArgs& args, platform::WindowScript& script);

// The page named by an operand: an id such as 1002 or a name such as
// ZPD_IDD_BASIC; null when none.
PageRecord* FindPageOperand(SettingContext* ctx, const std::string& word);

// Writes a picture of a top-level window as a PNG file.
bool WriteWindowPng(HWND window, const std::string& path, std::string& why);
// Writes a picture as a PNG file.
bool WritePicturePng(const platform::WindowPicture& picture, const std::string& path,
                     std::string& why);

// Shows dialog templates of a module as the pages of a modal property sheet
// ("TITLE Properties") through the common property-sheet host, under a
// page procedure that accepts OK.  atEnd sees the sheet when the window
// script has nothing left to play.  result is the sheet's result.
bool RunTemplatesInSheet(HMODULE module, const std::vector<WORD>& templates,
                         const std::u16string& title, const std::function<void(HWND)>& atEnd,
                         DWORD& result, std::string& why);

} // namespace zelp::host
