// The colour-matching profiles module answers no action or event until it
// is built; its rule conditions give the answers of an empty profile list.
#include "modules/fm_callbacks.h"

INT FmColorProfileOnAction(SettingContext*, WORD, void*) {
    return 0;
}

INT FmColorProfileOnEvent(SettingContext*, DWORD, void*, void*) {
    return 0;
}

DWORD FmEvalColorProfileCondition(SettingContext*, DWORD conditionId) {
    switch (conditionId) {
    case 1291:
        // No colour-matching choice (-1) against the default limit of 4.
        return 1;
    default:
        // 1292: no stored profile (count 0) against the default maximum of 16.
        return 0;
    }
}
