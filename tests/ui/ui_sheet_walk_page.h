// A page checked whole, the faults not mended yet, and the walks a person
// makes: tabs clicked, dialogs opened by their buttons, every button pressed.
#pragma once

#include "tests/ui/ui_sheet_walk_contents.h"

namespace zelp::ui_test::sheet_walk {

// Faults the walk sees that are not mended yet, each with its page,
// control and the start of what the walk says: the walk reports them apart
// (a new fault fails it; a mended one leaves its row stale, which fails it
// too).
struct KnownFault {
    WORD page, control;
    const char* what;
};
constexpr KnownFault kKnownFaults[] = {
    // the preset name edits and the proof user id stand in sight under the
    // drop-downs they stand in for
    {1002, 2036, "overlaps"},
    {1003, 2078, "overlaps"},
    {1004, 2095, "overlaps"},
    {1042, 2713, "overlaps"},
    {1005, 2109, "overlaps"},
    {1010, 2241, "overlaps"},
    // the dialogs of the greyed user quality and folding buttons, whose
    // features the samples do not describe: the user quality's thin lines,
    // image printing, the application's settings and TrueType fonts, and
    // the folding unit's fold keep no setting
    {1021, 2975, "a check box that keeps"},
    {1029, 2293, "a check box that keeps"},
    {1029, 2294, "a check box that keeps"},
    {1029, 2889, "a check box that keeps"},
    {4034, 3222, "a radio group"},
    // the back cover's outside and inside printing show the pictures of a
    // page printed on one side and on both
    {1043, 2743, "an icon"},
    {1043, 2744, "an icon"},
    // the walk's printer is set up on an English machine, whose code page
    // cannot hold the Japanese names of the default custom sizes: they take
    // the English ones (the demo's Japanese machine shows them in Japanese),
    // in the Custom Paper Sizes list and in the paper lists that offer them
    {1017, 2364, "English"},
    {1001, 2017, "English"},
    {1002, 2017, "English"},
    // the dialogs of the greyed buttons (the samples offer no folding unit
    // or extension unit behind them) and the user settings, of which the
    // descriptions give a user quality its name and resolution only: the
    // user settings' lists of settings the descriptions do not describe
    // list nothing, and the lists that share a place (smoothing and
    // dithering, the image quality of each resolution) both show; the
    // folding dialog's paper sizes stand without the lists they name
    {1021, 2253, "lists no option"},
    {1021, 2253, "overlaps"},
    {1021, 2256, "lists no option"},
    {1021, 2258, "lists no option"},
    {1021, 2260, "lists no option"},
    {1021, 2572, "lists no option"},
    {1021, 2574, "lists no option"},
    {1021, 2632, "lists no option"},
    {1021, 2709, "lists no option"},
    {1021, 2709, "overlaps"},
    {1029, 2303, "lists no option"},
    {1029, 2885, "lists no option"},
    {4034, 3214, "column 0 ends"},
    {4034, 3214, "the label"},
    {4034, 3215, "the label"},
    {4034, 3223, "a list or edit without a label"},
    {4034, 3225, "a list or edit without a label"},
    {4034, 3227, "a list or edit without a label"},
};

// The row of the known faults that names a fault, or none.
inline std::optional<std::size_t> KnownFaultRow(WORD page, WORD control, const std::string& what) {
    for (std::size_t r = 0; r < std::size(kKnownFaults); ++r) {
        const KnownFault& k = kKnownFaults[r];
        if (k.page == page && k.control == control && what.starts_with(k.what))
            return r;
    }
    return std::nullopt;
}

inline void CheckPage(Walk& walk, SettingContext* ctx, PageRecord* page) {
    walk.pagesSeen.insert(page->pageId);
    auto fault = [&](WORD id, const std::string& what) {
        if (const auto row = KnownFaultRow(page->pageId, id, what)) {
            walk.known.insert(*row);
            return;
        }
        std::ostringstream s;
        s << "page " << page->pageId << " control " << id << ": " << what;
        walk.faults.push_back(s.str());
    };
    // Tray labels in sight, and push buttons in one group frame, by the
    // text they show: each names one thing once.
    auto shownRect = [](HWND w, RECT* r) {
        if (w == nullptr || IsWindowVisible(w) == 0)
            return false;
        GetWindowRect(w, r);
        return true;
    };
    auto frameOf = [&](HWND w) -> WORD {
        RECT r{};
        GetWindowRect(w, &r);
        for (std::int16_t k = 0; k < page->controlCount; ++k) {
            const ControlRecord& f = page->controls[k];
            RECT fr{};
            if (f.kind == 4 && shownRect(f.hwnd, &fr) && r.left >= fr.left && r.right <= fr.right &&
                r.top >= fr.top && r.bottom <= fr.bottom)
                return f.controlId;
        }
        return 0;
    };
    std::map<std::pair<WORD, std::u16string>, WORD> named;
    auto trimmed = [](std::u16string t) {
        while (!t.empty() && t.back() == u' ')
            t.pop_back();
        return t;
    };
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        ControlRecord& c = page->controls[i];
        RECT place{};
        const bool trayLabel = UiTrayLabelTray(DialogItemOf(c)) >= 0;
        if (shownRect(c.hwnd, &place) && (trayLabel || c.kind == 21)) {
            const WORD frame = trayLabel ? 0 : frameOf(c.hwnd);
            const std::u16string t = trimmed(TextOf(c.hwnd));
            if (!t.empty() && (trayLabel || frame != 0) &&
                !named.emplace(std::pair{frame, t}, c.controlId).second)
                fault(c.controlId, "shows \"" + Narrow(t) + "\" as control " +
                                       std::to_string(named[{frame, t}]) + " does");
        }
        if (page->pageId == kSetupPage && trayLabel && IsWindowVisible(c.hwnd) != 0)
            ++walk.setupTrays;
        if (page->pageId == kSetupPage && c.controlId == kTotalMemoryLabel &&
            IsWindowVisible(c.hwnd) != 0)
            walk.totalMemory = TextOf(c.hwnd);
        if (walk.sheet && c.kind == 21 && kDialogButtonIds.contains(c.controlId) &&
            c.hwnd != nullptr && IsWindowVisible(c.hwnd) != 0)
            fault(c.controlId, "a dialog's own button on a page of the sheet");
        if (page->pageId == kSetupPage && UiTrayLabelTray(DialogItemOf(c)) >= 0 &&
            c.hwnd != nullptr && IsWindowVisible(c.hwnd) != 0) {
            // under their heading, in its column
            HWND heading = GetDlgItem(page->hwnd, kTraysHeading);
            RECT h{}, r{};
            if (heading != nullptr) {
                GetWindowRect(heading, &h);
                GetWindowRect(c.hwnd, &r);
            }
            if (heading == nullptr || IsWindowVisible(heading) == 0 || r.top < h.bottom ||
                r.left < h.left || r.right > h.right)
                fault(c.controlId, "a tray label outside the column of its heading");
        }
        for (const TwinPair& pair : kTwins) {
            if (pair.page == page->pageId && c.hwnd != nullptr &&
                (c.controlId == pair.portrait || c.controlId == pair.landscape)) {
                Seen& seen = walk.twins[c.controlId];
                seen.visible = IsWindowVisible(c.hwnd) != 0;
                seen.pictures = (c.flags & kControlKindBehaviour) != 0;
                GetWindowRect(c.hwnd, &seen.place);
                MapWindowPoints(nullptr, page->hwnd, reinterpret_cast<POINT*>(&seen.place), 2);
            }
        }
        if (c.hwnd == nullptr || IsWindowVisible(c.hwnd) == 0)
            continue;
        ++walk.shown[page->pageId];
        const std::u16string text = TextOf(c.hwnd);
        RECT r{};
        GetClientRect(c.hwnd, &r);
        if (kCaptionKinds.contains(c.kind)) {
            // Tray labels paint their own text; the others show their caption.
            if (text.empty() && c.kind != 1)
                fault(c.controlId, "shows no text");
            LONG room = r.right - r.left;
            if (c.kind == 22 || c.kind == 41)
                room -= kBoxRoom;
            if (!text.empty() && Extent(c.hwnd, text) > room)
                fault(c.controlId, "text \"" + Narrow(text) + "\" needs " +
                                       std::to_string(Extent(c.hwnd, text)) + " px, has " +
                                       std::to_string(room));
        }
        // An edit of a number shows the number it holds.
        if (kLabelledKinds.contains(c.kind) && c.kind >= kFirstEditKind && c.item != nullptr &&
            c.ruleNode != nullptr && StgIsIntegerType(UiItemType(c.item)) && text.empty())
            fault(c.controlId, "an edit of a number that shows none");
        // An edit or a text of a setting that holds a text shows it (a
        // secret may show as dots, never as nothing).
        if ((c.kind == 1 || (kLabelledKinds.contains(c.kind) && c.kind >= kFirstEditKind)) &&
            c.item != nullptr && text.empty() &&
            (StgIsAnsiType(UiItemType(c.item)) || StgIsWideType(UiItemType(c.item)))) {
            std::u16string value(kSettingTextChars, u'\0');
            StgGetItemText(ctx, c.item, value.data());
            value.resize(std::u16string(value.c_str()).size());
            if (!value.empty())
                fault(c.controlId, "opens empty where its setting holds \"" + Narrow(value) + "\"");
        }
        if (kNonZeroEdits.contains(c.controlId) &&
            (text.empty() || text.find_first_not_of(u"0") == std::u16string::npos))
            fault(c.controlId, "shows a size or density of \"" + Narrow(text) + "\"");
        if (kLists.contains(c.kind) && c.item != nullptr) {
            char16_t cls[32] = {};
            GetClassNameW(c.hwnd, cls, 31);
            const bool listBox = std::u16string(cls) == u"ListBox";
            const auto count = SendMessageW(c.hwnd, listBox ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
            if (count < 1 && !kUndescribedLists.contains({page->pageId, c.controlId}))
                fault(c.controlId, "lists no option");
            // a choice of one is no choice: the page shows it as a text or not at all
            if (count == 1 && IsWindowEnabled(c.hwnd) != 0)
                fault(c.controlId, "a list with a single choice, \"" + Narrow(text) + "\"");
            for (LRESULT e = 0; kTextLists.contains(c.kind) && !listBox && e < count; ++e) {
                char16_t entry[256] = {};
                if (SendMessageW(c.hwnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(e), 0) >= 255)
                    continue;
                SendMessageW(c.hwnd, CB_GETLBTEXT, static_cast<WPARAM>(e),
                             reinterpret_cast<LPARAM>(entry));
                if (entry[0] == 0)
                    fault(c.controlId, "option " + std::to_string(e) + " has no text");
                // The closed drop-down shows the chosen option beside its arrow.
                const LONG room = r.right - r.left - GetSystemMetrics(SM_CXVSCROLL);
                if (entry[0] != 0 && Extent(c.hwnd, entry) > room)
                    fault(c.controlId, "option \"" + Narrow(entry) + "\" needs " +
                                           std::to_string(Extent(c.hwnd, entry)) + " px, has " +
                                           std::to_string(room));
            }
        }
        if (c.controlId == kPresetPictures)
            walk.presetRows = static_cast<LONG>(SendMessageW(c.hwnd, LB_GETCOUNT, 0, 0));
        if (c.kind == kPresetPictureKind)
            CheckPresetNames(ctx, page, c, fault);
        if (c.controlId == kFontSubstitutions)
            CheckFontRows(page, c, fault);
        if (kPresetChoices.contains(c.controlId))
            walk.presetChoices[c.controlId] =
                static_cast<LONG>(SendMessageW(c.hwnd, CB_GETCOUNT, 0, 0));
    }
    for (const auto& [full, other] : kTrayLabelRows) {
        HWND a = GetDlgItem(page->hwnd, full);
        HWND b = GetDlgItem(page->hwnd, other);
        if (a != nullptr && b != nullptr &&
            (IsWindowVisible(a) != 0) + (IsWindowVisible(b) != 0) != 1)
            fault(full, "not one of the two rows of the tray label in sight");
    }
    CheckLabels(page, fault);
    CheckPlaces(page, fault);
    const PagePicture picture(page);
    CheckPictures(page, picture, fault);
    CheckPictureShapes(ctx, page, picture, fault);
    CheckSliderTracks(page, picture, fault);
    CheckColumnScrollBars(page, picture, fault);
    CheckDrawnCaptions(page, picture, fault);
    CheckListBorders(page, picture, fault);
    CheckRowsInsideBorders(page, fault);
    CheckListViewColumns(page, picture, fault);
    CheckPresetTiles(ctx, page, fault);
    CheckPictureRows(ctx, page, picture, fault);
    CheckPictureNames(ctx, page, fault);
    CheckListRows(page, fault);
    CheckListHeights(page, fault);
    CheckRanges(page, fault);
    CheckSliders(page, fault);
    CheckNearestLabels(ctx, page, fault);
    CheckTextLines(page, fault);
    CheckSummaryWords(ctx, page, fault);
    CheckHiddenGaps(page, fault);
    CheckFrameFeet(page, fault);
    CheckButtonRowGaps(page, fault);
    CheckEmptyColumns(page, fault);
    CheckFootGap(page, fault);
    CheckRowBlocks(page, fault);
    CheckLooseIcons(page, fault);
    CheckIconRows(ctx, page, fault);
    CheckAlignedEdits(page, fault);
    CheckIndentsUnderChecks(page, fault);
    CheckLabelsNotChoices(page, fault);
    CheckChoicesSayOneThing(page, fault);
    CheckSettingsButtonsHaveARow(page, fault);
    CheckFootButtons(ctx, page, fault);
    CheckIconsOfRows(page, fault);
    CheckLabelColumns(page, fault);
    CheckSummaryFoot(page, picture, fault);
    CheckColumnHeadings(page, picture, fault);
    CheckColumns(page, fault);
    if (walk.sheet)
        CheckPageWidth(page, fault);
    if (!walk.sheet) {
        CheckDialogSize(page, fault);
        // a dialog says what it is in its caption, whole
        if ((GetWindowLongW(page->hwnd, GWL_STYLE) & WS_CAPTION) != WS_CAPTION)
            fault(0, "a dialog without a caption");
        else
            CheckTitle(page->hwnd, fault);
    }
    CheckFunctions(walk, ctx, page, fault);
    if (walk.japanese)
        CheckJapanese(page, fault);
    if (page->pageId == kOptionsPage)
        CheckTrayColumns(ctx, page, fault);
    (void)ctx;
}

// A left click at a point of a window.
inline void ClickAt(HWND window, LONG x, LONG y) {
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// Lets the page lay itself out and refresh (it posts itself the step).
inline void Settle() {
    MSG msg{};
    for (int k = 0; k < kSettleMessages && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++k)
        DispatchMessageW(&msg);
}

// Clicks tab i of the row, scrolling the row with its arrows when the tab
// is not in sight; true when the tab is then the chosen one.
inline bool ClickTab(HWND tab, int i) {
    const int tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    RECT client{};
    GetClientRect(tab, &client);
    RECT item{};
    // The arrows sit at the right end of a row that does not fit.
    for (int tries = 0; tries <= tabs; ++tries) {
        SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        if (item.left >= 0 && item.right <= client.right - 32)
            break;
        if (item.left >= 0 && item.right <= client.right) {
            // fits only when no arrows are shown
            RECT last{};
            SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(tabs - 1),
                         reinterpret_cast<LPARAM>(&last));
            if (last.right <= client.right)
                break;
        }
        ClickAt(tab, item.left < 0 ? client.right - 24 : client.right - 8, 8);
    }
    ClickAt(tab, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    return SendMessageW(tab, TCM_GETCURSEL, 0, 0) == i;
}

// Pixels a push button keeps free on either side of its caption.
constexpr LONG kButtonEdge = 3;

// The sheet's own push buttons (OK, Cancel, Apply and those the sheet's
// mode adds, "Save as New Preset") show their captions whole.
inline void CheckSheetButtons(Walk& walk, HWND sheet) {
    for (HWND c = GetWindow(sheet, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        char16_t cls[32] = {};
        GetClassNameW(c, cls, 31);
        const LONG type = GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK;
        if (std::u16string(cls) != u"Button" || IsWindowVisible(c) == 0 ||
            (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON))
            continue;
        const std::u16string text = TextOf(c);
        walk.sheetButtons.insert(text);
        RECT r{};
        GetClientRect(c, &r);
        const LONG room = r.right - r.left - 2 * kButtonEdge;
        if (!text.empty() && Extent(c, text) > room)
            walk.faults.push_back("the sheet's button \"" + Narrow(text) + "\" needs " +
                                  std::to_string(Extent(c, text)) + " px, has " +
                                  std::to_string(room));
    }
}

// Clicks every tab of the sheet and checks the page each click shows.
inline void WalkSheet(Walk& walk, HWND sheet) {
    HWND tab = GetDlgItem(sheet, ID_SHEET_TABCONTROL);
    if (tab == nullptr || walk.tabs != 0)
        return; // another window of the run (a message), or walked already
    CheckSheetButtons(walk, sheet);
    walk.tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < walk.tabs; ++i) {
        if (!ClickTab(tab, i)) {
            walk.faults.push_back("tab " + std::to_string(i) + " cannot be reached by the mouse");
            continue;
        }
        ++walk.tabsReached;
        Settle();
        SettingContext* ctx = nullptr;
        PageRecord* page = nullptr;
        if (ShownPage(sheet, &ctx, &page) == nullptr) {
            walk.faults.push_back("tab " + std::to_string(i) + " shows no page");
            continue;
        }
        CheckPage(walk, ctx, page);
    }
}

// A button of a sheet page that opens a dialog, with the check box that
// turns its setting on first, or the option a list of the page takes first;
// or, with no button, the key on a list that picks the entry whose rules
// open the dialog.
struct DialogButton {
    WORD page, check, button, dialog;
    WORD list = 0;
    LONG_PTR option = 0;
    WORD key = 0;
};
// The basic page's paper size list, whose last entry is the custom size.
constexpr WORD kPaperSizeList = 2017;
// The print type list of the presets page and its locked and stored jobs.
constexpr WORD kPrintTypeList = 2032;
constexpr LONG_PTR kLockedJob = 1;
constexpr LONG_PTR kStoredJob = 3;
constexpr DialogButton kDialogButtons[] = {
    {1003, 2103, 2104, 1024}, // Margins...: margins and header/footer
    {1003, 2928, 2929, 4017}, // copy protection Settings...
    {1042, 2071, 2814, 1030}, // front cover Settings...
    {1042, 2724, 2725, 1043}, // back cover
    {1042, 2868, 2869, 4014}, // reverse cover
    {1042, 2726, 2727, 1044}, // chapters
    {1042, 2073, 2808, 1031}, // mark sheets
    {1003, 2088, 2090, 1022}, // Edit...: the chosen stamp, a text stamp
    {1003, 2088, 2091, 1022}, // a new text stamp
    {1003, 2088, 2092, 1023}, // a new image stamp
    {1003, 2088, 2407, 1037}, // Overlay...: the overlay stamp
    {1001, 0, 3016, 1025},    // About...: the version dialog
    {1001, 0, 2002, 1007},    // the presets and settings files
    {1002, 0, 2042, 1019},    // the print type's Details...
    {1002, 0, 2038, 1032},    // the basic page's save as a preset
    // the print type's dialog of a locked and of a stored job
    {1001, 0, 2033, 1019, kPrintTypeList, kLockedJob},
    {1001, 0, 2033, 1019, kPrintTypeList, kStoredJob},
    {1002, 2071, 2072, 1030}, // the basic page's cover Settings...
    {1002, 2073, 2074, 1031}, // the basic page's mark sheet Settings...
    {1006, 0, 2137, 1020},    // the quality's Status...
    {1010, 0, 2570, 1027},    // the set-up page's User Code...
    {1010, 0, 3009, 4022},    // Authentication...
    {1010, 0, 2153, 4028},    // Rotation...
    {1010, 0, 2154, 1040},    // Job Sharing...
    {1010, 0, 2155, 1014},    // Sort...
    {1010, 0, 2156, 1015},    // Output Trays...
    {1010, 0, 2835, 4013},    // Bypass Tray Orientation...
    {1010, 0, 2157, 1016},    // Printer Actions...
    {1010, 0, 2112, 1025},    // About...
    {1010, 0, 2158, 1017},    // Custom Sizes...
    {1005, 0, 2113, 4002},    // Save/Restore...: the settings files
    // the custom paper size picked with the End key asks for its size
    {1002, 0, 0, 1041, kPaperSizeList, 0, VK_END},
};
// The buttons of the device sheet's pages.
constexpr DialogButton kDeviceDialogButtons[] = {
    {1011, 0, 2706, 1025}, // About...
    {1008, 0, 2371, 1027}, // the user code's Change...
    {4019, 0, 2991, 1009}, // TrueType Fonts...
    {4019, 0, 2992, 1015}, // Output Tray Names...
    {4019, 0, 3140, 4031}, // Limitations...
};

// The margin dialog's list of the edge the binding margin keeps free.
constexpr WORD kMarginPosition = 2349;

// The dialogs the buttons opened, by button, and the faults found in them.
struct DialogWalk {
    std::span<const DialogButton> rows = kDialogButtons;
    bool played = false;
    int pressing = -1;                        // the row whose button is being pressed
    std::map<int, WORD> opened;               // row -> page of the dialog its button opened
    std::map<int, bool> okShown;              // row -> its dialog shows its own OK, enabled
    std::map<int, std::u16string> titles;     // row -> the title of the dialog it opened
    std::map<int, std::u16string> captions;   // row -> the caption of its button
    Walk checks;                              // the dialogs' controls, as a page's
    int positions = -1;                       // entries of the margin dialog's position list
    std::u16string quality;                   // the quality summary's text
    int nesting = 0;                          // presses of a dialog's buttons under way
    std::set<WORD> pressedIn;                 // the dialogs whose buttons were pressed
    std::map<WORD, std::u16string> summaries; // dialog -> the text of its settings summary
};

// The presets dialog, and the dialog of the limitations' summary, which the
// limitations dialog's button opens.
constexpr WORD kPresetsDialog = 1007;
constexpr WORD kLimitationSummary = 4032;
// The display-unit dialog (the margins' and the custom sizes' Units...).
constexpr WORD kUnitPage = 1013;

// The quality summary dialog and its lines.
constexpr WORD kQualitySummaryPage = 1020;
constexpr WORD kQualitySummary = 2248;

// Dialogs whose choices share a word, which the dialog's title and the
// caption of its button say as well (in English and in Japanese): the job
// sharing's "Share the copies", "Share the pages".
struct DialogWord {
    WORD button;
    const char16_t* english;
    const char16_t* japanese;
};
constexpr DialogWord kDialogWords[] = {{2154, u"Shar", u"\u5206\u6563"}};

// The title of each dialog of the table, and its button, say its word.
inline void ExpectDialogWords(DialogWalk& walk) {
    for (int r = 0; r < static_cast<int>(walk.rows.size()); ++r) {
        for (const DialogWord& w : kDialogWords) {
            if (walk.rows[static_cast<std::size_t>(r)].button != w.button)
                continue;
            const std::u16string word = walk.checks.japanese ? w.japanese : w.english;
            EXPECT_NE(walk.titles[r].find(word), std::u16string::npos)
                << "the title \"" << Narrow(walk.titles[r]) << "\" of button " << w.button;
            EXPECT_NE(walk.captions[r].find(word), std::u16string::npos)
                << "the caption \"" << Narrow(walk.captions[r]) << "\" of button " << w.button;
        }
    }
}

// Each row's button opened its dialog, which shows its own OK.
inline void ExpectDialogsOpened(DialogWalk& walk) {
    for (int r = 0; r < static_cast<int>(walk.rows.size()); ++r) {
        const DialogButton& row = walk.rows[static_cast<std::size_t>(r)];
        EXPECT_EQ(walk.opened[r], row.dialog) << "button " << row.button << " (row " << r << ")";
        EXPECT_TRUE(walk.okShown[r])
            << "the dialog of button " << row.button << " (row " << r << ")";
    }
}

// The record of a control of a page, or null.
inline ControlRecord* PageControl(PageRecord* page, WORD id) {
    for (std::int16_t i = 0; i < page->controlCount; ++i)
        if (page->controls[i].controlId == id)
            return &page->controls[i];
    return nullptr;
}

// The close button of a dialog that edits nothing of its own.
constexpr WORD kCloseCommand = 8;

// The page record of a dialog the engine runs.
inline PageRecord* DialogPage(HWND dialog, SettingContext** ctx) {
    auto* context = reinterpret_cast<SettingContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (context == nullptr || context->pages.first == nullptr)
        return nullptr;
    for (WORD i = 0; i < context->pages.count; ++i) {
        if (context->pages.first[i].hwnd == dialog) {
            *ctx = context;
            return &context->pages.first[i];
        }
    }
    return nullptr;
}

// The settings summaries of the dialogs (a text of several lines that is
// only read): each shows the settings it sums up.
const std::set<WORD> kSettingsSummaries = {2148, 3164, 2248};

// Checks a dialog's page as a page of the walk (a file dialog's controls
// found by their ids), and notes the text of its settings summary.
inline void CheckDialog(DialogWalk& walk, HWND window, SettingContext* ctx, PageRecord* page) {
    // A file dialog runs as the classic dialog: its page keeps no windows of
    // its controls, the walk finds them by their ids.
    const bool file = (page->flags & kPageFileKinds) != 0;
    for (std::int16_t i = 0; file && i < page->controlCount; ++i)
        page->controls[i].hwnd = GetDlgItem(window, page->controls[i].controlId);
    CheckPage(walk.checks, ctx, page);
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        const ControlRecord& c = page->controls[i];
        if (kSettingsSummaries.contains(c.controlId) && c.hwnd != nullptr &&
            IsWindowVisible(c.hwnd) != 0)
            walk.summaries[page->pageId] = TextOf(c.hwnd);
    }
    for (std::int16_t i = 0; file && i < page->controlCount; ++i)
        page->controls[i].hwnd = nullptr;
}

// Presses each push button in sight and enabled of a dialog (but the
// dialog's own OK, Cancel and Help), once a walk: the dialogs they open are
// read as well.
inline void PressButtonsOf(DialogWalk& walk, PageRecord* page) {
    if ((page->flags & kPageFileKinds) != 0 || !walk.pressedIn.insert(page->pageId).second)
        return;
    std::vector<WORD> buttons;
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        const ControlRecord& c = page->controls[i];
        if ((c.kind == 21 || c.kind == 24) && !kDialogButtonIds.contains(c.controlId))
            buttons.push_back(c.controlId);
    }
    for (WORD id : buttons) {
        HWND button = GetDlgItem(page->hwnd, id);
        if (button == nullptr || IsWindowVisible(button) == 0 || IsWindowEnabled(button) == 0)
            continue;
        RECT area{};
        GetClientRect(button, &area);
        ++walk.nesting;
        ClickAt(button, area.right / 2, area.bottom / 2);
        Settle();
        --walk.nesting;
    }
}

