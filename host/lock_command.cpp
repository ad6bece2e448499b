// zelphost lock NAME ITEM on|off: an administrator locks (or frees) a
// setting of a printer for everybody who prints to it.  ITEM names the
// lock ("tray", "colour", ..., "default"), its lock item or key, or a
// setting the lock holds (dmColor, dmDefaultSource, ...).  Locking stores
// the printer's current value of the setting as the locked value; the
// default lock stores the whole current settings as the locked defaults.
#include "host/host.h"

#include "config/cfg_locks.h"

#include "config/cfg_locks_admin.h"
#include "config/cfg_stored_items.h"
#include "context/context_open.h"
#include "modules/fm_table.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/registry/registry_change.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/lock_table.h"
#include "settings/vocab_lookup.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

// An item without a record, or whose record has no side entry, is shown as "#" and its number, so
// that messages can still name it.
std::string LockItemName(SettingContext* ctx, SettingItem item) {
    const ItemRecord* r = StgFindItem(ctx, item);
    return r != nullptr && r->side != nullptr ? U(r->side->name)
                                              : "#" + std::to_string(ItemId(item));
}

// One lock as the host names it.
struct HostLock {
    // The item whose value, zero or not, tells whether the lock is off or on.
    SettingItem lockItem;
    std::string label;
    std::vector<SettingItem> held; // the settings it holds
};

// The lock of a row of the administrator's lock table.
HostLock LockOfRow(const LockRow& row) {
    // The resolution lock also keeps a resolution code that its table row does not list; it goes
    // in second place, so {a, b} becomes {a, code, b}. Inserting at begin() + 1 needs at least one
    // held setting in that row.
    HostLock lock{row.lockItem, row.label, {row.held.begin(), row.held.end()}};
    if (row.lockItem == SettingItem::zdmLock000InfoBitResolution) {
        lock.held.insert(lock.held.begin() + 1, SettingItem::zdmLockDstResolutionBoth);
    }
    return lock;
}

std::vector<HostLock> Locks() {
    // The default lock comes first and holds no single settings, so it is found by its own names
    // only and LockHolding does not report it. Table rows that hold nothing are left out.
    std::vector<HostLock> locks{{SettingItem::zdmLock000InfoBitDefault, "default", {}}};
    for (const LockRow& row : StgLockRows()) {
        if (!row.held.empty()) {
            locks.push_back(LockOfRow(row));
        }
    }
    return locks;
}

// Names are compared exactly, case included, and the first match in list order wins. The result
// points into the caller's vector, which must outlive it and stay unchanged; nullptr means no lock
// matched.
const HostLock* FindLock(SettingContext* ctx, const std::vector<HostLock>& locks,
                         const std::string& name) {
    for (const HostLock& lock : locks) {
        const ItemRecord* r = StgFindItem(ctx, lock.lockItem);
        if (name == lock.label || name == LockItemName(ctx, lock.lockItem) ||
            (r != nullptr && r->iniKey != nullptr && name == U(r->iniKey))) {
            return &lock;
        }
        for (const SettingItem held : lock.held) {
            if (name == LockItemName(ctx, held)) {
                return &lock;
            }
        }
    }
    return nullptr;
}

// The code of the printer's resolution: its resolution code where the
// description keeps one, else the first code of its dots per inch.
LONG_PTR CurrentResolutionCode(SettingContext* ctx) {
    // A code of 0 counts as none kept, and the horizontal dots per inch are looked up instead.
    const LONG_PTR code = StgGetItem(ctx, SettingItem::zdmDstResolutionBoth);
    if (code != 0) {
        return code;
    }
    return StgFindResolutionByDpi(
        static_cast<std::uint32_t>(StgGetItem(ctx, SettingItem::zdmDstResolutionW)));
}

std::string LockTitle(SettingContext* ctx, const HostLock& lock) {
    return "the " + lock.label + " lock (" + LockItemName(ctx, lock.lockItem) + ")";
}

} // namespace

// Gives the title of the first lock that is on and lists this record among its held settings, or
// an empty text. The record is read without a check, so it must not be null, unlike in
// LockedAgainst.
std::string LockHolding(SettingContext* ctx, const ItemRecord* record) {
    for (const HostLock& lock : Locks()) {
        if (StgGetItem(ctx, lock.lockItem) == 0) {
            continue;
        }
        for (const SettingItem held : lock.held) {
            if (ItemId(held) == record->id) {
                return LockTitle(ctx, lock);
            }
        }
    }
    return "";
}

