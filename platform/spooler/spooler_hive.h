// The machine hive that holds what a print server keeps for all its
// printers (its forms): the hive of the server of an open printer.
// Internal to the platform library.
#pragma once

#include "platform/registry/registry_store.h"

namespace zelp::platform {

// ERROR_SUCCESS and the hive of the printer's server (this machine's hive
// for a local printer); ERROR_INVALID_HANDLE for a handle that is not open.
DWORD SpoolServerHive(regstore::Session& s, HANDLE printer, regstore::KeyId& hive);

} // namespace zelp::platform
