#include "settings/library.h"

namespace zelp::settings {

void ProcessAttach() {
    // The context caches, critical sections and the global mutex handle are
    // set up here as their owners arrive.
}

void ProcessDetach() {}

} // namespace zelp::settings
