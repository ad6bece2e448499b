// The preset maintenance dialog as a user meets it: presets are stored, the
// application opens the printer's document sheet through the spooler, the
// user clicks the maintenance button of the preset page, and the dialog
// that opens lists every stored preset, one row each, in the stored order.
#include "build_paths.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_driver.h"
#include "platform/user/propsheet.h"
#include "platform/user/propsheet_host.h"
#include "platform/user/window.h"
#include "platform/user/window_picture.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace preset_maintenance_journey_test {

namespace {

constexpr WORD kMaintenanceButton = 2002;
constexpr WORD kPresetRows = 2139;
constexpr WORD kPresetName = 2145;
constexpr LPARAM kFirstPresetOption = 119;

std::string Narrow(const char16_t* text) {
    std::string out;
    for (; *text != 0; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// What the user saw in the dialog.
struct Seen {
    bool dialogOpened = false;
    LRESULT rows = -1;
    std::vector<LPARAM> rowData;
    std::vector<std::string> names; // the name field as each row is chosen
};

// The page of the sheet on show: a child dialog that holds the control.
HWND PageWith(HWND sheet, WORD control) {
    for (HWND c = GetWindow(sheet, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        if (IsWindowVisible(c) != 0 && GetDlgItem(c, control) != nullptr)
            return c;
    }
    return nullptr;
}

void Click(HWND control) {
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

class PresetMaintenanceJourney : public zelp::test::MachineTest {
  protected:
    void SetUp() override {
        const zelp::test::HostResult added = zelp::test::AddSamplePrinter();
        ASSERT_EQ(added.status, 0) << added.both();
        std::string why;
        ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    }
    void TearDown() override { zelp::platform::SetWindowStallHook({}); }

    // The user's walk: on the sheet, a click on the maintenance button; in
    // the dialog it opens, the rows read and each chosen in turn.
    Seen Walk() {
        Seen seen;
        zelp::platform::SetWindowStallHook([&seen](HWND window) {
            if (HWND rows = GetDlgItem(window, kPresetRows); rows != nullptr) {
                seen.dialogOpened = true;
                seen.rows = SendMessageW(rows, LB_GETCOUNT, 0, 0);
                for (LRESULT r = 0; r < seen.rows; ++r) {
                    seen.rowData.push_back(static_cast<LPARAM>(
                        SendMessageW(rows, LB_GETITEMDATA, static_cast<WPARAM>(r), 0)));
                    SendMessageW(rows, LB_SETCURSEL, static_cast<WPARAM>(r), 0);
                    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kPresetRows, LBN_SELCHANGE),
                                 reinterpret_cast<LPARAM>(rows));
                    char16_t name[64] = {};
                    GetWindowTextW(GetDlgItem(window, kPresetName), name, 63);
                    seen.names.push_back(Narrow(name));
                }
                return;
            }
            if (HWND page = PageWith(window, kMaintenanceButton); page != nullptr)
                Click(GetDlgItem(page, kMaintenanceButton));
        });
        HANDLE printer = nullptr;
        std::u16string name = u"ZELP Sample 186";
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        EXPECT_TRUE(OpenPrinterW(name.data(), &printer, &defaults));
        const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
        EXPECT_GT(size, 0);
        std::vector<BYTE> out(static_cast<std::size_t>(size > 0 ? size : 1), 0);
        DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                            nullptr, DM_PROMPT | DM_OUT_BUFFER);
        ClosePrinter(printer);
        zelp::platform::SetWindowStallHook({});
        return seen;
    }
};

TEST_F(PresetMaintenanceJourney, TheButtonOpensTheListOfTheStoredPresets) {
    // Two presets of the user's own beside the three the driver brings.
    for (const char* preset : {"Draft copies", "Two-up"}) {
        const zelp::test::HostResult saved =
            zelp::test::RunHost({"preset", "save", "ZELP Sample 186", preset});
        ASSERT_EQ(saved.status, 0) << saved.both();
    }
    const zelp::test::HostResult listed =
        zelp::test::RunHost({"preset", "list", "ZELP Sample 186"});
    ASSERT_EQ(listed.status, 0) << listed.both();
    ASSERT_NE(listed.out.find("Two-up"), std::string::npos) << listed.out;

    const Seen seen = Walk();
    ASSERT_TRUE(seen.dialogOpened) << "the maintenance button opened no dialog";
    ASSERT_EQ(seen.rows, 5);
    // Row n stands for preset n: its data is the preset's option.
    for (std::size_t r = 0; r < seen.rowData.size(); ++r)
        EXPECT_EQ(seen.rowData[r], kFirstPresetOption + static_cast<LPARAM>(r)) << "row " << r;
    // Choosing a row shows that preset's name.
    ASSERT_EQ(seen.names.size(), 5u);
    EXPECT_EQ(seen.names[3], "Draft copies");
    EXPECT_EQ(seen.names[4], "Two-up");
}

} // namespace

} // namespace preset_maintenance_journey_test
