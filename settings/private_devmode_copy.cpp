// Copies of device modes between the sizes of the platform releases, and the
// driver-independent core of device-mode conversion.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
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

WORD SpecVersionBySize(const Header& h) {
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

void WriteHeader(void* devmode, const Header& h) {
    BYTE* dm = static_cast<BYTE*>(devmode);
    StgWriteU16(dm + kDevmodeSpecVersionOffset, h.specVersion);
    StgWriteU16(dm + kDevmodeDriverVersionOffset, h.driverVersion);
    StgWriteU16(dm + kDevmodeSizeOffset, h.size);
    StgWriteU16(dm + kDevmodeDriverExtraOffset, h.driverExtra);
}

// Copies the public part within both sizes; the destination keeps its header
// words (its dmSpecVersion follows its own size).  The bytes copied.  Both
// device modes are what they claim.
DWORD CopyPublic(const void* source, void* destination) {
    const Header src = ReadHeader(source);
    Header dst = ReadHeader(destination);
    const DWORD count = std::min(src.size, dst.size);
    dst.specVersion = SpecVersionBySize(dst);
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

WORD StgDevmodeSpecVersion(const void* devmode, std::size_t held) {
    if (StgDevmodeBytes(devmode, held) == 0) {
        return 0;
    }
    return SpecVersionBySize(ReadHeader(devmode));
}

INT StgCopyDevmode(const void* source, std::size_t sourceHeld, void* destination,
                   std::size_t destinationHeld) {
    const WORD sourceSpec = StgDevmodeSpecVersion(source, sourceHeld);
    if (sourceSpec == 0 || StgDevmodeSpecVersion(destination, destinationHeld) == 0) {
        return -1;
    }
    if (ReadHeader(source).size != StgPublicDevmodeSize && sourceSpec != kSpecVersion351) {
        return -1;
    }
    const DWORD copied = CopyPublic(source, destination);
    return static_cast<INT>(copied + CopyPrivate(source, destination));
}

INT StgCopyInputDevmode(const void* source, std::size_t sourceHeld, void* destination,
                        std::size_t destinationHeld) {
    if (StgDevmodeBytes(source, sourceHeld) == 0 ||
        StgDevmodeBytes(destination, destinationHeld) == 0) {
        return -1;
    }
    if (StgDevmodeSpecVersion(source, sourceHeld) == kSpecVersion351) {
        return StgCopyDevmode(source, sourceHeld, destination, destinationHeld);
    }
    const Header src = ReadHeader(source);
    const Header dst = ReadHeader(destination);
    const DWORD copied = CopyPublic(source, destination);
    // Only a private part of this driver version and size is taken over.
    if (src.driverExtra != StgPrivateDevmodeSize || src.driverVersion != dst.driverVersion) {
        return -1;
    }
    return static_cast<INT>(copied + CopyPrivate(source, destination));
}

INT StgCopyDevmodeLimited(const void* source, std::size_t sourceHeld, const void* reference,
                          std::size_t referenceHeld, void* destination,
                          std::size_t destinationHeld) {
    if (destination == nullptr) {
        return -1;
    }
    const DWORD sourceBytes = StgDevmodeBytes(source, sourceHeld);
    if (sourceBytes == 0) {
        return 0;
    }
    if (reference == nullptr) {
        // The source unchanged, when the destination can hold all of it.
        if (sourceBytes > destinationHeld) {
            return 0;
        }
        std::memmove(destination, source, sourceBytes);
        return 1;
    }
    if (StgDevmodeBytes(reference, referenceHeld) == 0) {
        return 0;
    }
    const Header src = ReadHeader(source);
    const Header ref = ReadHeader(reference);
    const Header& bySize = ref.size < src.size ? ref : src;
    const Header& byExtra = ref.driverExtra < src.driverExtra ? ref : src;
    if (static_cast<DWORD>(bySize.size) + byExtra.driverExtra > destinationHeld) {
        return 0;
    }
    WriteHeader(destination,
                {bySize.specVersion, byExtra.driverVersion, bySize.size, byExtra.driverExtra});
    return StgCopyDevmode(source, sourceHeld, destination, destinationHeld) > 0 ? 1 : 0;
}

INT StgConvertDevmode(const WCHAR*, const void* input, std::size_t inputHeld, void* output,
                      LONG* neededBytes, DWORD mode) {
    if (neededBytes == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    switch (mode) {
    case CDM_CONVERT: {
        // The output buffer is *neededBytes long: its header words must lie
        // within it before they are read, and its sizes fit it.
        const std::size_t held = *neededBytes > 0 ? static_cast<std::size_t>(*neededBytes) : 0;
        const DWORD outSize = StgDevmodeBytes(output, held);
        if (outSize != 0 && StgCopyDevmode(input, inputHeld, output, held) > 0) {
            *neededBytes = static_cast<LONG>(outSize);
            return 1;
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
        if (StgCopyDevmode(input, inputHeld, output, static_cast<std::size_t>(*neededBytes)) > 0) {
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
