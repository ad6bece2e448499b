// What the security facets share: SIDs, ACEs and descriptors held by value,
// the readers and builders of them, the SIDs of the machine's token and the
// rights a descriptor grants them.  Internal to the platform library.
#pragma once

#include "platform/kernel/security.h"
#include "platform/kernel/types.h"

#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace zelp::platform::security_detail {

DWORD SidSize(BYTE count);

// A SID held by value.
struct SidValue {
    std::vector<BYTE> bytes;
    PSID get() const { return const_cast<BYTE*>(bytes.data()); }
};

SidValue MakeSid(BYTE authority, std::initializer_list<DWORD> subs);
bool ValidSid(const void* p);
bool SameSid(const void* a, const void* b);

// The SID of a user of the machine, by account name (not case-sensitive).
SidValue UserSid(std::u16string_view name);
// The SIDs of the machine's token.
std::vector<SidValue> TokenSids();

bool AclValid(const ACL* acl);

struct AceView {
    BYTE type;
    BYTE flags;
    ACCESS_MASK mask;
    const void* sid;
};

// The allow and deny ACEs of an ACL (others are skipped).
std::vector<AceView> AcesOf(const ACL* acl);

struct SdView {
    WORD control = 0;
    const void* owner = nullptr;
    const void* group = nullptr;
    const ACL* dacl = nullptr;
};

bool ReadSd(const void* p, SdView& v);

// A descriptor held by value, written out self-relative.
struct SdValue {
    WORD control = 0; // SE_DACL_PRESENT and the defaulted bits
    std::vector<BYTE> owner;
    std::vector<BYTE> group;
    std::vector<BYTE> dacl; // empty with SE_DACL_PRESENT: a null DACL

    static SdValue From(const SdView& v) {
        SdValue s;
        s.control = v.control & (SE_OWNER_DEFAULTED | SE_GROUP_DEFAULTED | SE_DACL_PRESENT |
                                 SE_DACL_DEFAULTED | SE_DACL_PROTECTED | SE_DACL_AUTO_INHERITED);
        if (v.owner) {
            auto* o = static_cast<const BYTE*>(v.owner);
            s.owner.assign(o, o + SidSize(static_cast<const SID*>(v.owner)->SubAuthorityCount));
        }
        if (v.group) {
            auto* g = static_cast<const BYTE*>(v.group);
            s.group.assign(g, g + SidSize(static_cast<const SID*>(v.group)->SubAuthorityCount));
        }
        if (v.dacl) {
            auto* d = reinterpret_cast<const BYTE*>(v.dacl);
            s.dacl.assign(d, d + v.dacl->AclSize);
        }
        return s;
    }

    std::vector<BYTE> Relative(SECURITY_INFORMATION info) const {
        SECURITY_DESCRIPTOR_RELATIVE h{};
        h.Revision = SECURITY_DESCRIPTOR_REVISION;
        h.Control = SE_SELF_RELATIVE;
        std::vector<BYTE> out(sizeof h);
        auto append = [&](const std::vector<BYTE>& part) -> DWORD {
            if (part.empty()) {
                return 0;
            }
            DWORD at = static_cast<DWORD>(out.size());
            out.insert(out.end(), part.begin(), part.end());
            while (out.size() % 4) {
                out.push_back(0);
            }
            return at;
        };
        if (info & OWNER_SECURITY_INFORMATION) {
            h.Owner = append(owner);
            h.Control |= control & SE_OWNER_DEFAULTED;
        }
        if (info & GROUP_SECURITY_INFORMATION) {
            h.Group = append(group);
            h.Control |= control & SE_GROUP_DEFAULTED;
        }
        if ((info & DACL_SECURITY_INFORMATION) && (control & SE_DACL_PRESENT)) {
            h.Dacl = append(dacl);
            h.Control |= control & (SE_DACL_PRESENT | SE_DACL_DEFAULTED | SE_DACL_PROTECTED |
                                    SE_DACL_AUTO_INHERITED);
        }
        std::memcpy(out.data(), &h, sizeof h);
        return out;
    }
};

std::vector<BYTE> BuildAcl(const std::vector<AceView>& aces);

// The access a token is granted by a DACL view (MAXIMUM_ALLOWED semantics).
ACCESS_MASK GrantedBy(const SdView& sd, bool daclPresent, const std::vector<SidValue>& sids,
                      const GENERIC_MAPPING* mapping);

} // namespace zelp::platform::security_detail
