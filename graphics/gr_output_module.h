// The output of a document: the output module named by the model data, or a
// chain of filter plug-ins in front of it, and the driver directory on the
// process PATH so that the module and its own libraries load from there.
#pragma once

#include "graphics/gr_pdev.h"

#include <cstddef>

// The table a filter plug-in's "IZELPGetInterface" fills: a fixed layout
// between libraries, packed.
using GrFilterOpen = BOOL (*)(HANDLE* handle, char** paths);
using GrFilterClose = void (*)(HANDLE handle);
using GrFilterStartDoc = void (*)(HANDLE handle, HANDLE printer, DWORD jobId);
using GrFilterEndDoc = void (*)(HANDLE handle);
using GrFilterStartPage = void (*)(HANDLE handle);
using GrFilterEndPage = BOOL (*)(HANDLE handle);
using GrFilterWrite = BOOL (*)(HANDLE handle, LPVOID bytes, DWORD length, LPDWORD written);

#pragma pack(push, 1)
struct FilterPluginInterface {
    DWORD reserved;
    GrFilterOpen open;
    GrFilterClose close;
    GrFilterStartDoc startDoc;
    GrFilterEndDoc endDoc;
    GrFilterStartPage startPage;
    GrFilterEndPage endPage;
    GrFilterWrite write;
};
#pragma pack(pop)
static_assert(sizeof(FilterPluginInterface) == 60);
static_assert(offsetof(FilterPluginInterface, open) == 4);
static_assert(offsetof(FilterPluginInterface, startPage) == 36);
static_assert(offsetof(FilterPluginInterface, write) == 52);

// The version the driver asks for, and the two exports of a plug-in.
constexpr DWORD kGrFilterInterfaceVersion = 256;
using GrFilterGetInterface = BOOL (*)(DWORD version, FilterPluginInterface** out);
using GrFilterDisposeInterface = void (*)(FilterPluginInterface* table);

// The exports of the output module.
using GrSplStartDoc = HANDLE (*)(HANDLE printer, DWORD jobId);
using GrSplHandleCall = void (*)(HANDLE moduleHandle);

// The driver directory on PATH; with withModule the buffer (MAX_PATH
// characters) ends with "\" and the output module's name.  1 or 0.
BOOL GrSetDriverPath(Pdev* pdev, HANDLE printer, WCHAR* path, BOOL withModule);
// 1 when the ';'-separated list holds the directory as a whole entry
// (without regard to case).
BOOL GrPathListHolds(const WCHAR* list, const WCHAR* directory);

// The install paths of the listed filters that have one, in list order, then
// the module's path, then a null entry; null when memory runs out.  A list
// without any filter path gives no chain (the module is then bound alone).
PluginIdList* GrBuildFilterChain(const PluginList* filters, const char* modulePath);
// The plug-in's interface table from its "IZELPGetInterface": 1 or 0.
BOOL GrBindFilterPlugin(Pdev* pdev);
// Binds the document's output (filter chain or output module) and starts
// its document: 1, or 0 when nothing can take the job.
BOOL GrBindOutput(Pdev* pdev, DWORD jobId);
// The output's page and document notices.
void GrOutputStartPage(Pdev* pdev);
BOOL GrOutputEndPage(Pdev* pdev);
void GrOutputEndDoc(Pdev* pdev);
// Drops the filter plug-in list, chain and interface.
void GrDropFilters(Pdev* pdev);
