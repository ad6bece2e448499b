// Paper lists of the built-in conditions.
#include "description/cond_paper.h"

BOOL DscIsNoLandSetPaper(DWORD paper) {
    return DscIsPaperIn(paper, {kDscPaperA3, kDscPaperB4, kDscPaperLegal, kDscPaperDLT, kDscPaperF,
                                kDscPaperFoolscap, kDscPaperFolio, kDscPaper8K, kDscPaperA3Wide});
}

BOOL DscIsNAEUPunchPaper(DWORD paper) {
    return DscIsPaperIn(paper, {kDscPaperA4, kDscPaperA5, kDscPaperB5, kDscPaperLegal,
                                kDscPaperLetter, kDscPaperHLT, kDscPaperF, kDscPaperFoolscap,
                                kDscPaperFolio, kDscPaperExecutive, kDscPaper16K})
               ? FALSE
               : TRUE;
}
