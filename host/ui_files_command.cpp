// zelphost ui files: the classic open or save dialog over a folder of the
// machine, played by a script of user actions; prints what the user chose.
#include "host/host.h"
#include "host/ui_sheet.h"

#include "platform/kernel/machine.h"
#include "platform/user/filedialog.h"
#include "platform/user/window_script.h"

#include <cstdio>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

// The names a multi-selection answers: the folder, then each name.
std::vector<std::u16string> Parts(const std::vector<char16_t>& buffer) {
    // The buffer holds strings that each end in one NUL, with an empty string closing the list.
    // "C:\docs", "a.txt", "b.txt" and a second NUL give three parts, while a lone full path gives
    // one. A buffer that starts with NUL gives an empty list.
    std::vector<std::u16string> out;
    size_t at = 0;
    // An empty string at this point is the list's end. Both loops also test the size, so a buffer
    // with no closing NUL still ends the walk at its last character.
    while (at < buffer.size() && buffer[at] != 0) {
        std::u16string part;
        while (at < buffer.size() && buffer[at] != 0)
            part.push_back(buffer[at++]);
        out.push_back(part);
        // Steps over the NUL that ended this part. Without it the outer test would meet that NUL
        // and stop after the first name.
        ++at;
    }
    return out;
}

int UiFilesRun(const HostArgs& args) {
    const bool open = args.Has("--open"), save = args.Has("--save");
    // The two flags are equal when both or neither was given, so one comparison refuses both
    // mistakes.
    if (open == save)
        return UsageError(*args.verb, "give one of --open and --save");
    platform::WindowScript script;
    if (int failed = ReadScriptOption(args, script); failed != kExitOk)
        return failed;
    int rc = kExitOk;
    if (!NeedMachineRoot(&rc))
        return rc;
    std::u16string folder;
    if (!MachineFilePath(args.operands[0], &folder))
        return Fail("\"" + args.operands[0] + "\" is not a folder of the machine (C:\\... or a " +
                    "host path inside the machine root)");
    // The zero fill matters twice: the dialog reads the buffer as its initial file name and so
    // starts with none, and Parts finds its end after whatever the dialog wrote.
    std::vector<char16_t> file(32768, 0);
    // A filter list is pairs of NUL-ended strings closed by an extra NUL. The literal writes the
    // NUL after the pattern, and the compiler's own terminator closes the list.
    static const char16_t kFilter[] = u"All files (*.*)\0*.*\0";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = folder.c_str();
    ofn.Flags = open ? OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT
                     : OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    platform::ClearWindowLog();
    // The dialog call below is modal and returns once the dialog has ended, so the script has to
    // be running before it.
    platform::StartWindowScript(script);
    const BOOL chosen = open ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
    // The failures are copied before the script is stopped, but judged last, so the log and the
    // choice are printed even for a script that failed.
    const std::vector<std::string> failures = platform::WindowScriptFailures();
    platform::StopWindowScript();
    for (const std::string& line : platform::WindowLog())
        std::printf("%s\n", line.c_str());
    if (chosen) {
        std::vector<std::u16string> parts = Parts(file);
        if (parts.size() == 1) {
            std::printf("chosen %s\n", U(parts[0]).c_str());
        } else {
            // Part 0 is the folder, so names start at 1: "C:\docs", "a.txt", "b.txt" prints
            // "chosen C:\docs\a.txt" and then "chosen C:\docs\b.txt".
            for (size_t i = 1; i < parts.size(); ++i)
                std::printf("chosen %s\\%s\n", U(parts[0]).c_str(), U(parts[i]).c_str());
        }
    } else if (DWORD error = CommDlgExtendedError(); error != 0) {
        // A zero extended error means the user cancelled, which leaves the exit code as it was.
        // Any other value is a dialog that failed, and its code is shown in hex.
        rc = Fail("the file dialog failed with code 0x" + [&] {
            char b[16];
            std::snprintf(b, sizeof b, "%lX", static_cast<unsigned long>(error));
            return std::string(b);
        }());
    } else {
        std::printf("cancelled\n");
    }
    // A script that failed makes the verb fail even when the dialog returned a file.
    if (!failures.empty())
        rc = Fail("the script did not play through");
    return rc;
}

const HostOption kUiFilesOptions[] = {
    {"--open", nullptr, "the open dialog (several files may be chosen)"},
    {"--save", nullptr, "the save dialog"},
    {"--script", "FILE", "a script of user actions to play on the dialog"},
};

} // namespace

const HostVerb kUiFilesVerb = {
    "ui files",
    "FOLDER",
    1,
    1,
    kUiFilesOptions,
    "run the classic open or save dialog over a folder of the machine",
    "Runs the classic open (--open) or save (--save) dialog starting in FOLDER\n"
    "(a Windows path of the machine, C:\\Users\\User say), plays the script of\n"
    "user actions given with --script (type a name, pick a folder or type,\n"
    "press OK or Cancel; the steps are listed below) and prints each chosen\n"
    "file (\"chosen PATH\"), or \"cancelled\".  Without a script the dialog is\n"
    "cancelled.  Fails when the dialog cannot run or a step of the script\n"
    "fails.",
    UiFilesRun};

} // namespace zelp::host
