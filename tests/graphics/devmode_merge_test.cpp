// A print job's device mode merged into the printer's settings: how much of
// it is taken, what the context keeps of its own, and input that is not
// what it claims.
#include "config/cfg_devmode_merge.h"
#include "context/context_open.h"
#include "settings/private_devmode.h"
#include "tests/graphics/graphics_fixture.h"

#include <gtest/gtest.h>

namespace devmode_merge_test {

namespace {

constexpr SettingItem kCopies = SettingItem::dmCopies, kPrompt = SettingItem::wdmCtrlWorkPrompt,
                      kEmfSpool = SettingItem::zdmExtOutputEMFSpool;
// Both offsets lie in the last bytes of the 1236-byte device mode (220 public and 1016 private),
// so an input cut to 600 or 220 bytes does not reach them.
constexpr DWORD kAdminByte = 1234, kTerminalServerByte = 1233;

// The merge compares the claimed size with the bytes held. 220 + 1016 = 1236 claimed but 600 held
// changes nothing, and copies stay 1. With no private part claimed, 220 bytes are enough, and
// copies become 4 because dmCopies is a public member.
TEST_F(GraphicsTest, MergeTakesWhatTheDevmodeCanBeTrustedWith) {
    struct Case {
        const char* name;
        WORD dmSize, dmDriverExtra;
        std::size_t held;
        DWORD flags;
        LONG_PTR copies; // afterwards
        BYTE admin;      // the access byte afterwards
    } cases[] = {
        {"full device mode of this driver", 220, 1016, 1236, kMergeGraphics, 4, 1},
        {"public part only", 220, 0, 220, kMergeGraphics, 4, 1},
        {"sizes claim more than is held", 220, 1016, 600, kMergeGraphics, 1, 1},
        {"no input flag: nothing happens", 220, 1016, 1236, 0x10000, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the flush, a context opened for one case could start from settings cached by the
        // case before it.
        StgFlushContextCaches(TRUE);
        std::vector<BYTE> dm = Devmode({{kCopies, 4}});
        ASSERT_EQ(dm.size(), StgDevmodeSize);
        dm[kAdminByte] = 0; // a caller's claim to be no administrator
        dm[kTerminalServerByte] ^= 1;
        // Offset 68 is dmSize in DEVMODEW: 64 bytes of device name and two version words come
        // before it.
        StgWriteU16(dm.data() + 68, c.dmSize);
        StgWriteU16(dm.data() + kDevmodeDriverExtraOffset, c.dmDriverExtra);
        std::vector<BYTE> input(dm.begin(), dm.begin() + static_cast<std::ptrdiff_t>(c.held));

        SettingContext* ctx = StgOpenContext(printer, printer, nullptr, kKindLegacy);
        ASSERT_NE(ctx, nullptr);
        const BYTE terminalServer = ctx->settings->bytes[kTerminalServerByte];
        ASSERT_EQ(ctx->settings->bytes[kAdminByte], 1);
        // The merge reports success in each case, even where it takes nothing, so only the values
        // below show what happened.
        EXPECT_TRUE(StgMergeDevmode(ctx, input.data(), input.size(), c.flags));
        EXPECT_EQ(StgGetItem(ctx, kCopies), c.copies);
        EXPECT_EQ(ctx->settings->bytes[kAdminByte], c.admin);
        EXPECT_EQ(ctx->settings->bytes[kTerminalServerByte], terminalServer);
        EXPECT_TRUE(StgIsDevmodeExact(ctx->settings->bytes, StgDevmodeSize));
        // These are expected for the input that claims too much as well: the graphics flag has its
        // effect on the context even when the device mode is not taken.
        if (c.flags == kMergeGraphics) {
            EXPECT_EQ(ctx->work->mergeFlags, kMergeGraphics);
            EXPECT_EQ(StgGetItem(ctx, kPrompt), 0);
            EXPECT_EQ(StgGetItem(ctx, kEmfSpool), 1);
        }
        StgFreeContext(ctx, kCloseFreeNow);
    }
}

} // namespace

} // namespace devmode_merge_test
