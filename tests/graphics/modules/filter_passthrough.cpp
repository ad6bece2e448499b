// A filter plug-in for the tests: it passes the job stream unchanged to the
// next library of the chain (another filter or the output module) and
// records its calls, which ZlFilterTrace hands out.  Built with
// ZLFILTER_REFUSE_OPEN, its open fails.
#include "platform/kernel/module.h"
#include "platform/kernel/types.h"

#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

// C linkage keeps the exported names unmangled, so GetProcAddress can find them by their plain
// text. Default visibility keeps them exported even in a build that hides symbols.
#define ZLFILTER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Open = BOOL (*)(HANDLE*, char**);
using Call = void (*)(HANDLE);
using StartDoc = void (*)(HANDLE, HANDLE, DWORD);
using EndPage = BOOL (*)(HANDLE);
using Write = BOOL (*)(HANDLE, LPVOID, DWORD, LPDWORD);

#pragma pack(push, 1)
// Packed to one byte, so the function pointers follow the 4-byte DWORD directly: open sits at
// offset 4, not at 8 as natural alignment would place it with 8-byte pointers. Both sides of the
// interface must agree on this layout and on the order of the entries.
struct Table {
    DWORD reserved;
    Open open;
    Call close;
    StartDoc startDoc;
    Call endDoc;
    Call startPage;
    EndPage endPage;
    Write write;
};
#pragma pack(pop)

using GetInterface = BOOL (*)(DWORD, Table**);
using SplStartDoc = HANDLE (*)(HANDLE, DWORD);
using SplWrite = BOOL (*)(HANDLE, LPVOID, DWORD, LPDWORD);

// The next library of the chain.
struct Filter {
    HMODULE next = nullptr;
    Table* nextFilter = nullptr; // set when the next one is a filter too
    // Filled by the next filter's open, or by the result of DrvSplStartDoc when the next library
    // is an output module. In the second case it stays null until the document starts.
    HANDLE nextHandle = nullptr;
};

std::mutex traceLock;
std::string trace;

void Trace(const std::string& line) {
    std::lock_guard<std::mutex> lock(traceLock);
    trace += line;
    trace += '\n';
}

template <class F> F Export(HMODULE module, const char* name) {
    return zelp::platform::ProcAs<F>(GetProcAddress(module, name));
}

// The handle is written only on success. Each filter loads paths[1] and hands on paths + 1, so
// with {A, B, M} filter A loads B and gives it {B, M}, and B then loads M.
BOOL FilterOpen(HANDLE* handle, char** paths) {
    Trace("open");
#ifdef ZLFILTER_REFUSE_OPEN
    (void)handle;
    (void)paths;
    return FALSE;
#else
    if (handle == nullptr || paths == nullptr || paths[0] == nullptr || paths[1] == nullptr) {
        return FALSE;
    }
    auto* filter = new (std::nothrow) Filter;
    if (filter == nullptr) {
        return FALSE;
    }
    filter->next = LoadLibraryA(paths[1]);
    if (filter->next == nullptr) {
        delete filter;
        return FALSE;
    }
    // The export decides what the next library is: with IZELPGetInterface it is driven through its
    // table, without it through its DrvSpl exports, and nextFilter stays null.
    if (auto get = Export<GetInterface>(filter->next, "IZELPGetInterface")) {
        if (!get(256, &filter->nextFilter) || filter->nextFilter == nullptr ||
            !filter->nextFilter->open(&filter->nextHandle, paths + 1)) {
            // The module handle is stored in the filter, so the library has to be released before
            // the filter is deleted.
            FreeLibrary(filter->next);
            delete filter;
            return FALSE;
        }
    }
    *handle = filter;
    return TRUE;
#endif
}

void FilterStartDoc(HANDLE handle, HANDLE printer, DWORD jobId) {
    Trace("startdoc " + std::to_string(jobId));
    auto* filter = static_cast<Filter*>(handle);
    if (filter->nextFilter != nullptr) {
        filter->nextFilter->startDoc(filter->nextHandle, printer, jobId);
    } else if (auto start = Export<SplStartDoc>(filter->next, "DrvSplStartDoc")) {
        filter->nextHandle = start(printer, jobId);
    }
}

