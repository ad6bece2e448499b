// Paper predicates.
#include "settings/predicates_paper.h"

#include "settings/item_access.h"
#include "settings/paper_rules.h"
#include "settings/vocab_tables.h"

namespace {

// Regional papers: the papers of the Letter and A4 regions before the
// separator, the others after it; ended by 0.  This build lists none.
constexpr WORD kRegionalSeparator = 1027;
constexpr WORD kRegionalPapers[] = {kRegionalSeparator, 0};

} // namespace

DWORD StgGetPaperGroup(SettingContext* ctx, DWORD paper) {
    const DWORD model = static_cast<DWORD>(StgGetItem(ctx, kMachineIdItem));
    const PaperGroupRecord* record = StgGetPaperGroupTable(model);
    if (record == nullptr) {
        return 0;
    }
    for (; record->paper != 0; ++record) {
        if (record->paper == (paper & 0xFFFFu)) {
            return record->group & 0xFFu;
        }
    }
    return 0;
}

BOOL StgIsEffectivePaperGroup(SettingContext* ctx, DWORD group) {
    const DWORD effective = StgGetPaperGroup(ctx, StgGetEffectivePaper(ctx));
    return (effective & 0xFFu) == (group & 0xFFu) ? TRUE : FALSE;
}

DWORD StgClassifyCustomPaper(SettingContext*, DWORD code) {
    return code == 256 || (code >= 384 && code <= 393) || code == 448 || code == 449 ? 1 : 0;
}

DWORD StgClassifyStoredCustomPaper(SettingContext*, DWORD code) {
    return (code >= 384 && code <= 393) || code == 449 ? 1 : 0;
}

BOOL StgIsRegionalPaper(SettingContext* ctx, DWORD paper) {
    const DWORD regional = StgGetRegionalDefaultPaper(ctx);
    const bool firstPart = regional == 1 || regional == 9;
    bool inFirstPart = true;
    for (const WORD* code = kRegionalPapers; *code != 0; ++code) {
        if (*code == kRegionalSeparator) {
            inFirstPart = false;
            continue;
        }
        if (inFirstPart == firstPart && *code == paper) {
            return TRUE;
        }
    }
    return FALSE;
}
