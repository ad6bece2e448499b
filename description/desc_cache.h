// The description of a printer for a context: the process cache of
// relocated images, the compiled file beside the description file, or a
// fresh compile that is then stored.
#pragma once

#include "description/desc_image.h"
#include "settings/setting_context.h"

// The relocated description of the context's printer (owned by the process
// cache), or null: no description file, a description that cannot be
// compiled, or no memory.  Runs under the global mutex unless the context
// was opened with mode bit 0x100.
DescImage* DscLoadDescription(SettingContext* ctx);

// Compiles the description file, flattens it, checks it, writes the
// compiled file when writing is allowed and the description's version is
// the build's (ctx null: any version), and relocates it.  Null when the
// description cannot be compiled or memory runs out; nothing is written
// then.  The caller owns the image (DscFreeMemory).
DescImage* DscCompileImage(SettingContext* ctx, LPCWSTR dataPath, BOOL writeAllowed);

// The cache, keyed by the description file's full path (compared without
// regard to case).  A hit whose file has changed since (last-write time or
// size) is no hit.  An inserted image belongs to the cache from then on.
DescImage* DscCacheLookup(LPCWSTR dataPath);
void DscCacheInsert(DescImage* image, LPCWSTR dataPath);
// Frees every cached image; no context may refer to one any more.
void DscFreeImageCache();

// The description's UIResDLLName, or null.
const WCHAR* DscGetUiResDllName(SettingContext* ctx);

// The version of the description format this build reads (model slot 57).
const WCHAR* DscExpectedVersion(SettingContext* ctx);

// Counters of how descriptions were obtained (tests and the benchmark).
struct DscLoadCounters {
    DWORD cacheHits;
    DWORD fileLoads;
    DWORD compiles;
    DWORD filesWritten;
    DWORD filesRefused;        // compiled files read but refused by the checks
    DWORD descriptionsRefused; // descriptions with refused statements, not used
};
DscLoadCounters DscGetLoadCounters();
