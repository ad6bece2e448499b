// The record buffer of the output channel and the raw output: records are
// reserved in chunks (the first 10240 bytes of a page inside the channel
// itself) and leave in packets 245; every write reaches the output in pieces
// of at most 4096 bytes.
#include "graphics/gr_stream.h"

#include "graphics/gr_pdev.h"
#include "graphics/gr_pool.h"

#include <algorithm>
#include <cstring>

// Gathers drawing records in a chain of chunks and sends them as packets once enough is pending or
// raw bytes must follow. A record is reserved at the current chunk's position, trimmed or padded
// to its real end, and can be taken back to a mark until a flush intervenes. A flush sends the
// used part of the chunks, frees those from the pool and starts again on the inline chunk. The
// steps share head, current and pendingBytes, so a position must not move without pendingBytes
// following it.
void GrResetRecordBuffer(OutputChannel* channel) {
    GrFreeRecordChunks(channel); // chunks of records that were never sent
    RecordChunk* chunk = &channel->inlineChunk.header;
    chunk->next = nullptr;
    chunk->position = channel->inlineChunk.data;
    chunk->end = channel->inlineChunk.data + kRecordChunkBytes;
    channel->head = chunk;
    channel->current = chunk;
    channel->pendingBytes = 0;
}

// Fill the returned bytes before reserving again: a later reservation may flush, which sends the
// chunks as they stand and resets the buffer.
BYTE* GrReserveRecord(OutputChannel* channel, DWORD n) {
    RecordChunk* current = channel->current;
    if (current == nullptr) {
        // A channel that was never reset (records before the first page):
        // start on the inline chunk; that page's reset discards them.
        GrResetRecordBuffer(channel);
        current = channel->current;
    }
    // A request that would exactly fill the chunk also moves on: with 100 bytes left, 99 still fit
    // but 100 start a new chunk.
    if (static_cast<SIZE_T>(current->end - current->position) <= n) {
        // Whole units keep a record in one piece: 10240 bytes take one unit, 10241 take two (20480
        // bytes). Zero is handled apart because n - 1 would wrap.
        const SIZE_T units = n == 0 ? 1 : (static_cast<SIZE_T>(n) - 1) / kRecordChunkBytes + 1;
        const SIZE_T dataBytes = units * kRecordChunkBytes;
        if (channel->pendingBytes > kRecordFlushThreshold) {
            if (!GrFlushRecords(channel)) {
                return nullptr;
            }
            // The flush freed the pool chunks and went back to the inline one, so the old pointer
            // may dangle; the new chunk must be linked to the reset chain.
            current = channel->current;
        }
        if (channel->pdev == nullptr || channel->pdev->pool == nullptr) {
            return nullptr;
        }
        auto* chunk = static_cast<RecordChunk*>(
            GrPoolAlloc(channel->pdev->pool, sizeof(RecordChunk) + dataBytes));
        if (chunk == nullptr) {
            return nullptr;
        }
        chunk->next = nullptr;
        chunk->position = chunk->Data();
        chunk->end = chunk->Data() + dataBytes;
        current->next = chunk;
        channel->current = chunk;
        current = chunk;
    }
    BYTE* record = current->position;
    current->position += n;
    channel->pendingBytes += n;
    return record;
}

void GrAlignRecordEnd(OutputChannel* channel, BYTE* end) {
    RecordChunk* current = channel->current;
    if (current == nullptr || end < current->Data() || end > current->end) {
        return; // not an address of the current chunk
    }
    // Rounding counts from the start of the chunk's data: 61 used bytes become 64. If 100 were
    // reserved there, 36 go back and pendingBytes falls by 36; if just 61 were, both grow by 3.
    const SIZE_T used = static_cast<SIZE_T>(end - current->Data());
    const SIZE_T aligned = std::min<SIZE_T>((used + 3) & ~static_cast<SIZE_T>(3),
                                            static_cast<SIZE_T>(current->end - current->Data()));
    BYTE* position = current->Data() + aligned;
    if (position < current->position) {
        channel->pendingBytes -= static_cast<DWORD>(current->position - position);
    } else {
        channel->pendingBytes += static_cast<DWORD>(position - current->position);
    }
    current->position = position;
}

