// Every test program sets the settings library's units up as a driver
// library's load does: what the units beneath ask of the units above them
// (strings and message boxes, stored custom sizes, the set-up's calls of the
// store and its opening of a context) is installed before a test runs, also
// in a program whose tests open no context.
#include "context/context_open.h"

namespace settings_units {

namespace {

[[maybe_unused]] const bool kUnitsConnected = [] {
    StgConnectUnits();
    return true;
}();

} // namespace

} // namespace settings_units