// An empty answer means that no lock stands against the value: there is no record, no lock holds
// the item, or the value equals the locked one. Asking for the locked value itself is thus no
// conflict.
std::string LockedAgainst(SettingContext* ctx, const ItemRecord* record, LONG_PTR value) {
    if (record == nullptr) {
        return "";
    }
    const SettingItem item = StgRecordItem(record);
    const LockRow* row = CfgLockHoldingItem(ctx, item);
    if (row == nullptr || CfgLockedItemValue(ctx, item) == value) {
        return "";
    }
    return "locked by the administrator: " + LockTitle(ctx, LockOfRow(*row));
}

void PrintLocks(SettingContext* ctx) {
    std::printf("locks:\n");
    for (const HostLock& lock : Locks()) {
        const bool on = StgGetItem(ctx, lock.lockItem) != 0;
        std::string held;
        for (const SettingItem item : lock.held) {
            // Held settings without a record on this printer are left out of the line, while the
            // lock itself is still listed.
            const ItemRecord* r = StgFindItem(ctx, item);
            if (r != nullptr) {
                held += " " + LockItemName(ctx, item) + "=" + ItemValueTyped(ctx, r);
            }
        }
        std::printf("  %-12s %-3s %-30s%s\n", lock.label.c_str(), on ? "on" : "off",
                    LockItemName(ctx, lock.lockItem).c_str(), held.c_str());
    }
}

namespace {

int LockRun(const HostArgs& args) {
    const std::string& printer = args.operands[0];
    const std::string& item = args.operands[1];
    const std::string& state = args.operands[2];
    bool on = false;
    // The word is checked before the machine root and the user's rights, so a mistyped command
    // gets the usage error whoever runs it.
    if (!ParseTruthWord(state, &on)) {
        return UsageError(*args.verb, "the last operand is on or off (" + std::string(kTruthWords) +
                                          "), not '" + ShownBytes(state) + "'");
    }
    int exitCode = kExitOk;
    if (!NeedMachineRoot(&exitCode)) {
        return exitCode;
    }
    if (!platform::Facts().administrator) {
        return Fail("only an administrator may lock the settings of printer \"" + printer + "\"");
    }
    // Read, changed and written back under the settings mutex every process
    // of the machine shares, so that a change made meanwhile is not lost.
    StgGlobalMutexScope changing(nullptr);
    std::u16string name;
    if (!platform::Utf8ToUtf16(printer, name)) {
        return Fail("cannot open printer \"" + printer + "\": the name is not valid UTF-8");
    }
    // The locks are written through this handle, so it is opened with full access; a refusal shows
    // up here, before anything is changed.
    PRINTER_DEFAULTSW access{};
    access.DesiredAccess = PRINTER_ALL_ACCESS;
    HANDLE h = nullptr;
    if (!OpenPrinterW(name.data(), &h, &access)) {
        return Fail("cannot open printer \"" + printer +
                    "\" to change it: " + ErrorText(GetLastError()));
    }
    SettingContext* ctx = StgOpenContextLoadMode(h, h, nullptr, kLoadFull, kKindGeneral);
    if (ctx == nullptr || ctx->settings == nullptr) {
        StgFreeContext(ctx, kCloseFreeNow);
        ClosePrinter(h);
        return Fail("cannot open the settings of printer \"" + printer + "\"");
    }
    // The list stays in a variable of its own because lock points into it until the end of the
    // function.
    const std::vector<HostLock> locks = Locks();
    const HostLock* lock = FindLock(ctx, locks, item);
    int rc = kExitOk;
    if (lock == nullptr) {
        rc = Fail("no lock holds \"" + item +
                  "\" (locks: default, tray, media, print type, colour, N-up kind, duplex, "
                  "resolution)");
    } else {
        // The lock's records are kept whole, or none of them.
        platform::RegistryChange change;
        // The lock item is set in the context first, so that the module action and the stores that
        // follow work with the new state.
        StgSetItem(ctx, lock->lockItem, on ? 1 : 0);
        // The print type the lock keeps follows the printer's, as the
        // sheet's apply keeps it.
        FmRunModuleActions(ctx, kFmActionLockUpdatePrnMethod);
        bool stored = true;
        // Only locking takes over the current resolution code; freeing the lock leaves the kept
        // code alone. It is set before CfgSaveAdminLocks, which stores the locks from this
        // context.
        if (on && lock->lockItem == SettingItem::zdmLock000InfoBitResolution) {
            StgSetItem(ctx, SettingItem::zdmLockDstResolutionBoth, CurrentResolutionCode(ctx));
        }
        // Why the first store that failed did: the reason told.
        DWORD why = ERROR_SUCCESS;
        if (on && lock->lockItem == SettingItem::zdmLock000InfoBitDefault) {
            // The default lock keeps a copy of the whole settings block, so the target block must
            // be at least as large as the source array. The copy is made before
            // CfgWriteLockDefaultData stores it from the context.
            std::memcpy(ctx->work->lockDefaultBlock->bytes, ctx->settings->bytes,
                        sizeof ctx->settings->bytes);
            stored = CfgWriteLockDefaultData(h, ctx) != FALSE;
            // The error is fetched at once, before a later call can replace it.
            why = stored ? why : GetLastError();
        }
        // This runs even when storing the defaults failed, but then the earlier reason is kept.
        // The error must be chosen before stored is cleared, since the choice depends on its old
        // value.
        if (on && !CfgSaveAdminLocks(h, ctx)) {
            why = stored ? GetLastError() : why;
            stored = false;
        }
        // Freeing a lock skips both stores above, so this is the write that carries the change
        // then. Its outcome is judged by reading the lock bits back.
        CfgWriteStoredItems(h, ctx, 2, 0);
        BYTE bits[2] = {};
        // The bits are read from the printer, not from the context, to learn what was really
        // stored. If a store or a read failed, read is false and the bits are not consulted.
        const bool read = stored &&
                          CfgReadLockInfoBits(h, &bits[0], SettingItem::zdmLock000InfoBitDefault) &&
                          CfgReadLockInfoBits(h, &bits[1], SettingItem::zdmLock001InfoBitColor);
        // The lock items are the bits of the two bytes, the first from the default lock.
        const DWORD bit = ItemId(lock->lockItem) - ItemId(SettingItem::zdmLock000InfoBitDefault);
        // The stored bit must equal the state asked for, so a freed lock needs a clear bit that
        // was actually read, not merely the zero the array starts with.
        const bool holds = read && (((bits[bit / 8] >> (bit % 8)) & 1) != 0) == on;
        // Commit is reached only when the read-back agrees. Otherwise the change leaves its scope
        // uncommitted, which is how a half-stored lock is avoided.
        if (holds && !change.Commit()) {
            rc = Fail("cannot store " + LockTitle(ctx, *lock) + " of printer \"" + printer +
                      "\": " + ErrorText(GetLastError()) + "; nothing stored");
        } else if (!holds) {
            // The reason is added only if a store gave one; a bit that merely reads back wrong
            // leaves why at ERROR_SUCCESS.
            rc = Fail("cannot store " + LockTitle(ctx, *lock) + " of printer \"" + printer + "\"" +
                      (why != ERROR_SUCCESS ? ": " + ErrorText(why) : std::string()));
        } else {
            std::printf("%s %s of printer \"%s\"\n",
                        on ? "locked:" : "unlocked:", LockTitle(ctx, *lock).c_str(),
                        printer.c_str());
            // The values are listed only when locking, because they are what users are now bound
            // to. The default lock has no held settings and prints its title line alone.
            for (const SettingItem held : lock->held) {
                const ItemRecord* r = StgFindItem(ctx, held);
                if (on && r != nullptr) {
                    std::printf("  %-28s %s\n", LockItemName(ctx, held).c_str(),
                                ItemValueTyped(ctx, r).c_str());
                }
            }
        }
    }
    // Success and failure both pass here once the context is open. The context goes before the
    // printer handle it was opened on.
    StgFreeContext(ctx, kCloseFreeNow);
    ClosePrinter(h);
    return rc;
}

} // namespace

