// The merge of a caller's device mode into a context: how much of it can be
// trusted, what the context keeps of its own, the check of every value and
// what follows from the values.
#pragma once

#include "settings/setting_context.h"

#include <cstddef>

// Merge flags of the callers.
constexpr DWORD kMergePrompt = 0x4;
constexpr DWORD kMergeInput = 0x8;
constexpr DWORD kMergeKeepPrnMethod = 0x10000;   // the print-type lock is not restored
constexpr DWORD kMergeJobNotify = 0x400000;      // the job-notification bits survive
constexpr DWORD kMergeDocProps = 0x2000000;      // document-properties road
constexpr DWORD kMergeSettingsFile = 0x10000000; // settings-file road
constexpr DWORD kMergeGraphics = 0x10008;        // the graphics library's word

// Runs the pipeline unless flags has neither kMergeInput nor
// kMergeDocProps (then 1 and nothing is touched).  input is read within
// inputHeld bytes and its own header words; null merges nothing but still
// checks the context's values.  1, or 0 when the working copy cannot be
// allocated.
BOOL StgMergeDevmode(SettingContext* ctx, const void* input, std::size_t inputHeld, DWORD flags);
