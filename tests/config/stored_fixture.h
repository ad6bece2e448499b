// The configuration machine with a context over the built-in item table and
// stamped blocks on the local printer "Office", for the stored-item, lock
// and enable tests.
#pragma once

#include "modules/fm_table.h"
#include "platform/kernel/profile.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_table.h"
#include "settings/neighbour_services.h"
#include "tests/config/config_fixture.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zelp::test {

// Sets up one context per test in which setting items can be read, written and stored without a
// real driver. Set-up builds an item record for each table entry, hangs the settings block and the
// lock-default block into the context and marks the area starts in all blocks. The helpers then
// work on the three places a value can be: the block, the printer data of the local printer, and
// an ini file. The fixture owns the records and blocks that ctx points to, so ctx must not be used
// beyond the test.
class StoredItemsTest : public ConfigTest {
  protected:
    struct Blocks {
        SettingsBlock block{};
        SettingsBlock baseline{};
        SettingsBlock lockDefault{};
    };

    void SetUp() override {
        ConfigTest::SetUp();
        // The base set-up has to run first, since it provides the printer handle that the context
        // is made for.
        ctx = Context(local);
        // Both vectors get their full size before any address is taken. ctx keeps the pointer from
        // records.data(), so a later resize could leave it dangling.
        records.resize(kItemCount);
        sides.resize(kItemCount);
        for (DWORD i = 0; i < kItemCount; ++i) {
            StgInitItemRecord(kItemTable[i], &records[i], &sides[i]);
        }
        ctx->items = {static_cast<WORD>(kItemCount), records.data()};
        blocks = std::make_unique<Blocks>();
        ctx->settings = &blocks->block;
        ctx->work->lockDefaultBlock = &blocks->lockDefault;
        // The baseline block is stamped as well but not put into the context. A test that wants
        // the comparison sets baselineBlock itself and load mode 0.
        for (SettingsBlock* b : {&blocks->block, &blocks->baseline, &blocks->lockDefault}) {
            Stamp(b);
        }
        ctx->work->loadMode = 1; // no baseline comparison unless a test asks
        Plant(kDriverIni, "");   // the printer's work folder exists
    }
    void TearDown() override {
        // The hook is not part of the context, so one left by a test would also run in the tests
        // after it.
        FmSetModuleEventHook(nullptr);
        ConfigTest::TearDown();
    }

    // A fresh block is all zeros and would give 0 as the start of each area, so this has to run
    // before items are used in it.
    static void Stamp(SettingsBlock* b) {
        StgWriteU16(b->bytes + kArea1OffsetWord, kArea1Start);
        StgWriteU16(b->bytes + kArea2OffsetWord, kArea2Start);
        StgWriteU16(b->bytes + kArea3OffsetWord, kArea3Start);
    }

    ItemRecord* Item(SettingItem item) { return StgFindItem(ctx, item); }
    LONG_PTR Get(SettingItem item) { return StgGetItem(ctx, item); }
    void Set(SettingItem item, LONG_PTR v) { StgSetItem(ctx, item, v); }

    // Printer data of the local printer: the bytes and type, or false.
    bool Data(const char16_t* name, std::vector<BYTE>* bytes, DWORD* type = nullptr) {
        // The first call has no buffer and just asks for the size; the second one fetches the
        // bytes, and its result decides. On failure the caller's type is left as it was, but the
        // byte vector has already been overwritten.
        DWORD t = 0;
        DWORD needed = 0;
        std::u16string n = name;
        GetPrinterDataW(local, n.data(), &t, nullptr, 0, &needed);
        bytes->assign(needed, 0);
        if (GetPrinterDataW(local, n.data(), &t, bytes->data(), needed, &needed) != 0) {
            return false;
        }
        if (type != nullptr) {
            *type = t;
        }
        return true;
    }
    void PutData(const char16_t* name, const std::vector<BYTE>& bytes, DWORD type = REG_BINARY) {
        std::u16string n = name;
        ASSERT_EQ(SetPrinterDataW(local, n.data(), type, const_cast<BYTE*>(bytes.data()),
                                  static_cast<DWORD>(bytes.size())),
                  0u);
    }
    // Stores the low byte first whatever the host's byte order: 0x21 becomes 21 00 00 00.
    void PutU32(const char16_t* name, DWORD v) {
        PutData(name, {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                       static_cast<BYTE>(v >> 24)});
    }
    // The marker text tells a missing key from one with an empty value, which would both read as
    // empty otherwise. Values longer than 599 characters are cut.
    std::u16string IniValue(const char16_t* section, const char16_t* key, const char16_t* ini) {
        WCHAR buffer[600] = {};
        GetPrivateProfileStringW(section, key, u"<missing>", buffer, 600, ini);
        return buffer;
    }

    SettingContext* ctx = nullptr;
    std::vector<ItemRecord> records;
    std::vector<ItemSideBlock> sides;
    std::unique_ptr<Blocks> blocks;
    static constexpr const char16_t* kDriverIni = u"C:\\_zelp\\ZLSETTNG.ini";
};

} // namespace zelp::test
