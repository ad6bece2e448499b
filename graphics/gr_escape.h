// Printer escapes: the standard ones (query, copy count, pass-through,
// technology) and the private ones through which applications and the
// interface library set job-identity texts, read a few settings and
// version texts, and hand over the localised texts of escape 122.
#pragma once

#include "graphics/gr_pdev.h"
#include "graphics/gr_special_items.h"

constexpr ULONG kEscQuerySupport = 8;
constexpr ULONG kEscSetCopyCount = 17;
constexpr ULONG kEscPassThrough = 19;
constexpr ULONG kEscGetTechnology = 20;
constexpr ULONG kEscPageGeometry = 42;
constexpr ULONG kEscEscapeStrings = 122;
constexpr ULONG kEscLibraryVersion = 140;
constexpr ULONG kEscOutputModuleName = 141;
// The answer of the copy-count query.
constexpr ULONG kGrMaxCopies = 999;

BOOL GrIsEscapeSupported(const Pdev* pdev, ULONG escape);
// Copies the texts of the input table over the own table's, by position,
// until the own table's zero key (at most 260 characters each, terminated).
void GrStoreEscapeStrings(GrEscapeStringRecord* own, const GrEscapeStringRecord* input);
// The driver's own escape-string table (as escape 122 last filled it).
GrEscapeStringRecord* GrEscapeStringTable();