// The entry is a byte offset into Table, which lets one function serve the calls that take just a
// handle. The pointer is copied out with memcpy because packed entries may be unaligned. An output
// module that lacks the export is skipped without an error.
void Forward(HANDLE handle, std::size_t entry, const char* moduleExport) {
    auto* filter = static_cast<Filter*>(handle);
    if (filter->nextFilter != nullptr) {
        Call call = nullptr;
        std::memcpy(&call, reinterpret_cast<const BYTE*>(filter->nextFilter) + entry, sizeof call);
        call(filter->nextHandle);
    } else if (auto call = Export<Call>(filter->next, moduleExport)) {
        call(filter->nextHandle);
    }
}

void FilterStartPage(HANDLE handle) {
    Trace("startpage");
    Forward(handle, offsetof(Table, startPage), "DrvSplStartPage");
}

BOOL FilterEndPage(HANDLE handle) {
    Trace("endpage");
    auto* filter = static_cast<Filter*>(handle);
    if (filter->nextFilter != nullptr) {
        return filter->nextFilter->endPage(filter->nextHandle);
    }
    if (auto call = Export<Call>(filter->next, "DrvSplEndPage")) {
        call(filter->nextHandle);
    }
    // The module's page end is called through a type without a result, so success is reported
    // whether or not the export exists.
    return TRUE;
}

BOOL FilterWrite(HANDLE handle, LPVOID bytes, DWORD length, LPDWORD written) {
    Trace("write " + std::to_string(length));
    auto* filter = static_cast<Filter*>(handle);
    if (filter->nextFilter != nullptr) {
        return filter->nextFilter->write(filter->nextHandle, bytes, length, written);
    }
    auto write = Export<SplWrite>(filter->next, "DrvSplWritePrinter");
    // Here a missing export does count as a failure, since the bytes would reach nobody.
    return write != nullptr && write(filter->nextHandle, bytes, length, written);
}

void FilterEndDoc(HANDLE handle) {
    Trace("enddoc");
    Forward(handle, offsetof(Table, endDoc), "DrvSplEndDoc");
}

void FilterClose(HANDLE handle) {
    Trace("close");
    auto* filter = static_cast<Filter*>(handle);
    if (filter == nullptr) {
        return;
    }
    if (filter->nextFilter != nullptr) {
        filter->nextFilter->close(filter->nextHandle);
    } else if (auto call = Export<Call>(filter->next, "DrvSplClose")) {
        call(filter->nextHandle);
    }
    // The library goes last, because the close call above runs code inside it.
    FreeLibrary(filter->next);
    delete filter;
}

// The initializers are positional and must follow the field order of Table.
Table table = {0,
               FilterOpen,
               FilterClose,
               FilterStartDoc,
               FilterEndDoc,
               FilterStartPage,
               FilterEndPage,
               FilterWrite};

} // namespace

ZLFILTER_EXPORT BOOL IZELPGetInterface(DWORD version, Table** out) {
    Trace("getinterface " + std::to_string(version));
    // The query is traced before this check, so refused versions show up in the trace as well.
    if (version != 256 || out == nullptr) {
        return FALSE;
    }
    *out = &table;
    return TRUE;
}

ZLFILTER_EXPORT void IZELPDisposeInterface(Table*) {
    // The table is static, so there is nothing to release.
    Trace("dispose");
}

// The pointer leads into the shared string itself. It holds until the next traced call or reset
// changes that string, so a caller reads or copies it before then.
ZLFILTER_EXPORT const char* ZlFilterTrace() {
    std::lock_guard<std::mutex> lock(traceLock);
    return trace.c_str();
}

ZLFILTER_EXPORT void ZlFilterResetTrace() {
    std::lock_guard<std::mutex> lock(traceLock);
    trace.clear();
}
