// Arbitrary bytes as a script of user actions: the reader accepts or
// refuses with a line and reason, and an accepted script plays against a
// dialog of every standard control without harm.
#include "platform/user/window_script.h"
#include "platform/user/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace zelp::platform;

namespace {

// A dialog with one control of each standard class, ids 10 to 16.
std::vector<BYTE> Template() {
    std::vector<BYTE> t;
    auto put = [&](const void* p, size_t n) {
        auto* b = static_cast<const BYTE*>(p);
        t.insert(t.end(), b, b + n);
    };
    auto word = [&](WORD w) { put(&w, 2); };
    auto dword = [&](DWORD d) { put(&d, 4); };
    dword(WS_POPUP | WS_VISIBLE);
    dword(0);
    word(7);
    for (int v : {0, 0, 300, 200})
        word(static_cast<WORD>(v));
    word(0);
    word(0);
    word('F');
    word(0);
    const struct {
        WORD atom;
        DWORD style;
    } items[] = {{0x80, BS_AUTOCHECKBOX | WS_TABSTOP},
                 {0x80, BS_AUTORADIOBUTTON | WS_GROUP},
                 {0x81, ES_AUTOHSCROLL | WS_TABSTOP},
                 {0x81, ES_MULTILINE | ES_WANTRETURN},
                 {0x82, SS_LEFT},
                 {0x83, LBS_NOTIFY | LBS_HASSTRINGS},
                 {0x85, CBS_DROPDOWNLIST}};
    WORD id = 10;
    for (const auto& item : items) {
        while (t.size() % 4 != 0)
            t.push_back(0);
        dword(item.style | WS_CHILD | WS_VISIBLE);
        dword(0);
        for (int v : {5, (id - 10) * 20 + 5, 80, 14})
            word(static_cast<WORD>(v));
        word(id++);
        word(0xFFFF);
        word(item.atom);
        word('x');
        word(0);
        word(0);
    }
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    WindowScript script;
    std::string why;
    if (!ParseWindowScript(text, script, &why)) {
        if (why.rfind("line ", 0) != 0) {
            std::fprintf(stderr, "window_script: a refusal without its line: %s\n", why.c_str());
            std::abort();
        }
        return 0;
    }
    static const std::vector<BYTE> tpl = Template();
    HWND dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(tpl.data()),
                                             nullptr, nullptr, 0);
    if (dialog == nullptr)
        std::abort();
    for (int i = 0; i < 3; ++i) {
        WCHAR item[] = {u'I', static_cast<WCHAR>(u'0' + i), 0};
        SendDlgItemMessageW(dialog, 15, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendDlgItemMessageW(dialog, 15, LB_SETITEMDATA, static_cast<WPARAM>(i), i);
        SendDlgItemMessageW(dialog, 16, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendDlgItemMessageW(dialog, 16, CB_SETITEMDATA, static_cast<WPARAM>(i), i);
    }
    StartWindowScript(script);
    PumpWindowScript();
    StopWindowScript();
    DestroyWindow(dialog);
    PumpWindowScript();
    ClearWindowLog();
    return 0;
}
