// Command-interface sessions: opening a session on a printer, its settings
// context (reopened on every reset, with the user code read from the
// job-control component), the table of live sessions that vets every
// handle a program passes, and releasing a session.
#include "api/exc_session.h"
#include "api/api_support.h"
#include "api/exc_session_calls.h"

#include "api/api_library_routines.h"
#include "config/cfg_job_control.h"
#include "config/cfg_job_control_interface.h"
#include "context/context_cache.h"
#include "context/context_open.h"
#include "platform/kernel/memory.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/library_memory.h"
#include "settings/text_convert.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kUserCodeSlot = 1;
constexpr DWORD kJobControlNoValue = 13;

// The sessions handed out and not yet freed.
std::vector<ExcSession*>& LiveSessions() {
    static std::vector<ExcSession*> live;
    return live;
}

void CloseContext(ExcSession* session) {
    if (session->context != nullptr) {
        // The session's printer handle is its own and outlives the context.
        session->context->printer = nullptr;
        session->context->driverPrinter = nullptr;
        StgCloseContext(session->context);
        session->context = nullptr;
        StgFlushContextCaches(TRUE);
    }
}

// The size in bytes the job-control component's value slot takes.
DWORD ExpectedSlotBytes(DWORD slot) {
    switch (slot) {
    case 1:
    case 3:
    case 4:
    case 7:
    case 8:
        return 18;
    case 2:
    case 5:
        return 34;
    case 6:
        return 130;
    default:
        return 2;
    }
}

} // namespace

BOOL ExcIsLiveSession(const ExcSession* session) {
    if (session == nullptr) {
        return FALSE;
    }
    const auto& live = LiveSessions();
    return std::find(live.begin(), live.end(), session) != live.end() ? TRUE : FALSE;
}

BOOL ApiReadJobControlValue(HANDLE printer, DWORD slot, DWORD selector, WCHAR* out) {
    auto* info = static_cast<PRINTER_INFO_2W*>(CfgQueryPrinterInfo(printer, 2));
    if (info == nullptr || out == nullptr) {
        DscFreeMemory(info);
        return FALSE;
    }
    JobControlLibrary library{};
    JobControlInterface* iface = nullptr;
    WORD version = 0;
    void* session = nullptr;
    BOOL read = FALSE;
    if (CfgLoadJobControlLibrary(printer, &library) &&
        CfgNegotiateJobControl(library.get, &iface, &version) == 0 && iface != nullptr) {
        if (iface->open != nullptr && iface->getValue != nullptr && iface->close != nullptr &&
            iface->open(info->pPrinterName != nullptr ? info->pPrinterName : u"", &session) == 0) {
            const DWORD expected = ExpectedSlotBytes(slot);
            DWORD needed = 0;
            const DWORD asked = iface->getValue(session, slot, selector, nullptr, 0, &needed);
            if (asked != kJobControlNoValue && needed != 0) {
                if (needed > expected) {
                    if (auto* block = static_cast<BYTE*>(StgAllocZeroed(needed))) {
                        iface->getValue(session, slot, selector, block, needed, &needed);
                        std::memcpy(out, block, expected);
                        DscFreeMemory(block);
                    }
                } else {
                    iface->getValue(session, slot, selector, out, needed, &needed);
                }
                // Whatever the component wrote, the text ends inside its slot.
                out[expected / sizeof(WCHAR) - 1] = 0;
                read = TRUE;
            }
            iface->close(session);
        }
        library.dispose(iface);
    }
    CfgFreeJobControlLibrary(&library);
    DscFreeMemory(info);
    return read;
}

INT ExcOpenSessionContext(ExcSession* session, BOOL firstOpen) {
    CloseContext(session);
    session->context =
        StgOpenContext(session->printer, session->printer, nullptr, kKindCommandSession);
    if (session->context == nullptr) {
        return -1;
    }
    ApiQueryDeviceForSession(session->context, firstOpen);
    // The user code the job-control component keeps for the user; without
    // an answer the context keeps the one of the device mode or defaults.
    WCHAR code[9] = {};
    if (ApiReadJobControlValue(session->printer, kApiUserCodeSlot, 1, code)) {
        char ansi[9] = {};
        StgWideToAnsi(ansi, code, sizeof ansi);
        if (ItemRecord* record = StgFindItem(session->context, SettingItem::zdmUserCode)) {
            StgWriteRaw(session->context, record, reinterpret_cast<LONG_PTR>(ansi));
        }
    }
    return 0;
}

void ExcFreeChangeList(ExcSession* session) {
    DscFreeMemory(session->changeText);
    session->changeText = nullptr;
    session->changeLength = 0;
}

INT ExcResetSession(ExcSession* session, BOOL reopen) {
    if (session->setFlags != nullptr) {
        std::memset(session->setFlags, 0, session->optionCount);
    }
    if (session->values != nullptr) {
        std::memset(session->values, 0, session->optionCount * sizeof(INT));
    }
    ExcFreeChangeList(session);
    DscFreeMemory(session->baseText);
    session->baseText = nullptr;
    session->baseLength = 0;
    return reopen ? ExcOpenSessionContext(session, FALSE) : 0;
}

ExcSession* ExcOpenExclusive(const char* printerName) {
    if (printerName == nullptr || printerName[0] == 0) {
        return nullptr;
    }
    auto* session = static_cast<ExcSession*>(StgAllocZeroed(sizeof(ExcSession)));
    if (session == nullptr) {
        return nullptr;
    }
    WCHAR name[kExcPrinterNameChars] = {};
    StgAnsiToWide(name, printerName, kExcPrinterNameChars);
    bool ok = OpenPrinterW(name, &session->printer, nullptr) && session->printer != nullptr &&
              ExcOpenSessionContext(session, TRUE) == 0;
    if (ok) {
        session->optionCount = kExcOptionSlots;
        session->setFlags = static_cast<BYTE*>(StgAllocZeroed(kExcOptionSlots));
        session->values = static_cast<INT*>(StgAllocZeroed(kExcOptionSlots * sizeof(INT)));
        ok = session->setFlags != nullptr && session->values != nullptr;
    }
    if (ok) {
        LiveSessions().push_back(session);
        return session;
    }
    ExcReleaseSession(session);
    return nullptr;
}

void ExcReleaseSession(ExcSession* session) {
    ExcResetSession(session, FALSE);
    DscFreeMemory(session->setFlags);
    DscFreeMemory(session->values);
    CloseContext(session);
    if (session->printer != nullptr) {
        ClosePrinter(session->printer);
    }
    DscFreeMemory(session);
}

void ExcCloseExclusive(ExcSession* session) {
    if (!ExcIsLiveSession(session)) {
        return;
    }
    auto& live = LiveSessions();
    live.erase(std::find(live.begin(), live.end(), session));
    ExcReleaseSession(session);
}
