// Stand-ins for the functions of modules that are not part of the library
// yet, with the answer the library gets in their absence.  Each one goes
// when its module arrives.
#include "settings/item_peer_stubs.h"

// The print-sheet orientation condition of the rule evaluator: portrait.
int DscCondPrintPaperOrient(SettingContext*) {
    return 0;
}
