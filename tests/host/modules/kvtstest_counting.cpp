// A terminal-server test library that tells how often it is loaded: each
// load appends a line to the file ZELP_TEST_LOADS_LOG names (a host path).
// It answers 0 (no terminal server).
#include "platform/kernel/types.h"

#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void Loaded() {
    if (const char* log = std::getenv("ZELP_TEST_LOADS_LOG")) {
        if (std::FILE* f = std::fopen(log, "a")) {
            std::fputs("loaded\n", f);
            std::fclose(f);
        }
    }
}

ZELP_EXPORT INT_PTR _IsTSE_WMICOM_ZELP_Printer_Driver() {
    return 0;
}
