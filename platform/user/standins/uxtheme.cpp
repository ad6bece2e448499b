// The visual-style library as a machine with visual styles has it: themes
// open for the classes "Tab" and "Window", are always active, and draw
// their parts as flat fills of the theme's colours.
#include "platform/gdi/gdi_user.h"

#include <string_view>

namespace {

// The addresses of the two Theme objects below serve as the theme handles, so opening a theme
// allocates nothing.
struct Theme {
    COLORREF pane;
};
Theme gTab{RGB(252, 252, 254)};
Theme gWindow{RGB(240, 240, 240)};

// Compares each entry of the semicolon-separated list whole, folding only ASCII capitals:
// "button;TAB" contains "Tab", "Tabs" does not. Spaces count as part of an entry, so "Button; Tab"
// has no match.
bool HasClass(LPCWSTR list, std::u16string_view name) {
    if (list == nullptr)
        return false;
    std::u16string_view all(list);
    size_t at = 0;
    while (at <= all.size()) {
        size_t end = all.find(u';', at);
        std::u16string_view one =
            all.substr(at, end == std::u16string_view::npos ? all.npos : end - at);
        if (one.size() == name.size()) {
            bool same = true;
            for (size_t i = 0; i < one.size() && same; ++i) {
                auto low = [](char16_t c) {
                    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
                };
                same = low(one[i]) == low(name[i]);
            }
            if (same)
                return true;
        }
        if (end == std::u16string_view::npos)
            break;
        // Steps past the semicolon. After a trailing one `at` equals the list's size, which substr
        // still accepts and answers with an empty entry.
        at = end + 1;
    }
    return false;
}

constexpr HRESULT kOk = 0;
constexpr HRESULT kInvalidArg = static_cast<HRESULT>(0x80070057u);

} // namespace

#define ZELP_EXPORT extern "C" __attribute__((visibility("default")))

// "Tab" is tried first, so a list naming both classes gets the tab theme whatever their order.
ZELP_EXPORT HANDLE OpenThemeData(HWND /*window*/, LPCWSTR classList) {
    if (HasClass(classList, u"Tab"))
        return &gTab;
    if (HasClass(classList, u"Window"))
        return &gWindow;
    return nullptr;
}

// There is nothing to free; the call only tells whether the handle is one of the two themes.
ZELP_EXPORT HRESULT CloseThemeData(HANDLE theme) {
    return theme == &gTab || theme == &gWindow ? kOk : kInvalidArg;
}

ZELP_EXPORT BOOL IsThemeActive() {
    return TRUE;
}

ZELP_EXPORT HRESULT DrawThemeBackground(HANDLE theme, HDC dc, INT /*part*/, INT /*state*/,
                                        const RECT* rect, const RECT* clip) {
    if ((theme != &gTab && theme != &gWindow) || dc == nullptr || rect == nullptr)
        return kInvalidArg;
    RECT r = *rect;
    if (clip != nullptr) {
        // Intersects the two rectangles: left 0 to 100 clipped by 50 to 200 leaves 50 to 100. An
        // empty result counts as success with nothing drawn.
        r = {std::max(r.left, clip->left), std::max(r.top, clip->top),
             std::min(r.right, clip->right), std::min(r.bottom, clip->bottom)};
        if (r.right <= r.left || r.bottom <= r.top)
            return kOk;
    }
    HBRUSH brush = CreateSolidBrush(static_cast<Theme*>(theme)->pane);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    return kOk;
}
