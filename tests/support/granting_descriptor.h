// A security descriptor whose DACL grants each well-known SID its rights,
// inherited by what is inside, for tests that close a file or folder of
// the machine to some of its users.
#pragma once

#include "platform/kernel/security.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace zelp::test {

inline std::vector<BYTE>
GrantingDescriptor(std::initializer_list<std::pair<WELL_KNOWN_SID_TYPE, DWORD>> grants) {
    std::vector<BYTE> sd(SECURITY_DESCRIPTOR_MIN_LENGTH + 512);
    auto* acl = reinterpret_cast<PACL>(sd.data() + SECURITY_DESCRIPTOR_MIN_LENGTH);
    InitializeAcl(acl, 512, ACL_REVISION);
    for (const auto& [type, rights] : grants) {
        BYTE sid[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof sid;
        CreateWellKnownSid(type, nullptr, sid, &size);
        AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, rights,
                              sid);
    }
    InitializeSecurityDescriptor(sd.data(), SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(sd.data(), TRUE, acl, FALSE);
    return sd;
}

} // namespace zelp::test
