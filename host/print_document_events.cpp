// The interface library's part of a print job as the spooler and GDI run
// it: the job check before printing and the document-start event, whose
// escape goes to the graphics driver.
#include "host/host.h"

#include "platform/errors.h"
#include "platform/module.h"
#include "platform/spooler_driver.h"

#include <cstdio>
#include <vector>

namespace zelp::host {

bool RaiseDocumentStart(HANDLE printer, const std::string& name, const void* devmode,
                        const DRVENABLEDATA& ded, SURFOBJ* surface) {
    HMODULE library = platform::SpoolLoadDriverInterface(printer);
    if (library == nullptr) {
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
        std::printf("DevQueryPrintEx: %s\n", accepted ? "the job may print" : "refused");
        if (!accepted)
            return false;
    }
    if (event != nullptr) {
        using PfnEscape = ULONG (*)(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);
        auto escape =
            reinterpret_cast<PfnEscape>(reinterpret_cast<void*>(FindHook(ded, INDEX_DrvEscape)));
        HDC dc = platform::CreateEscapeDC(
            [escape, surface](ULONG code, ULONG inSize, void* in, ULONG outSize, void* out) {
                return escape != nullptr ? escape(surface, code, inSize, in, outSize, out) : 0u;
            });
        const INT answer = event(printer, dc, DOCUMENTEVENT_STARTDOC, 0, nullptr, 0, nullptr);
        platform::DeleteEscapeDC(dc);
        std::printf("document event STARTDOC: %d\n", answer);
    }
    return true;
}

} // namespace zelp::host
