// Owner-drawn push buttons (with a caption or a two-line label), the step
// buttons that repeat while held, check boxes and radio buttons.

#include <algorithm>
#include <array>

#include "description/desc_records.h"
#include "description/option_lists.h"
#include "settings/item_access.h"
#include "settings/neighbour_services.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_change.h"
#include "ui/ui_control_kinds.h"
#include "ui/ui_draw.h"
#include "ui/ui_interface_tables.h"
#include "ui/ui_picture.h"
#include "uicommon/ui_strings.h"

namespace {

constexpr WORD kNoCaption = 0xFFFF;

// The string of a label id the button records carry.
void LoadText(SettingContext* ctx, DWORD id, WCHAR* buffer) {
    buffer[0] = 0;
    UiLoadString(ctx, TextIdFromNumber(id), buffer, static_cast<INT>(kTextBufferChars), TRUE);
}

// The caption UiPaintOwnerButton shows for the kept label id.
bool CaptionEmpty(SettingContext* ctx) {
    const WORD id = ctx->work->buttonLabelId;
    if (id == kNoCaption) {
        return true;
    }
    if (id == 0) {
        return false; // "..."
    }
    std::array<WCHAR, kTextBufferChars> text{};
    LoadText(ctx, id, text.data());
    return text[0] == 0;
}

// Draws two labels in one colour; `rect` top moves below the first label.
void DrawLabels(SettingContext* ctx, HDC dc, RECT* rect, const KindDualLabelData* data) {
    WCHAR* text = ctx->work->workText;
    LoadText(ctx, data->firstLabel, text);
    SIZE first{};
    UiMeasureText(dc, text, &first);
    DrawTextW(dc, text, -1, rect, DT_WORDBREAK);
    LoadText(ctx, data->secondLabel, text);
    rect->top += first.cy + 7;
    DrawTextW(dc, text, -1, rect, DT_WORDBREAK);
}

void DrawSeparator(HDC dc, const RECT& rect) {
    MoveToEx(dc, rect.left, rect.top - 4, nullptr);
    LineTo(dc, rect.right, rect.top - 4);
}

void DrawDualLabel(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                   const DRAWITEMSTRUCT* item, const KindDualLabelData* data, BOOL pressed,
                   BOOL focused) {
    HDC dc = item->hDC;
    UiPaintOwnerButton(ctx, page, control, nullptr, dc, &item->rcItem, kOwnerButton3d, pressed,
                       focused);
    HGDIOBJ font = control->hwnd != nullptr
                       ? reinterpret_cast<HGDIOBJ>(SendMessageW(control->hwnd, WM_GETFONT, 0, 0))
                       : nullptr;
    HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
    const INT oldMode = SetBkMode(dc, TRANSPARENT);
    const RECT& r = item->rcItem;
    RECT text{r.left + (r.bottom - r.top), r.top + 8, r.right - 8, r.bottom - 8};
    const bool enabled = control->hwnd == nullptr || IsWindowEnabled(control->hwnd) != FALSE;
    if (enabled) {
        DrawLabels(ctx, dc, &text, data);
        if (data->separator != 0) {
            DrawSeparator(dc, text);
        }
    } else {
        // Embossed: white one pixel right and down, grey at the place.
        RECT shadow{text.left + 1, text.top + 1, text.right + 1, text.bottom + 1};
        const COLORREF oldColour = SetTextColor(dc, RGB(255, 255, 255));
        DrawLabels(ctx, dc, &shadow, data);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawLabels(ctx, dc, &text, data);
        SetTextColor(dc, oldColour);
        if (data->separator != 0) {
            HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
            HGDIOBJ oldPen = SelectObject(dc, pen);
            DrawSeparator(dc, text);
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        }
    }
    SetBkMode(dc, oldMode);
    if (oldFont != nullptr) {
        SelectObject(dc, oldFont);
    }
}

} // namespace

LRESULT UiFillOwnerButton(SettingContext* ctx, PageRecord*, ControlRecord* control) {
    if (ctx == nullptr || ctx->work == nullptr || control == nullptr) {
        return 0;
    }
    const WORD label = FmSetButtonLabelId(ctx, control);
    if (label != 0 && control->hwnd != nullptr) {
        std::array<WCHAR, kTextBufferChars> text{};
        if (label != kNoCaption) {
            LoadText(ctx, label, text.data());
        }
        SetWindowTextW(control->hwnd, text.data());
    }
    FmClearButtonLabelId(ctx);
    return 1;
}

LRESULT UiFillDualLabelButton(SettingContext* ctx, PageRecord*, ControlRecord* control) {
    const KindDualLabelData* data = UiGetDualLabelData(control);
    if (ctx == nullptr || data == nullptr) {
        return 1;
    }
    std::array<WCHAR, kTextBufferChars> first{};
    std::array<WCHAR, kTextBufferChars> second{};
    LoadText(ctx, data->firstLabel, first.data());
    LoadText(ctx, data->secondLabel, second.data());
    std::array<WCHAR, kTextBufferChars> text{};
    std::size_t n = 0;
    auto append = [&](const WCHAR* s) {
        for (; *s != 0 && n + 1 < text.size(); ++s) {
            text[n++] = *s;
        }
    };
    append(first.data());
    append(u" ");
    append(second.data());
    text[n] = 0;
    if (control->hwnd != nullptr) {
        SetWindowTextW(control->hwnd, text.data());
    }
    return 1;
}

LRESULT UiOwnerButtonCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control, WPARAM,
                             LPARAM) {
    if (ctx != nullptr && control != nullptr && control->ruleNode != nullptr &&
        UiResolveRuleConflict(ctx, page, control->ruleNode) == 0) {
        UiRunNodeTransacts(ctx, page, control->ruleNode, control->actionCode);
    }
    return 1;
}

