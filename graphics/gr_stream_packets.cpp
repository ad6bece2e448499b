// Packets of command text: the job header, the page header with the empty
// packet behind it, and the page trailer, each built by its text builder in
// a measure pass and a fill pass.
#include "graphics/gr_stream.h"

#include "graphics/gr_pdev.h"
#include "graphics/gr_pool.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <cstring>

BOOL GrWriteTextPacket(OutputChannel* channel, SettingContext* context, BYTE type,
                       GrTextBuilder builder) {
    DWORD length = 0;
    if (builder == nullptr || channel->pdev == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A command list the driver cannot write (a command naming a setting it
    // does not have, or more text than a packet holds) is bad description
    // data: the caller learns that rather than "no error".
    if (builder(context, 0, nullptr, &length) < 0 || length > 0xFFFFFFFFu - 12) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    auto* block = static_cast<BYTE*>(GrPoolAlloc(channel->pdev->pool, length + 12));
    if (block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    PacketHeader header{type, {0, 0, 0}, length};
    std::memcpy(block, &header, sizeof header);
    char* text = reinterpret_cast<char*>(block + sizeof header);
    DWORD filled = length;
    BOOL ok = FALSE;
    // A fill pass that wants more than it measured would have run past the
    // packet: the packet is not sent.
    if (builder(context, length, text, &filled) >= 0 && filled <= length) {
        ok = GrWriteStream(channel, block, length + sizeof header);
    } else {
        SetLastError(ERROR_INVALID_DATA);
    }
    GrPoolFree(channel->pdev->pool, block);
    return ok;
}

BOOL GrWriteJobHeaderPacket(OutputChannel* channel, SettingContext* context) {
    return GrWriteTextPacket(channel, context, kPacketJobHeader, GrBuildJobHeaderText);
}

BOOL GrWritePageHeaderPacket(OutputChannel* channel, SettingContext* context) {
    if (!GrWriteTextPacket(channel, context, kPacketPageHeader, GrBuildPageHeaderText)) {
        return FALSE;
    }
    const PacketHeader empty{kPacketEmpty, {0, 0, 0}, 0};
    return GrWriteStream(channel, &empty, sizeof empty);
}

BOOL GrWritePageTrailerPacket(OutputChannel* channel, SettingContext* context) {
    return GrWriteTextPacket(channel, context, kPacketPageTrailer, GrBuildPageTrailerText);
}
