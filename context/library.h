// Process set-up and tear-down of the settings library, run by the load and
// unload hooks of each driver library that links it.
#pragma once

namespace zelp::settings {

void ProcessAttach();
void ProcessDetach();

} // namespace zelp::settings
