// The job stream: the output channel of a Pdev, its record buffer of chunks
// and the packets that carry command text and drawing records to the output
// module's (or first filter plug-in's) write function.
#pragma once

#include "platform/kernel/types.h"

#include <cstddef>

struct Pdev;
struct SettingContext;

// Packet types (byte 0 of a packet header).
constexpr BYTE kPacketEmpty = 240;       // empty; follows every page header
constexpr BYTE kPacketPageTrailer = 241; // page trailer command text
constexpr BYTE kPacketJobHeader = 243;   // job header text and the job-name line
constexpr BYTE kPacketPageHeader = 244;  // page header command text
constexpr BYTE kPacketRecords = 245;     // one chunk of drawing records
constexpr BYTE kPacketDevmode = 247;     // device-mode snapshot

// Wire header of every packet: type, three reserved bytes, u32 payload
// length (the header not counted), little-endian.
struct PacketHeader {
    BYTE type;
    BYTE reserved[3];
    DWORD length;
};
static_assert(sizeof(PacketHeader) == 8);

// Data bytes of the chunk inside the channel, and the unit of larger chunks.
constexpr DWORD kRecordChunkBytes = 10240;
// Pending bytes above which a chunk change flushes first.
constexpr DWORD kRecordFlushThreshold = 0x100000;
// Largest piece handed to the write function at once.
constexpr DWORD kStreamPieceBytes = 4096;

// A chunk of the record buffer; its data bytes follow the header.
struct RecordChunk {
    RecordChunk* next;
    BYTE* position; // where the next record goes
    BYTE* end;      // end of the data bytes
    BYTE* Data() { return reinterpret_cast<BYTE*>(this + 1); }
    const BYTE* Data() const { return reinterpret_cast<const BYTE*>(this + 1); }
};

struct InlineRecordChunk {
    RecordChunk header;
    alignas(8) BYTE data[kRecordChunkBytes];
};
static_assert(sizeof(RecordChunk) == 24 && offsetof(InlineRecordChunk, data) == 24);

// DrvSplWritePrinter of the output module or the filter plug-in's write
// entry: (document handle, bytes, length, bytes written out).
using GrWriteFunction = BOOL (*)(HANDLE moduleHandle, LPVOID bytes, DWORD length, LPDWORD written);

// The output channel embedded in the Pdev.
struct OutputChannel {
    HANDLE hPrinter;
    Pdev* pdev;
    InlineRecordChunk inlineChunk;
    RecordChunk* head;
    RecordChunk* current;
    DWORD pendingBytes;
    HMODULE moduleInstance;
    HANDLE moduleHandle;
    GrWriteFunction write;
    // Flushes of this channel so far: a record that spans reservations can
    // tell whether its first bytes already left (see GrRollBackRecord).
    DWORD flushCount;
};

// Where the rows of an image that went out in grey hold other than white:
// for row y, pixels [spans[2y], spans[2y + 1]) (an empty range for a white
// row).  The owner asks for it with wanted set and capacity rows of spans;
// the image writer sets rows and width once every row is noted.  held is
// set by the band loop when the noted pixels are all that is not white in
// the band bitmap after a page's last band (the next page whitens those
// alone), and cleared when the bitmap is made or drawn on otherwise.
struct GrImageInk {
    DWORD* spans;
    DWORD capacity;
    DWORD rows;
    DWORD width;
    BOOL wanted;
    BOOL held;
};

// A command-text builder: with a null buffer it reports the length it
// needs; with a buffer of capacity bytes it writes the text.  Negative on
// failure.
using GrTextBuilder = LONG (*)(SettingContext* context, DWORD capacity, char* buffer,
                               DWORD* length);

// The record buffer.
void GrResetRecordBuffer(OutputChannel* channel);
// n writable bytes in the current chunk, or null (no chunk could be made, or
// the flush that had to come first failed).
BYTE* GrReserveRecord(OutputChannel* channel, DWORD n);
// Sets the current chunk's write position to end rounded up to 4: gives back
// the surplus of a reservation larger than its record.
void GrAlignRecordEnd(OutputChannel* channel, BYTE* end);

// Where a record began, so that a record written in several reservations can
// be taken back when a later one fails.
struct RecordMark {
    RecordChunk* chunk;
    BYTE* position;
    DWORD pendingBytes;
    DWORD flushCount;
};
RecordMark GrMarkRecord(const OutputChannel* channel);
// Drops everything reserved since the mark.  FALSE (and nothing changed) when
// a flush has sent part of it already.
BOOL GrRollBackRecord(OutputChannel* channel, const RecordMark& mark);

// Output.
BOOL GrWriteStream(OutputChannel* channel, const void* bytes, DWORD length);
BOOL GrWriteRecordChunks(OutputChannel* channel);
void GrFreeRecordChunks(OutputChannel* channel);
BOOL GrFlushRecords(OutputChannel* channel);
BOOL GrWriteTextPacket(OutputChannel* channel, SettingContext* context, BYTE type,
                       GrTextBuilder builder);
BOOL GrWriteJobHeaderPacket(OutputChannel* channel, SettingContext* context);
BOOL GrWritePageHeaderPacket(OutputChannel* channel, SettingContext* context);
BOOL GrWritePageTrailerPacket(OutputChannel* channel, SettingContext* context);
BOOL GrWritePassThrough(OutputChannel* channel, const void* bytes, DWORD length);

// The command-text builders of the job, page header and page trailer (the
// job command text).
LONG GrBuildJobHeaderText(SettingContext* context, DWORD capacity, char* buffer, DWORD* length);
LONG GrBuildPageHeaderText(SettingContext* context, DWORD capacity, char* buffer, DWORD* length);
LONG GrBuildPageTrailerText(SettingContext* context, DWORD capacity, char* buffer, DWORD* length);
