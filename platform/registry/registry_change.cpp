// One change of the registry made of many calls, kept in one write
// transaction of the store.
#include "platform/registry/registry_change.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/registry/registry_store.h"

namespace zelp::platform {

struct RegistryChange::Batch {
    regstore::Batch batch;
};

RegistryChange::RegistryChange() : batch_(std::make_unique<Batch>()) {}

RegistryChange::~RegistryChange() = default;

BOOL RegistryChange::Commit() {
    const LONG rc = batch_->batch.Commit();
    if (rc != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(rc));
        return FALSE;
    }
    return TRUE;
}

} // namespace zelp::platform