LRESULT UiOwnerButtonMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM, LPARAM lParam) {
    if (ctx == nullptr || ctx->work == nullptr || control == nullptr) {
        return 0;
    }
    if (message == WM_MEASUREITEM) {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        RECT client{};
        if (measure != nullptr && control->hwnd != nullptr &&
            GetClientRect(control->hwnd, &client) != FALSE) {
            measure->itemWidth = static_cast<UINT>(client.right - client.left);
            measure->itemHeight = static_cast<UINT>(client.bottom - client.top);
        }
        return 1;
    }
    if (message != WM_DRAWITEM) {
        return 0;
    }
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item == nullptr || (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS)) == 0) {
        return 1;
    }
    const BOOL focused =
        (item->itemAction & ODA_FOCUS) != 0 || (item->itemState & ODS_FOCUS) != 0 ? TRUE : FALSE;
    const BOOL pressed = (item->itemState & ODS_SELECTED) != 0 ? TRUE : FALSE;
    const RECT& r = item->rcItem;
    const INT height = r.bottom - r.top;
    const KindDualLabelData* dual = UiGetDualLabelData(control);
    INT captionWidth = 0;
    bool captionEmpty = false;
    if (dual != nullptr) {
        DrawDualLabel(ctx, page, control, item, dual, pressed, focused);
    } else {
        FmSetButtonLabelId(ctx, control);
        captionEmpty = CaptionEmpty(ctx);
        captionWidth = UiPaintOwnerButton(ctx, page, control, control->hwnd, item->hDC, &r,
                                          kOwnerButton3d, pressed, focused);
        FmClearButtonLabelId(ctx);
    }
    UiForEachAllowedOption(ctx, control->ruleNode, [&](DWORD option) {
        const auto* image = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(option));
        if (dual != nullptr) {
            UiDrawImage(ctx, page, control, item->hDC, &r, r.left + height / 2,
                        (r.top + r.bottom) / 2, image, 0x51, FALSE);
        } else {
            const INT width = r.right - r.left;
            const INT x =
                captionEmpty ? width / 2 - height / 2 : width / 2 - captionWidth / 2 - height;
            UiDrawImage(ctx, page, control, item->hDC, &r, x, 2, image, 0x01, FALSE);
        }
        return true;
    });
    return 1;
}

LRESULT UiStepRepeatTargets(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    const KindStepData* data = UiGetStepData(control);
    if (ctx == nullptr || data == nullptr || data->steps == nullptr) {
        return 1;
    }
    const std::span<const PageRecord> pages(ctx->pages.first, ctx->pages.count);
    for (std::int16_t i = 0; i < data->count; ++i) {
        const KindStepRecord& step = data->steps[i];
        ControlRecord* target = StgFindControl(pages, page, UiControlFromNumber(step.targetId));
        NumericRecord range{};
        if (target == nullptr || target->item == nullptr ||
            !UiNodeNumeric(target->ruleNode, &range)) {
            continue;
        }
        LONG_PTR v = StgGetControlOption(ctx, target) + step.step;
        v = std::min<LONG_PTR>(v, range.maximum);
        v = std::max<LONG_PTR>(v, range.minimum);
        StgSetControlOption(ctx, target, v);
    }
    return 1;
}

LRESULT UiRefreshCheckBox(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (ctx == nullptr || page == nullptr || control == nullptr || control->item == nullptr) {
        return 0;
    }
    CheckDlgButton(page->hwnd, control->controlId,
                   static_cast<UINT>(StgReadOption(ctx, control->item)));
    return 0;
}

LRESULT UiCheckBoxCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          WPARAM wParam, LPARAM) {
    if (ctx == nullptr || page == nullptr || control == nullptr || control->item == nullptr) {
        return 0;
    }
    const UINT checked = IsDlgButtonChecked(page->hwnd, LOWORD(wParam));
    const LONG_PTR v = StgReadOption(ctx, control->item);
    if ((checked == 0 && v == 1) || (checked != 0 && v == 0)) {
        UiApplyControlValue(ctx, page, control, 1 - v);
        return 1;
    }
    return 0;
}

LRESULT UiCheckBoxClick(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT, WPARAM,
                        LPARAM) {
    if (ctx == nullptr || control == nullptr || control->item == nullptr) {
        return 0;
    }
    UiApplyControlValue(ctx, page, control, StgReadOption(ctx, control->item) == 0 ? 1 : 0);
    return 1;
}

LRESULT UiRefreshRadioButton(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (ctx == nullptr || page == nullptr || control == nullptr || control->item == nullptr) {
        return 0;
    }
    const auto v = static_cast<WORD>(StgReadOption(ctx, control->item));
    CheckDlgButton(page->hwnd, control->controlId, v == control->controlId ? 1 : 0);
    return 0;
}

LRESULT UiRadioButtonCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             WPARAM wParam, LPARAM) {
    if (ctx == nullptr || page == nullptr || control == nullptr || control->item == nullptr) {
        return 0;
    }
    const UINT checked = IsDlgButtonChecked(page->hwnd, LOWORD(wParam));
    const LONG_PTR v = StgReadOption(ctx, control->item);
    const bool current = v == static_cast<LONG_PTR>(control->controlId);
    if ((checked != 0 && !current) || (checked == 0 && current)) {
        UiApplyControlValue(ctx, page, control, control->controlId);
        return 1;
    }
    return 0;
}

LRESULT UiRadioButtonClick(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT,
                           WPARAM, LPARAM) {
    if (ctx == nullptr || control == nullptr || control->item == nullptr) {
        return 0;
    }
    UiApplyControlValue(ctx, page, control, control->controlId);
    return 1;
}
