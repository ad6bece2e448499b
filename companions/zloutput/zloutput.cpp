// A stand-in of the output module ("ZLOUTPUT.DLL").  A document is the
// spooler job the caller started on its printer handle: every write goes to
// it with WritePrinter, every page is one of its pages, and the spooler
// keeps the job's spool file when the job ends.  The module keeps a trace
// of its calls (call, then the byte offset of the job stream at that
// moment), which ZlOutputTrace hands out.
#include "platform/spooler/spooler.h"

#include <mutex>
#include <new>
#include <string>

#define ZLOUTPUT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Document {
    HANDLE printer;
    DWORD jobId;
    unsigned long long offset; // stream bytes taken so far
};

std::mutex traceLock;
std::string trace;
unsigned long long looseOffset = 0; // the stream of a write without a document

void Trace(const char* call, unsigned long long offset) {
    std::lock_guard<std::mutex> lock(traceLock);
    trace += call;
    trace += ' ';
    trace += std::to_string(offset);
    trace += '\n';
}

} // namespace

// The calls since the last reset, one line each: "call offset".
ZLOUTPUT_EXPORT const char* ZlOutputTrace() {
    std::lock_guard<std::mutex> lock(traceLock);
    return trace.c_str();
}
ZLOUTPUT_EXPORT void ZlOutputResetTrace() {
    std::lock_guard<std::mutex> lock(traceLock);
    trace.clear();
    looseOffset = 0;
}

ZLOUTPUT_EXPORT BOOL DrvSplWritePrinter(HANDLE handle, LPVOID bytes, DWORD length,
                                        LPDWORD written) {
    if (written == nullptr) {
        return FALSE;
    }
    *written = 0;
    auto* doc = static_cast<Document*>(handle);
    if (doc == nullptr) {
        // No document was started (a module without its start export):
        // the bytes are taken and counted only.
        Trace("write", looseOffset);
        looseOffset += length;
        *written = length;
        return TRUE;
    }
    Trace("write", doc->offset);
    const BOOL ok = WritePrinter(doc->printer, bytes, length, written);
    doc->offset += *written;
    return ok;
}

#ifndef ZLOUTPUT_MINIMAL

ZLOUTPUT_EXPORT HANDLE DrvSplStartDoc(HANDLE printer, DWORD jobId) {
    auto* doc = new (std::nothrow) Document{printer, jobId, 0};
    Trace("startdoc", 0);
    return doc;
}

ZLOUTPUT_EXPORT void DrvSplStartPage(HANDLE handle) {
    auto* doc = static_cast<Document*>(handle);
    if (doc != nullptr) {
        Trace("startpage", doc->offset);
        StartPagePrinter(doc->printer);
    }
}

ZLOUTPUT_EXPORT void DrvSplEndPage(HANDLE handle) {
    auto* doc = static_cast<Document*>(handle);
    if (doc != nullptr) {
        Trace("endpage", doc->offset);
        EndPagePrinter(doc->printer);
    }
}

ZLOUTPUT_EXPORT void DrvSplEndDoc(HANDLE handle) {
    auto* doc = static_cast<Document*>(handle);
    if (doc != nullptr) {
        Trace("enddoc", doc->offset);
    }
}

ZLOUTPUT_EXPORT void DrvSplClose(HANDLE handle) {
    auto* doc = static_cast<Document*>(handle);
    if (doc != nullptr) {
        Trace("close", doc->offset);
        delete doc;
    }
}

#endif
