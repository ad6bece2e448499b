// A stand-in of the output module ("ZLOUTPUT.DLL").  A document is the
// spooler job the caller started on its printer handle: every write goes to
// it with WritePrinter, every page is one of its pages, and the spooler
// keeps the job's spool file when the job ends.  Once a caller has asked
// for it with ZlOutputResetTrace, the module keeps a trace of its calls
// (call, then the byte offset of the job stream at that moment), which
// ZlOutputTrace hands out; a process that never asks keeps none, so that a
// long job's memory does not grow with its pieces.
//
// The driver hands the stream over in pieces of a few kilobytes; the module
// gathers them in a buffer of its own and writes to the spool file in writes
// of kSpoolWriteBytes (a piece at least that long goes out as it is), and
// what is left when the document ends.  A write to the spooler that fails
// fails every later write of the document, and the spooler then refuses to
// end the job.
#include "platform/spooler/spooler.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#define ZLOUTPUT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Bytes of one write to the spool file.
constexpr DWORD kSpoolWriteBytes = 1u << 20;

struct Document {
    HANDLE printer;
    DWORD jobId;
    unsigned long long offset = 0; // stream bytes taken so far
    std::unique_ptr<BYTE[]> buffer;
    DWORD buffered = 0;
    bool failed = false;
};

// Hands bytes to the spooler; false (and the document failed) when it does
// not take them all.
bool Spool(Document* doc, const BYTE* bytes, DWORD length) {
    if (doc->failed) {
        return false;
    }
    DWORD written = 0;
    if (length != 0 && (!WritePrinter(doc->printer, const_cast<BYTE*>(bytes), length, &written) ||
                        written != length)) {
        doc->failed = true;
    }
    return !doc->failed;
}

bool Drain(Document* doc) {
    const DWORD length = doc->buffered;
    doc->buffered = 0;
    return Spool(doc, doc->buffer.get(), length);
}

std::mutex traceLock;
std::string trace;
bool tracing = false;               // since the first ZlOutputResetTrace
unsigned long long looseOffset = 0; // the stream of a write without a document

void Trace(const char* call, unsigned long long offset) {
    std::lock_guard<std::mutex> lock(traceLock);
    if (!tracing) {
        return;
    }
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
    tracing = true;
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
    if (doc->failed || (bytes == nullptr && length != 0)) {
        return FALSE;
    }
    const auto* at = static_cast<const BYTE*>(bytes);
    if (doc->buffered + static_cast<unsigned long long>(length) > kSpoolWriteBytes && !Drain(doc)) {
        return FALSE;
    }
    if (length >= kSpoolWriteBytes) {
        if (!Spool(doc, at, length)) {
            return FALSE;
        }
    } else if (length != 0) {
        std::memcpy(doc->buffer.get() + doc->buffered, at, length);
        doc->buffered += length;
    }
    doc->offset += length;
    *written = length;
    return TRUE;
}

#ifndef ZLOUTPUT_MINIMAL

ZLOUTPUT_EXPORT HANDLE DrvSplStartDoc(HANDLE printer, DWORD jobId) {
    auto* doc = new (std::nothrow) Document{printer, jobId, 0, nullptr, 0, false};
    if (doc != nullptr) {
        doc->buffer.reset(new (std::nothrow) BYTE[kSpoolWriteBytes]);
        if (doc->buffer == nullptr) {
            delete doc;
            doc = nullptr;
        }
    }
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
        Drain(doc);
    }
}

ZLOUTPUT_EXPORT void DrvSplClose(HANDLE handle) {
    auto* doc = static_cast<Document*>(handle);
    if (doc != nullptr) {
        Trace("close", doc->offset);
        Drain(doc);
        delete doc;
    }
}

#endif
