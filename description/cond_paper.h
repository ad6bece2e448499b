// Paper codes and paper lists of the built-in conditions.  Paper codes are
// values of dmPaperSize and of the effective paper, compared as 16-bit
// values.
#pragma once

#include "settings/setting_context.h"

#include <initializer_list>

constexpr DWORD kDscPaperLetter = 1;
constexpr DWORD kDscPaperDLT = 3;
constexpr DWORD kDscPaperLegal = 5;
constexpr DWORD kDscPaperHLT = 6;
constexpr DWORD kDscPaperExecutive = 7;
constexpr DWORD kDscPaperA3 = 8;
constexpr DWORD kDscPaperA4 = 9;
constexpr DWORD kDscPaperA5 = 11;
constexpr DWORD kDscPaperB4 = 12;
constexpr DWORD kDscPaperB5 = 13;
constexpr DWORD kDscPaperFolio = 14;
constexpr DWORD kDscPaper16K = 93;
constexpr DWORD kDscPaperUserSize = 256;
constexpr DWORD kDscPaperA3Wide = 512;
constexpr DWORD kDscPaperFoolscap = 513;
constexpr DWORD kDscPaperF = 514;
constexpr DWORD kDscPaper8K = 517;

constexpr DWORD DscPaperCode(DWORD paper) {
    return paper & 0xFFFFu;
}

// 1 when the paper is one of the codes.
constexpr BOOL DscIsPaperIn(DWORD paper, std::initializer_list<DWORD> codes) {
    for (DWORD code : codes) {
        if (DscPaperCode(paper) == code) {
            return TRUE;
        }
    }
    return FALSE;
}

// The thirteen papers that every finisher unit of this model handles.
constexpr BOOL DscIsFinisherCommonPaper(DWORD paper) {
    return DscIsPaperIn(paper, {kDscPaperA3, kDscPaperA4, kDscPaperB4, kDscPaperB5, kDscPaperLetter,
                                kDscPaperLegal, kDscPaperDLT, kDscPaperF, kDscPaperFoolscap,
                                kDscPaperFolio, kDscPaperExecutive, kDscPaper8K, kDscPaper16K});
}

// The papers that a finisher never takes turned (A3, B4, Legal, DLT, F,
// Foolscap, Folio, 8K, A3 wide).
BOOL DscIsNoLandSetPaper(DWORD paper);
// The papers that the North American and European punch units punch on the
// long edge: every paper except A4, A5, B5, Legal, Letter, HLT, F, Foolscap,
// Folio, Executive and 16K (custom sizes pass).
BOOL DscIsNAEUPunchPaper(DWORD paper);