// On the sheet: shows each button's page, turns its setting on and presses
// it.  On a dialog a press opened: notes its page and checks it, and presses
// its buttons; the dialog then closes with its cancel answer.
inline void PressDialogButtons(DialogWalk& walk, HWND window) {
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    if (tab == nullptr && walk.nesting > 0) {
        // a dialog a button of a dialog opened
        SettingContext* ctx = nullptr;
        if (PageRecord* page = DialogPage(window, &ctx); page != nullptr) {
            Settle();
            CheckDialog(walk, window, ctx, page);
            PressButtonsOf(walk, page);
        }
        return;
    }
    if (tab == nullptr) {
        SettingContext* ctx = nullptr;
        PageRecord* page = walk.pressing >= 0 ? DialogPage(window, &ctx) : nullptr;
        if (page != nullptr) {
            walk.opened[walk.pressing] = page->pageId;
            walk.titles[walk.pressing] = TextOf(window);
            Settle();
            // A dialog of its own, though a sheet owns it: it closes with
            // its own OK.
            HWND ok = GetDlgItem(window, IDOK);
            if (ok == nullptr)
                ok = GetDlgItem(window, kCloseCommand); // a dialog that only shows closes
            walk.okShown[walk.pressing] =
                ok != nullptr && IsWindowVisible(ok) != 0 && IsWindowEnabled(ok) != 0;
            if (HWND position = GetDlgItem(window, kMarginPosition); position != nullptr)
                walk.positions = static_cast<int>(SendMessageW(position, CB_GETCOUNT, 0, 0));
            if (HWND summary = GetDlgItem(window, kQualitySummary);
                summary != nullptr && page->pageId == kQualitySummaryPage) {
                walk.quality.assign(static_cast<std::size_t>(GetWindowTextLengthW(summary)) + 1,
                                    u'\0');
                GetWindowTextW(summary, walk.quality.data(), static_cast<INT>(walk.quality.size()));
                walk.quality.resize(walk.quality.size() - 1);
            }
            CheckDialog(walk, window, ctx, page);
            PressButtonsOf(walk, page);
        }
        return;
    }
    if (walk.played)
        return;
    walk.played = true;
    const int tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < static_cast<int>(walk.rows.size()); ++r) {
        const DialogButton& row = walk.rows[static_cast<std::size_t>(r)];
        SettingContext* ctx = nullptr;
        PageRecord* page = nullptr;
        for (int i = 0; i < tabs; ++i) {
            if (ClickTab(tab, i)) {
                Settle();
                if (ShownPage(window, &ctx, &page) != nullptr && page->pageId == row.page)
                    break;
            }
            page = nullptr;
        }
        if (page == nullptr)
            continue;
        HWND check = GetDlgItem(page->hwnd, row.check);
        if (check != nullptr && SendMessageW(check, BM_GETCHECK, 0, 0) != BST_CHECKED)
            ClickAt(check, 4, 4);
        if (row.key != 0) {
            HWND list = GetDlgItem(page->hwnd, row.list);
            if (list == nullptr)
                continue;
            SetFocus(list);
            walk.pressing = r;
            SendMessageW(list, WM_KEYDOWN, row.key, 0);
            walk.pressing = -1;
            Settle();
            continue;
        }
        if (ControlRecord* list = row.list != 0 ? PageControl(page, row.list) : nullptr;
            list != nullptr) {
            UiApplyControlValue(ctx, page, list, row.option);
            UiRefreshPage(ctx, page, 0);
        }
        Settle();
        // (a person presses only a button in sight)
        HWND button = GetDlgItem(page->hwnd, row.button);
        if (button == nullptr || IsWindowVisible(button) == 0)
            continue;
        RECT area{};
        GetClientRect(button, &area);
        walk.pressing = r;
        walk.captions[r] = TextOf(button);
        ClickAt(button, area.right / 2, area.bottom / 2);
        walk.pressing = -1;
        Settle();
    }
}

