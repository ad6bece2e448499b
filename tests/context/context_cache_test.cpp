// The context caches: which parked context serves which open, the 500 ms
// horizon with a moved clock, take-over of the oldest slot, and opens and
// releases on several threads.
#include "context/context_open.h"
#include "tests/context/context_fixture.h"

#include <atomic>
#include <thread>

namespace context_cache_test {

namespace {

// Serves as a marker: a test writes an unusual value before the release, and finding it after the
// next open shows that the parked context came back.
constexpr SettingItem kCopiesItem = SettingItem::dmCopies;
constexpr SettingItem kWorkStackItem = SettingItem::ZPD_zdmWorkStack;

// A row describes an open, its release, a wait and a second open. reused tells whether the second
// open must get the first context.
struct CacheCase {
    const char* name;
    WORD firstMode;
    DWORD firstKind;
    DWORD closeType;
    INT firstDocProps;
    WORD secondMode;
    DWORD secondKind;
    INT secondDocProps;
    DWORD advanceMs;
    bool otherHandle; // the second open uses another handle of the printer
    bool workStack;   // item 704 bit 0 set before the release
    bool reused;
};

constexpr DWORD kGen = kKindGeneral;
constexpr DWORD kCaps = kKindDeviceCaps;
constexpr DWORD kDoc = kKindDocProps;

// Reuse has a direction. A context parked with mode 0 serves 0x300|0x800, but one parked with
// 0x300|0x800 does not serve mode 0. Likewise docProps 2 serves a request for 1, while 1 does not
// serve 2. A changed rule therefore needs rows for both directions.
const CacheCase kCases[] = {
    {"same printer within 500 ms", 0, kGen, 0, 0, 0, kGen, 0, 100, false, false, true},
    {"same printer after 600 ms", 0, kGen, 0, 0, 0, kGen, 0, 600, false, false, false},
    {"second open 0x300", 0, kGen, 0, 0, 0x300, kGen, 0, 0, false, false, false},
    {"second open 0x300|0x800", 0, kGen, 0, 0, 0x300 | 0x800, kGen, 0, 0, false, false, true},
    {"parked 0x300|0x800 never serves mode 0", 0x300 | 0x800, kGen, 0, 0, 0, kGen, 0, 0, false,
     false, false},
    {"parked 0x200|0x800 never serves 0x800", 0x200 | 0x800, kGen, 0, 0, 0x800, kGen, 0, 0, false,
     false, false},
    {"parked 0x300 serves 0x300|0x800", 0x300, kGen, 0, 0, 0x300 | 0x800, kGen, 0, 0, false, false,
     true},
    {"parked load mode 1 never serves mode 0", 1 | 0x800, kGen, 0, 0, 0, kGen, 0, 0, false, false,
     false},
    {"device caps to device caps", 0, kCaps, 4, 0, 0, kCaps, 0, 0, false, false, true},
    {"device caps never to general", 0, kCaps, 4, 0, 0, kGen, 0, 0, false, false, false},
    {"general never to device caps", 0, kGen, 0, 0, 0, kCaps, 0, 0, false, false, false},
    {"device caps parked by type 0 still not general", 0, kCaps, 0, 0, 0, kGen, 0, 0, false, false,
     false},
    {"command session never to application session", 0, kKindCommandSession, 0, 0, 0,
     kKindApiSession, 0, 0, false, false, false},
    {"docProps 1 serves docProps 2? no", 0, kDoc, 0, 1, 0, kDoc, 2, 0, false, false, false},
    {"docProps 2 serves docProps 2", 0, kDoc, 0, 2, 0, kDoc, 2, 0, false, false, true},
    {"docProps 2 serves docProps 1", 0, kDoc, 0, 2, 0, kDoc, 1, 0, false, false, true},
    {"docProps 1 serves docProps 1", 0, kDoc, 0, 1, 0, kDoc, 1, 0, false, false, true},
    {"item 704 bit 0 never parked", 0, kGen, 0, 0, 0, kGen, 0, 0, false, true, false},
    {"close type 5 never parked", 0, kGen, 5, 0, 0, kGen, 0, 0, false, false, false},
    {"close type 1 never parked", 0, kGen, 1, 0, 0, kGen, 0, 0, false, false, false},
    {"load mode 4 has no settings, never parked", 4 | 0x800, kGen, 0, 0, 4 | 0x800, kGen, 0, 0,
     false, false, false},
    {"another handle needs 0x1000", 0, kGen, 0, 0, 0, kGen, 0, 0, true, false, false},
    {"another handle with 0x1000|0x800", 0, kGen, 0, 0, 0x1800, kGen, 0, 0, true, false, true},
};

class ContextCacheTest : public ContextTest {};

TEST_F(ContextCacheTest, ReuseTable) {
    for (const CacheCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Frees parked contexts whatever their age, so that a row cannot be served by one from the
        // row before.
        StgFlushContextCaches(TRUE);
        SettingContext* first = StgCreateContext(printer, printer, nullptr, c.firstMode,
                                                 c.firstKind, c.firstDocProps, nullptr);
        ASSERT_NE(first, nullptr);
        // Load mode 4 gives a context without settings, which has no items to mark. The same test
        // below counts such a context as not reused.
        if (first->settings != nullptr) {
            StgSetItem(first, kCopiesItem, 77);
            if (c.workStack) {
                // Only bit 0 is added; the item's other bits keep their loaded values.
                StgSetItem(first, kWorkStackItem, StgGetItem(first, kWorkStackItem) | 1);
            }
        }
        StgFreeContext(first, c.closeType);
        Advance(c.advanceMs);
        HANDLE second = c.otherHandle ? Open() : printer;
        ASSERT_NE(second, nullptr);
        SettingContext* again = StgCreateContext(second, second, nullptr, c.secondMode,
                                                 c.secondKind, c.secondDocProps, nullptr);
        ASSERT_NE(again, nullptr);
        // The marker is compared and not the pointer, since a new context may be allocated at the
        // address of a freed one.
        const bool reused = again->settings != nullptr && StgGetItem(again, kCopiesItem) == 77;
        EXPECT_EQ(reused, c.reused);
        // The new owner's handles, whichever context it got.
        EXPECT_EQ(again->printer, second);
        EXPECT_EQ(again->driverPrinter, second);
        // Freed at once instead of parked. The tick offset is then set back to 0, so that the
        // waits of the rows do not add up.
        StgFreeContext(again, kCloseFreeNow);
        zelp::platform::SetTickOffset(0);
    }
}

// Ages must come out right when the 32-bit tick starts again at 0. Parked at 0xFFFFFFF0 and opened
// 250 ms later, the tick reads 0xEA; the unsigned difference is still 250, below the horizon of
// 500. From 0xFFFFFF00, 600 ms lead to 0x158, and the difference is 600, past it.
TEST_F(ContextCacheTest, HorizonAcrossTheTickWrap) {
    struct WrapCase {
        DWORD parkedAt;
        DWORD advance;
        bool reused;
    } cases[] = {
        {0xFFFFFF00u, 200, true},  // parked before the wrap, 200 ms later after it
        {0xFFFFFF00u, 600, false}, // 600 ms later, across the wrap
        {0xFFFFFFF0u, 250, true},  // the clock also runs on while the test works:
        {0xFFFFFFF0u, 800, false}, // the cases keep a margin from the horizon
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.advance);
        StgFlushContextCaches(TRUE);
        // The clock is set before the open and release, so that the context is parked at about
        // this tick.
        SetTick(c.parkedAt);
        SettingContext* ctx = StgOpenContext(printer, printer, nullptr, kKindGeneral);
        ASSERT_NE(ctx, nullptr);
        StgSetItem(ctx, kCopiesItem, 77);
        StgCloseContext(ctx);
        Advance(c.advance);
        SettingContext* again = StgOpenContext(printer, printer, nullptr, kKindGeneral);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(StgGetItem(again, kCopiesItem) == 77, c.reused);
        StgFreeContext(again, kCloseFreeNow);
    }
}

TEST_F(ContextCacheTest, ThirdReleaseTakesOverTheOldestSlot) {
    SettingContext* ctx[3];
    // All three are opened before the first release. Opening and closing in turn would hand the
    // same parked context out again and never fill the slots.
    for (int i = 0; i < 3; ++i) {
        ctx[i] = StgOpenContext(printer, printer, nullptr, kKindGeneral);
        ASSERT_NE(ctx[i], nullptr);
        StgSetItem(ctx[i], kCopiesItem, 100 + i);
    }
    // The releases happen at about 0xFFFFFFF0, 0xFFFFFFFA and 0x00000004. The youngest thus has
    // the smallest tick, and choosing the oldest by plain comparison would drop 102 instead of
    // 100.
    SetTick(0xFFFFFFF0u); // the three releases straddle the wrap
    for (int i = 0; i < 3; ++i) {
        StgCloseContext(ctx[i]);
        Advance(10);
    }
    EXPECT_EQ(StgCachedContextCount(), 2u);
    // The oldest was freed (once: the sanitizer build sees a second free);
    // the two younger ones are still there.
    SettingContext* a = StgOpenContext(printer, printer, nullptr, kKindGeneral);
    SettingContext* b = StgOpenContext(printer, printer, nullptr, kKindGeneral);
    const LONG_PTR values[2] = {StgGetItem(a, kCopiesItem), StgGetItem(b, kCopiesItem)};
    // Either order is accepted: the test fixes which two contexts survive, not which of them is
    // handed out first.
    EXPECT_TRUE((values[0] == 101 && values[1] == 102) || (values[0] == 102 && values[1] == 101));
    // A reused context leaves the cache while it is open, so two opens bring the count from 2 to 0
    // and no other open can get the same one.
    EXPECT_EQ(StgCachedContextCount(), 0u);
    StgCloseContext(a);
    StgCloseContext(b);
    EXPECT_EQ(StgFlushContextCaches(TRUE), 2u);
}

TEST_F(ContextCacheTest, FlushFreesOnlyExpiredUnlessAll) {
    SettingContext* caps = StgOpenContext(printer, printer, nullptr, kKindDeviceCaps);
    SettingContext* general = StgOpenContext(printer, printer, nullptr, kKindGeneral);
    StgCloseContextKind(caps, kCloseDeviceCaps);
    Advance(300);
    StgCloseContext(general);
    Advance(300); // caps is 600 ms old, general 300 ms
    // The return value is the number freed. Only the device caps context, at 600 ms, is past the
    // 500 ms horizon.
    EXPECT_EQ(StgFlushContextCaches(FALSE), 1u);
    EXPECT_EQ(StgCachedContextCount(), 1u);
    EXPECT_EQ(StgFlushContextCaches(TRUE), 1u);
    EXPECT_EQ(StgCachedContextCount(), 0u);
}

TEST_F(ContextCacheTest, PrinterWithoutNameFindsNothing) {
    SettingContext* ctx = StgOpenContext(printer, printer, nullptr, kKindGeneral);
    StgCloseContext(ctx);
    // A handle that names no printer: no reuse, a new context of its own.
    SettingContext* other =
        StgCreateContext(nullptr, nullptr, nullptr, 4, kKindGeneral, 0, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->work->printerName[0], 0);
    // The named context is still parked: the open without a name neither took it nor removed it.
    EXPECT_EQ(StgCachedContextCount(), 1u);
    StgCloseContext(other);
}

// Every thread has its own handle of the same printer, while the caches are common to all, so
// opens, releases and flushes compete for the same parked contexts.
TEST_F(ContextCacheTest, ConcurrentOpenAndRelease) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 150;
    std::vector<HANDLE> perThread;
    for (int t = 0; t < kThreads; ++t) {
        perThread.push_back(Open());
        ASSERT_NE(perThread.back(), nullptr);
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                // Every third round asks with 0x1800, which also accepts a context parked under
                // another handle, so contexts move between threads.
                const WORD mode = (round % 3 == 0) ? 0x1800 : 0;
                const DWORD kind = (t % 2 == 0) ? kKindGeneral : kKindDeviceCaps;
                SettingContext* ctx =
                    StgCreateContext(perThread[t], perThread[t], nullptr, mode, kind, 0, nullptr);
                // A context taken over from another thread must already carry this thread's
                // handle. Failures are counted in an atomic and checked after the threads have
                // ended.
                if (ctx == nullptr || ctx->printer != perThread[t]) {
                    ++failures;
                    continue;
                }
                StgSetItem(ctx, kCopiesItem, t * 1000 + round);
                if (round % 7 == 0) {
                    // Flushing expired contexts while other threads open and release adds a third
                    // way for a slot to change under them.
                    StgFlushContextCaches(FALSE);
                }
                StgFreeContext(ctx, kind == kKindDeviceCaps ? kCloseDeviceCaps : kCloseRelease);
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(failures.load(), 0);
    // The take-over test shows two parked contexts for general opens. Two kinds are released here,
    // so the limit is two for each, 4 together; how many remain depends on the timing of the
    // threads.
    EXPECT_LE(StgCachedContextCount(), 4u);
}

} // namespace

} // namespace context_cache_test
