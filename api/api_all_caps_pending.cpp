// Stand-in for the all-caps aggregate until it is built with the caps
// items: nothing can be handed out yet, so both calls fail.
#include "api/api_item_tables.h"

INT ApiGetAllCaps(DWORD, DWORD, void*) {
    return -1;
}

INT ApiFreeAllCaps(DWORD, DWORD, void*) {
    return -1;
}