// Push buttons of the sheets that act in place and open nothing: the
// restore-defaults buttons, a stamp's Delete and the utility page's refresh
// of the printer's information.
const std::set<WORD> kInPlaceButtons = {2034, 2076, 2093, 2107, 2119, 2138, 2161,
                                        2176, 2386, 2406, 2721, 2993, 3013, 3020};
// Every push button a walk of a sheet's tabs found in sight and enabled,
// and the ones among them a press opened no window for.
struct ButtonWalk {
    bool played = false;
    bool pressing = false;
    int opened = 0; // windows a press opened
    int pressed = 0;
    std::map<WORD, std::string> dialogs; // page of each dialog a press opened -> its button
    std::string button;                  // the page and button being pressed
    std::vector<std::string> silent;
    std::vector<std::string> unexplained; // greyed, and no reason to tell
};

// On the sheet: clicks each tab, presses each push button in sight and
// enabled (but those that act in place) and notes those that open no
// window.  A window a press opens closes with its cancel answer.
inline void PressEveryButton(ButtonWalk& walk, HWND window) {
    if (walk.pressing) {
        ++walk.opened;
        SettingContext* ctx = nullptr;
        if (PageRecord* page = DialogPage(window, &ctx); page != nullptr)
            walk.dialogs.try_emplace(page->pageId, walk.button);
        return;
    }
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    if (tab == nullptr || walk.played)
        return;
    walk.played = true;
    const int tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < tabs; ++i) {
        SettingContext* ctx = nullptr;
        PageRecord* page = nullptr;
        if (!ClickTab(tab, i))
            continue;
        Settle();
        if (ShownPage(window, &ctx, &page) == nullptr)
            continue;
        const WORD pageId = page->pageId;
        std::vector<WORD> buttons;
        for (std::int16_t k = 0; k < page->controlCount; ++k) {
            const ControlRecord& c = page->controls[k];
            // (a button that acts in place is greyed while there is nothing
            // to act on: a stamp's Delete with no stamp chosen)
            if ((c.kind == 21 || c.kind == 24) && !kInPlaceButtons.contains(c.controlId) &&
                c.hwnd != nullptr && IsWindowVisible(c.hwnd) != 0 && IsWindowEnabled(c.hwnd) == 0 &&
                c.reasonId == 0 && c.lockMessageId == 0)
                walk.unexplained.push_back("page " + std::to_string(pageId) + " button " +
                                           std::to_string(c.controlId) + " \"" +
                                           Narrow(TextOf(c.hwnd)) + "\"");
            if ((c.kind == 21 || c.kind == 24) && !kInPlaceButtons.contains(c.controlId) &&
                !kDialogButtonIds.contains(c.controlId))
                buttons.push_back(c.controlId);
        }
        for (WORD id : buttons) {
            // a dialog may have left another page in sight
            if (ShownPage(window, &ctx, &page) == nullptr || page->pageId != pageId) {
                ClickTab(tab, i);
                Settle();
                if (ShownPage(window, &ctx, &page) == nullptr || page->pageId != pageId)
                    break;
            }
            HWND button = GetDlgItem(page->hwnd, id);
            if (button == nullptr || IsWindowVisible(button) == 0 || IsWindowEnabled(button) == 0)
                continue;
            const std::u16string text = TextOf(button);
            RECT r{};
            GetClientRect(button, &r);
            walk.opened = 0;
            walk.pressing = true;
            walk.button = "page " + std::to_string(pageId) + " button " + std::to_string(id);
            ClickAt(button, r.right / 2, r.bottom / 2);
            Settle();
            walk.pressing = false;
            ++walk.pressed;
            if (walk.opened == 0)
                walk.silent.push_back("page " + std::to_string(pageId) + " button " +
                                      std::to_string(id) + " \"" + Narrow(text) + "\"");
        }
    }
}

} // namespace zelp::ui_test::sheet_walk