// LockRun reads operands 0 to 2 without checking, so it relies on the operand count of exactly
// three given here.
const HostVerb kLockVerb = {
    "lock",
    "NAME ITEM on|off",
    3,
    3,
    {},
    "lock (or free) a setting of a printer for everybody (administrators)",
    "Locks or frees one administrator lock of printer NAME.  ITEM names the\n"
    "lock (default, tray, media, print type, colour, N-up kind, duplex,\n"
    "resolution), its lock item or key, or a setting the lock holds (dmColor,\n"
    "dmDefaultSource, ...).  Locking stores the printer's current value of the\n"
    "settings it holds as the locked values, N-up and duplex on or off as they\n"
    "are; the default lock stores the whole current settings as the locked\n"
    "defaults, which every new document of a user who is no administrator\n"
    "starts from while it is on (a device mode, sheet or value the user\n"
    "picks is the user's own; devmode --set later changes the printer's\n"
    "default, not the locked defaults, and says so).  While a lock is on, every job of a user who "
    "is no\n"
    "administrator carries the locked values, whatever the job was handed;\n"
    "devmode --set refuses them, options marks the other values not allowed,\n"
    "and print, devmode --merge and job header --settings name the lock\n"
    "(\"locked by the administrator: the duplex lock\") where a value asked or\n"
    "handed in does not print.  Only an administrator may lock or free (exit\n"
    "status 1 for anybody else).",
    LockRun};

} // namespace zelp::host
