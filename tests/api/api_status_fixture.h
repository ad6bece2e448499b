// A session of the settings interface on the sample printer at version 16,
// whose status item handlers the tests call as the status transactions do:
// through the joined item table, with the session's printer open.  The
// description's value check can be answered by the test, and a test family
// can change the driver's files before the session opens.
#pragma once

#include "api/api_item_tables.h"
#include "api/api_session.h"
#include "api/api_status_layouts.h"
#include "api/api_support.h"
#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_items.h"
#include "description/node_query_hooks.h"
#include "platform/gdi/gdi_user.h"
#include "settings/item_access.h"
#include "tests/api/api_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace zelp::api_test {

constexpr DWORD kChapterStatusItem = 67;

class ApiStatusTest : public ApiTest {
  protected:
    void SetUp() override {
        ApiTest::SetUp();
        PrepareDriver();
        if (HasFatalFailure()) {
            return;
        }
        *ApiGetVersionBlock() = ApiVersionBlock{{}, {}, kApiInitialVersion, kApiNewestVersion};
        WriteModelIni(modelIni);
        ASSERT_EQ(ApiCheckApiVersion(kPrinterAnsi), 16);
        handle = ApiEnable(kPrinterAnsi);
        ASSERT_NE(handle, 0u);
        Init(16);
        session = ApiGetSessionContext(handle);
        ASSERT_NE(session, nullptr);
    }
    void TearDown() override {
        DscNodeQueryPeers().itemValueAllowed = nullptr;
        if (handle != 0) {
            ApiDisable(handle);
        }
        ApiTest::TearDown();
    }

    // Changes to the printer's driver files before the session opens.
    virtual void PrepareDriver() {}
    // Negotiates the interface version.
    static void Init(INT version) {
        const ApiInitRecord record{0, version};
        ApiInit(1, &record);
    }

    // Every value the description is asked about is allowed.
    static void AllowAll() {
        DscNodeQueryPeers().itemValueAllowed = [](DWORD, LONG_PTR, SettingContext*) -> INT {
            return 1;
        };
    }

    INT Set(DWORD item, void* record) {
        const StatusItemRecord* row = ApiFindStatusItem(item);
        if (row == nullptr || row->setter == nullptr) {
            ADD_FAILURE() << "no setter for " << item;
            return 0;
        }
        const ApiSessionPrinter printer(session);
        ApiSetLastError(handle, 7); // the frame's code around a setter
        const INT answer = row->setter(session, item, record, nullptr, 0);
        if (item == kChapterStatusItem) {
            // The frame stores the chapter list after every chapter set.
            CfgWriteStoredItems(session->printer, session, 3, 2);
        }
        return answer;
    }
    INT Verify(DWORD item, void* record) {
        const StatusItemRecord* row = ApiFindStatusItem(item);
        if (row == nullptr || row->verifier == nullptr) {
            ADD_FAILURE() << "no verifier for " << item;
            return 0;
        }
        const ApiSessionPrinter printer(session);
        return row->verifier(session, item, record, nullptr, 0);
    }
    INT Get(DWORD item, void* record, DWORD revision = 1) {
        const StatusItemRecord* row = ApiFindStatusItem(item);
        if (row == nullptr || row->getter == nullptr) {
            ADD_FAILURE() << "no getter for " << item;
            return 0;
        }
        const ApiSessionPrinter printer(session);
        ApiSetLastError(handle, 100); // the frame's code around a getter
        return row->getter(session, item, record, revision);
    }
    // A set as the frame keeps it: setter, then verifier.
    INT SetAndVerify(DWORD item, void* record) {
        const INT set = Set(item, record);
        return set == 1 ? Verify(item, record) : set;
    }
    INT LastError() const { return ApiGetLastError(handle); }
    LONG_PTR Setting(SettingItem item) const { return StgGetItem(session, item); }
    void Put(SettingItem item, LONG_PTR value) { StgSetItem(session, item, value); }
    std::string Text(DWORD id) {
        char text[600] = {};
        ApiGetSettingAnsi(session, id, text, sizeof(text));
        return text;
    }
    std::u16string DriverIni(const char16_t* section, const char16_t* key) {
        WCHAR value[MAX_PATH + 1] = {};
        CfgReadIniString(section, key, u"", value, MAX_PATH + 1, CfgGetDriverIniPath(session));
        return value;
    }

    // A TrueType face installed on this machine with a plain ASCII name.
    static std::string InstalledFace() {
        std::u16string face;
        EnumFontFamiliesW(
            nullptr, nullptr,
            [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM lParam) -> INT {
                const std::u16string_view name = font->lfFaceName;
                if ((type & TRUETYPE_FONTTYPE) == 0 || name.empty() || name.size() > 30 ||
                    std::any_of(name.begin(), name.end(), [](char16_t c) { return c >= 0x80; })) {
                    return 1;
                }
                *reinterpret_cast<std::u16string*>(lParam) = font->lfFaceName;
                return 0;
            },
            reinterpret_cast<LPARAM>(&face));
        return std::string(face.begin(), face.end());
    }

    std::string modelIni = "[ZUDAVAZ]\r\nZUDAVAZVer=16\r\n";
    DWORD handle = 0;
    SettingContext* session = nullptr;
};

} // namespace zelp::api_test
