// Copies of device modes between the sizes of the platform releases, and the
// driver-independent core of device-mode conversion.
#include "platform/errors.h"
#include "platform/machine.h"
#include "settings/private_devmode.h"

#include <algorithm>
#include <cstring>

namespace {

struct Header {
    WORD specVersion;
    WORD driverVersion;
    WORD size;
    WORD driverExtra;
};

Header ReadHeader(const void* devmode) {
    const BYTE* dm = static_cast<const BYTE*>(devmode);
    return {StgReadU16(dm + kDevmodeSpecVersionOffset),
            StgReadU16(dm + kDevmodeDriverVersionOffset), StgReadU16(dm + kDevmodeSizeOffset),
            StgReadU16(dm + kDevmodeDriverExtraOffset)};
}

void WriteHeader(void* devmode, const Header& h) {
    BYTE* dm = static_cast<BYTE*>(devmode);
    StgWriteU16(dm + kDevmodeSpecVersionOffset, h.specVersion);
    StgWriteU16(dm + kDevmodeDriverVersionOffset, h.driverVersion);
    StgWriteU16(dm + kDevmodeSizeOffset, h.size);
    StgWriteU16(dm + kDevmodeDriverExtraOffset, h.driverExtra);
}

// A public size that does not even cover the four header words describes
// no device mode.
bool HasHeader(const Header& h) {
    return h.size >= kDevmodeHeaderEnd;
}

// Copies the public part within both sizes; the destination keeps its header
// words (its dmSpecVersion follows its own size).  The bytes copied.
DWORD CopyPublic(const void* source, void* destination) {
    const Header src = ReadHeader(source);
    Header dst = ReadHeader(destination);
    const DWORD count = std::min(src.size, dst.size);
    dst.specVersion = StgDevmodeSpecVersion(destination);
    std::memmove(destination, source, count);
    WriteHeader(destination, dst);
    return count;
}

// Copies the private part within both sizes, each at its device mode's own
// public size; a whole private part gets its area offsets stamped again.
DWORD CopyPrivate(const void* source, void* destination) {
    const Header src = ReadHeader(source);
    const Header dst = ReadHeader(destination);
    const DWORD count = std::min(src.driverExtra, dst.driverExtra);
    BYTE* to = static_cast<BYTE*>(destination) + dst.size;
    std::memmove(to, static_cast<const BYTE*>(source) + src.size, count);
    if (count == StgPrivateDevmodeSize) {
        for (DWORD i = 0; i < 3; ++i) {
            StgWriteU16(to + kPrivateAreaWordsOffset + 2 * i,
                        i == 0 ? kArea1Start : (i == 1 ? kArea2Start : kArea3Start));
        }
    }
    return count;
}

} // namespace

WORD StgDevmodeSpecVersion(const void* devmode) {
    if (devmode == nullptr) {
        return 0;
    }
    const Header h = ReadHeader(devmode);
    switch (h.size) {
    case kPublicSize351:
        return kSpecVersion351;
    case kPublicSize400:
        return kSpecVersion400;
    case StgPublicDevmodeSize:
        return kSpecVersion401;
    default:
        return h.specVersion;
    }
}

INT StgCopyDevmode(const void* source, void* destination) {
    if (source == nullptr || destination == nullptr) {
        return -1;
    }
    const WORD sourceSpec = StgDevmodeSpecVersion(source);
    if (sourceSpec == 0 || StgDevmodeSpecVersion(destination) == 0) {
        return -1;
    }
    const Header src = ReadHeader(source);
    if (src.size != StgPublicDevmodeSize && sourceSpec != kSpecVersion351) {
        return -1;
    }
    if (!HasHeader(src) || !HasHeader(ReadHeader(destination))) {
        return -1;
    }
    const DWORD copied = CopyPublic(source, destination);
    return static_cast<INT>(copied + CopyPrivate(source, destination));
}

INT StgCopyInputDevmode(const void* source, void* destination) {
    if (source == nullptr || destination == nullptr) {
        return -1;
    }
    if (StgDevmodeSpecVersion(source) == kSpecVersion351) {
        return StgCopyDevmode(source, destination);
    }
    const Header src = ReadHeader(source);
    const Header dst = ReadHeader(destination);
    if (!HasHeader(src) || !HasHeader(dst)) {
        return -1;
    }
    const DWORD copied = CopyPublic(source, destination);
    // Only a private part of this driver version and size is taken over.
    if (src.driverExtra != StgPrivateDevmodeSize || src.driverVersion != dst.driverVersion) {
        return -1;
    }
    return static_cast<INT>(copied + CopyPrivate(source, destination));
}

INT StgCopyDevmodeLimited(const void* source, const void* reference, void* destination) {
    if (destination == nullptr) {
        return -1;
    }
    if (source == nullptr) {
        return 0;
    }
    const Header src = ReadHeader(source);
    if (reference == nullptr) {
        std::memmove(destination, source, static_cast<DWORD>(src.size) + src.driverExtra);
        return 1;
    }
    const Header ref = ReadHeader(reference);
    const Header& bySize = ref.size < src.size ? ref : src;
    const Header& byExtra = ref.driverExtra < src.driverExtra ? ref : src;
    WriteHeader(destination,
                {bySize.specVersion, byExtra.driverVersion, bySize.size, byExtra.driverExtra});
    return StgCopyDevmode(source, destination) > 0 ? 1 : 0;
}

INT StgConvertDevmode(const WCHAR*, const void* input, void* output, LONG* neededBytes,
                      DWORD mode) {
    if (neededBytes == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    switch (mode) {
    case CDM_CONVERT: {
        if (output != nullptr) {
            const Header out = ReadHeader(output);
            const LONG outSize = static_cast<LONG>(out.size) + out.driverExtra;
            if (outSize <= *neededBytes && StgCopyDevmode(input, output) > 0) {
                *neededBytes = outSize;
                return 1;
            }
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    case CDM_CONVERT351: {
        if (output == nullptr || *neededBytes < kConvert351Size) {
            *neededBytes = kConvert351Size;
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        WriteHeader(output, {kSpecVersion351, kDriverVersion351, kPublicSize351,
                             static_cast<WORD>(StgPrivateDevmodeSize)});
        if (StgCopyDevmode(input, output) > 0) {
            *neededBytes = kConvert351Size;
            return 1;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    case CDM_DRIVER_DEFAULT: {
        constexpr LONG kFullSize = StgDevmodeSize;
        if (output == nullptr || *neededBytes < kFullSize) {
            *neededBytes = kFullSize;
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        *neededBytes = kFullSize;
        return 2;
    }
    default:
        return 2;
    }
}
