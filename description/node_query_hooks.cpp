// The test hooks of the paper queries (see the header).
#include "description/node_query_hooks.h"

DscNodeQueryPeerHooks& DscNodeQueryPeers() {
    static DscNodeQueryPeerHooks hooks{};
    return hooks;
}