RecordMark GrMarkRecord(const OutputChannel* channel) {
    RecordMark mark{};
    mark.chunk = channel->current;
    mark.position = channel->current != nullptr ? channel->current->position : nullptr;
    mark.pendingBytes = channel->pendingBytes;
    mark.flushCount = channel->flushCount;
    return mark;
}

BOOL GrRollBackRecord(OutputChannel* channel, const RecordMark& mark) {
    // After a flush the marked chunk may be freed or reset, so its pointers must not be used. A
    // null chunk means the mark was taken before the channel had a buffer.
    if (mark.chunk == nullptr || mark.flushCount != channel->flushCount) {
        return FALSE;
    }
    RecordChunk* chunk = mark.chunk->next;
    while (chunk != nullptr) {
        RecordChunk* next = chunk->next;
        GrPoolFree(channel->pdev->pool, chunk);
        chunk = next;
    }
    mark.chunk->next = nullptr;
    mark.chunk->position = mark.position;
    channel->current = mark.chunk;
    channel->pendingBytes = mark.pendingBytes;
    return TRUE;
}

BOOL GrWriteStream(OutputChannel* channel, const void* bytes, DWORD length) {
    const BYTE* at = static_cast<const BYTE*>(bytes);
    while (length > 0) {
        const DWORD piece = std::min(length, kStreamPieceBytes);
        // With no output module the bytes are dropped and the call still succeeds.
        if (channel->moduleInstance != nullptr && channel->write != nullptr) {
            DWORD written = 0;
            // A short write counts as failure. The flag outlasts this call, and DrvTextOut refuses
            // to draw once it is set.
            if (!channel->write(channel->moduleHandle, const_cast<BYTE*>(at), piece, &written) ||
                written != piece) {
                if (channel->pdev != nullptr) {
                    channel->pdev->flags |= kPdevOutputFailed;
                }
                return FALSE;
            }
        }
        at += piece;
        length -= piece;
    }
    return TRUE;
}

BOOL GrWriteRecordChunks(OutputChannel* channel) {
    const Pdev* pdev = channel->pdev;
    for (RecordChunk* chunk = channel->head; chunk != nullptr; chunk = chunk->next) {
        // Returning TRUE lets the flush go on to discard the page's records as if they had been
        // sent.
        if (pdev != nullptr && pdev->passThrough != 0 && pdev->pageCount == 1) {
            return TRUE; // the application's own data stands in for page 1
        }
        const DWORD length = static_cast<DWORD>(chunk->position - chunk->Data());
        PacketHeader header{kPacketRecords, {0, 0, 0}, length};
        if (!GrWriteStream(channel, &header, sizeof header) ||
            !GrWriteStream(channel, chunk->Data(), length)) {
            return FALSE;
        }
    }
    return TRUE;
}

void GrFreeRecordChunks(OutputChannel* channel) {
    RecordChunk* head = channel->head;
    if (head == nullptr || channel->pdev == nullptr) {
        return;
    }
    // Freeing starts behind the head, which is the inline chunk and belongs to the channel, not to
    // the pool.
    RecordChunk* chunk = head->next;
    while (chunk != nullptr) {
        RecordChunk* next = chunk->next;
        GrPoolFree(channel->pdev->pool, chunk);
        chunk = next;
    }
    head->next = nullptr;
}

BOOL GrFlushRecords(OutputChannel* channel) {
    if (channel->pendingBytes == 0) {
        return TRUE;
    }
    // The buffer is emptied even when the write fails, so these records are not tried again. The
    // count rises either way, which makes earlier marks unusable.
    const BOOL written = GrWriteRecordChunks(channel);
    GrFreeRecordChunks(channel);
    GrResetRecordBuffer(channel);
    ++channel->flushCount;
    return written;
}

BOOL GrWritePassThrough(OutputChannel* channel, const void* bytes, DWORD length) {
    // Records already pending must leave first, or the raw bytes would overtake drawing that came
    // before them.
    if (!GrFlushRecords(channel)) {
        return FALSE;
    }
    return GrWriteStream(channel, bytes, length);
}
