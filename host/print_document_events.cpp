// The interface library's part of a print job as the spooler and GDI run
// it: the job check before printing and the document-start event, whose
// escape goes to the graphics driver.
#include "host/host.h"
#include "host/host_shell.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/module.h"
#include "platform/spooler/spooler_driver.h"

#include <cstdio>
#include <vector>

namespace zelp::host {
namespace {

// Lets a print job pass through the printer driver's interface library, whose two entry points are
// looked up by name on every call. RaiseDocumentStart first asks DevQueryPrintEx whether the job
// may print and, unless refused, hands over to RaiseDocumentEvent for the STARTDOC event.
// RaiseDocumentEvent can lend the library a temporary DC whose escapes end in the graphics
// driver's DrvEscape hook. The flag below is shared by both and silences their routine output.
bool gEventsShown = true;

const char* EventName(INT event) {
    switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE:
        return "CREATEDCPRE";
    case DOCUMENTEVENT_CREATEDCPOST:
        return "CREATEDCPOST";
    case DOCUMENTEVENT_STARTDOC:
        return "STARTDOC";
    case DOCUMENTEVENT_STARTDOCPOST:
        return "STARTDOCPOST";
    case DOCUMENTEVENT_STARTPAGE:
        return "STARTPAGE";
    case DOCUMENTEVENT_ENDPAGE:
        return "ENDPAGE";
    case DOCUMENTEVENT_ENDDOC:
        return "ENDDOC";
    case DOCUMENTEVENT_ENDDOCPOST:
        return "ENDDOCPOST";
    case DOCUMENTEVENT_ABORTDOC:
        return "ABORTDOC";
    case DOCUMENTEVENT_DELETEDC:
        return "DELETEDC";
    default:
        return "?";
    }
}

} // namespace

void ShowDocumentEvents(bool shown) {
    gEventsShown = shown;
}

// Both a missing library and a missing export give DOCUMENTEVENT_UNSUPPORTED. The event gets no
// input or output data, and a null DC unless both ded and surface are given.
INT RaiseDocumentEvent(HANDLE printer, const DRVENABLEDATA* ded, SURFOBJ* surface, INT code,
                       bool shown) {
    HMODULE library = platform::SpoolLoadDriverInterface(printer);
    auto event =
        library != nullptr
            ? platform::ProcAs<PFN_DrvDocumentEvent>(GetProcAddress(library, "DrvDocumentEvent"))
            : nullptr;
    if (event == nullptr) {
        return DOCUMENTEVENT_UNSUPPORTED;
    }
    HDC dc = nullptr;
    if (ded != nullptr && surface != nullptr) {
        using PfnEscape = ULONG (*)(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);
        auto escape =
            reinterpret_cast<PfnEscape>(reinterpret_cast<void*>(FindHook(*ded, INDEX_DrvEscape)));
        // The callback holds the bare surface pointer, so the surface must outlive the DC. Without
        // a DrvEscape hook each escape answers 0.
        dc = platform::CreateEscapeDC(
            [escape, surface](ULONG c, ULONG inSize, void* in, ULONG outSize, void* out) {
                return escape != nullptr ? escape(surface, c, inSize, in, outSize, out) : 0u;
            });
    }
    const INT answer = event(printer, dc, code, 0, nullptr, 0, nullptr);
    // Deleted only after the event has returned, since the library may send escapes through the DC
    // until then.
    if (dc != nullptr) {
        platform::DeleteEscapeDC(dc);
    }
    if (shown && gEventsShown) {
        std::printf("document event %s: %d\n", EventName(code), answer);
    }
    return answer;
}

// Returns false only when DevQueryPrintEx refuses the job; a missing library or export lets it
// through.
bool RaiseDocumentStart(HANDLE printer, const std::string& name, const void* devmode,
                        const DRVENABLEDATA& ded, SURFOBJ* surface) {
    HMODULE library = platform::SpoolLoadDriverInterface(printer);
    if (library == nullptr) {
        if (gEventsShown)
            std::printf("document events: no interface library for \"%s\"\n", name.c_str());
        return true;
    }
    auto query = platform::ProcAs<PFN_DevQueryPrintEx>(GetProcAddress(library, "DevQueryPrintEx"));
    auto event =
        platform::ProcAs<PFN_DrvDocumentEvent>(GetProcAddress(library, "DrvDocumentEvent"));
    // The job's device mode, or the printer's own as the spooler keeps it.
    std::vector<BYTE> stored;
    if (devmode == nullptr) {
        DWORD needed = 0;
        // The first call only asks for the size. pDevMode points into stored, so that buffer must
        // live until the query is done; if either call fails, devmode stays null.
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        if (needed >= sizeof(PRINTER_INFO_2W)) {
            stored.resize(needed);
            if (GetPrinterW(printer, 2, stored.data(), needed, &needed))
                devmode = reinterpret_cast<PRINTER_INFO_2W*>(stored.data())->pDevMode;
        }
    }
    if (query != nullptr) {
        DEVQUERYPRINT_INFO info{};
        info.cbSize = sizeof info;
        info.Level = 1;
        info.hPrinter = printer;
        info.pDevMode = const_cast<DEVMODEW*>(static_cast<const DEVMODEW*>(devmode));
        const BOOL accepted = query(&info);
        // A refusal is printed even when events are hidden.
        if (gEventsShown || !accepted)
            std::printf("DevQueryPrintEx: %s\n", accepted ? "the job may print" : "refused");
        if (!accepted)
            return false;
    }
    if (event != nullptr) {
        // The event's answer is dropped, so it cannot stop the job.
        RaiseDocumentEvent(printer, &ded, surface, DOCUMENTEVENT_STARTDOC);
    }
    return true;
}

} // namespace zelp::host
