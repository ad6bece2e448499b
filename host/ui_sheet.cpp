// zelphost ui dialog ... --sheet / --png: dialog templates of a printer's
// language module shown as the pages of a property sheet through the common
// property-sheet host, and pictures of windows written as PNG files.
#include "host/ui_sheet.h"
#include "host/ui_page_script.h"

#include "host/description_file.h"

#include "platform/kernel/module.h"
#include "platform/resources/module_resource.h"
#include "platform/user/propsheet_host.h"
#include "platform/user/window_picture.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace zelp::host {
namespace {

struct TemplateSheetRun {
    HMODULE module = nullptr;
    std::vector<WORD> templates;
    std::u16string title;
    std::vector<HPROPSHEETPAGE> added;
    bool addFailed = false;
};

// The page procedure of a look at a template: it accepts OK.
INT_PTR NeutralPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_NOTIFY &&
        static_cast<INT>(reinterpret_cast<const NMHDR*>(lParam)->code) == PSN_APPLY) {
        SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
    }
    return FALSE;
}

LONG SheetProc(PROPSHEETUI_INFO* info, LPARAM lParam) {
    auto* run = reinterpret_cast<TemplateSheetRun*>(info->lParamInit);
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        for (WORD id : run->templates) {
            PROPSHEETPAGEW psp{};
            psp.dwSize = sizeof psp;
            psp.hInstance = run->module;
            psp.pszTemplate = MAKEINTRESOURCEW(id);
            psp.pfnDlgProc = NeutralPageProc;
            HPROPSHEETPAGE page = CreatePropertySheetPageW(&psp);
            if (page == nullptr ||
                info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                      reinterpret_cast<LPARAM>(page), 0) <= 0) {
                run->addFailed = true;
                return -1;
            }
        }
        return 1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* h = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
        h->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
        h->pTitle = run->title.data();
        return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
        info->Result = static_cast<ULONG_PTR>(reinterpret_cast<SETRESULT_INFO*>(lParam)->Result);
        return 1;
    default:
        return 1;
    }
}

} // namespace

int ReadScriptOption(const HostArgs& args, platform::WindowScript& script) {
    script = platform::WindowScript{};
    if (!args.Has("--script"))
        return kExitOk;
    std::string text, why;
    if (!ReadWholeFile(args.Value("--script"), text, why))
        return Fail(why);
    if (!platform::ParseWindowScript(text, script, &why)) {
        // An unknown step: the nearest of the steps there are, and all of them.
        const std::size_t quote = why.find("unknown action '");
        if (quote != std::string::npos) {
            const std::size_t start = quote + std::strlen("unknown action '");
            const std::string verb = why.substr(start, why.find('\'', start) - start);
            std::vector<std::string> steps{"answer", "end"};
            std::string list = "answer, end";
            for (const PageScriptAction& a : PageScriptActions()) {
                if (!IsWindowScriptAction(a))
                    continue;
                steps.emplace_back(a.verb);
                list += std::string(", ") + a.verb;
            }
            why += DidYouMean(verb, steps) + "; the steps: " + list + " ('zelphost " +
                   args.verb->words + " --help' describes each)";
        }
        return Fail(args.Value("--script") + ": " + why);
    }
    return kExitOk;
}

bool WriteWindowPng(HWND window, const std::string& path, std::string& why) {
    platform::WindowPicture picture;
    return platform::PictureOfWindow(window, picture, &why) && WritePicturePng(picture, path, why);
}

bool WritePicturePng(const platform::WindowPicture& picture, const std::string& path,
                     std::string& why) {
    std::vector<BYTE> png;
    if (!platform::EncodePicturePng(picture, png, &why))
        return false;
    return WriteWholeFile(path, png.data(), png.size(), why);
}

bool RunTemplatesInSheet(HMODULE module, const std::vector<WORD>& templates,
                         const std::u16string& title, const std::function<void(HWND)>& atEnd,
                         DWORD& result, std::string& why) {
    for (WORD id : templates) {
        if (FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG) == nullptr) {
            why = "no dialog template " + std::to_string(id);
            return false;
        }
    }
    HMODULE host = LoadLibraryW(u"compstui.dll");
    if (host == nullptr) {
        why = "the common property-sheet host compstui.dll cannot be loaded (run machine init)";
        return false;
    }
    auto common = reinterpret_cast<PFNCOMMONPROPERTYSHEETUIW>(
        reinterpret_cast<void (*)()>(GetProcAddress(host, "CommonPropertySheetUIW")));
    if (common == nullptr) {
        FreeLibrary(host);
        why = "compstui.dll has no CommonPropertySheetUIW";
        return false;
    }
    TemplateSheetRun run;
    run.module = module;
    run.templates = templates;
    run.title = title;
    platform::SetWindowStallHook(atEnd);
    result = 0;
    LONG answer = common(nullptr, SheetProc, reinterpret_cast<LPARAM>(&run), &result);
    platform::SetWindowStallHook({});
    FreeLibrary(host);
    if (run.addFailed || answer < 0) {
        why = "a template could not be made a page of the sheet";
        return false;
    }
    return true;
}

} // namespace zelp::host
