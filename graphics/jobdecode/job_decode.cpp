// The packet walk of the job stream reader: packets one after another, the
// payloads of consecutive record packets joined into one record run, and
// records read from the run as soon as their bytes are there.
#include "graphics/jobdecode/job_decode.h"

#include "graphics/jobdecode/job_record_text.h"

#include "graphics/gr_stream.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string_view>

namespace zelp::jobdecode {
namespace {

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A null result marks a type the reader does not know, and Decode stops there.
const char* PacketName(std::uint8_t type) {
    switch (type) {
    case kPacketEmpty:
        return "empty";
    case kPacketPageTrailer:
        return "page trailer";
    case kPacketJobHeader:
        return "job header";
    case kPacketPageHeader:
        return "page header";
    case kPacketRecords:
        return "records";
    case kPacketDevmode:
        return "device mode";
    default:
        return nullptr;
    }
}

// One command line with its control bytes shown as escapes.
std::string CommandLineText(const std::string& line) {
    std::string out;
    for (const char ch : line) {
        // Through an unsigned byte, or characters from 0x80 up could be negative and be taken for
        // control bytes.
        const auto c = static_cast<std::uint8_t>(ch);
        if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

// The record run: the joined payloads of consecutive record packets, and
// where each piece lies in the file.
struct Run {
    // Pairs an offset in the joined bytes with the place of the same byte in the file.
    struct Piece {
        std::uint64_t streamStart;
        std::uint64_t fileStart;
    };
    std::vector<std::uint8_t> bytes;
    std::vector<Piece> pieces;
    std::size_t parsed = 0; // start of the first record not read yet

    // The pieces are appended in rising order, as the search needs. Two packets of 100 bytes and
    // more from the file's start give the pieces (0, 8) and (100, 116), so record offset 120 lies
    // at 116 + 20 = 136.
    std::uint64_t FileOffset(std::uint64_t streamOffset) const {
        // The last piece that starts at or before the offset.
        auto after = std::upper_bound(
            pieces.begin(), pieces.end(), streamOffset,
            [](std::uint64_t offset, const Piece& p) { return offset < p.streamStart; });
        if (after == pieces.begin()) {
            return 0;
        }
        const Piece& p = *(after - 1);
        return p.fileStart + (streamOffset - p.streamStart);
    }
    void Clear() {
        bytes.clear();
        pieces.clear();
        parsed = 0;
    }
};

// Serves one pass over the stream. The bytes and the sink are borrowed and must outlive the call
// to Decode.
class Decoder {
  public:
    Decoder(const std::uint8_t* data, std::size_t size, const JobItemSink* sink)
        : data_(data), size_(size), sink_(sink) {}

    JobListing Decode() {
        std::size_t at = 0;
        // A fault found while reading records shows up only in ok, which is why the loop tests it
        // as well.
        while (listing_.ok && at < size_) {
            if (size_ - at < sizeof(PacketHeader)) {
                return Fail(at, "the file ends inside a packet header (" +
                                    std::to_string(size_ - at) + " of 8 bytes)");
            }
            const std::uint8_t type = data_[at];
            // The type is byte 0 of the header and the payload length is bytes 4 to 7, lowest
            // first.
            const std::uint32_t length = Le32(data_ + at + 4);
            const char* name = PacketName(type);
            if (name == nullptr) {
                return Fail(at, "unknown packet type " + std::to_string(type) +
                                    " (raw pass-through data, or not a job stream)");
            }
            const std::size_t payload = at + sizeof(PacketHeader);
            // Compared with what remains, not added to the offset, so a huge length cannot wrap
            // around.
            if (length > size_ - payload) {
                return Fail(at, std::string("packet ") + std::to_string(type) + " (" + name +
                                    ") announces " + std::to_string(length) + " bytes, only " +
                                    std::to_string(size_ - payload) + " follow");
            }
            // The run is closed before this packet is listed, so a record cut short is reported at
            // its own place and the packet after it does not appear.
            if (type != kPacketRecords) {
                EndRun();
                if (!listing_.ok) {
                    return listing_;
                }
            }
            if (type == kPacketEmpty && length != 0) {
                return Fail(at, "empty packet 240 carries " + std::to_string(length) + " byte" +
                                    (length == 1 ? "" : "s"));
            }
            // Listed before its records are read, so a packet's item precedes the records it
            // completes.
            AddPacket(at, type, length, name);
            if (type == kPacketRecords) {
                // Pushed before the bytes are appended, while the size of the run is still this
                // piece's start.
                run_.pieces.push_back({run_.bytes.size(), payload});
                run_.bytes.insert(run_.bytes.end(), data_ + payload, data_ + payload + length);
                // Read at once rather than at the end of the run, so a sink gets each record as
                // soon as its last byte has arrived.
                ReadRecords();
            }
            at = payload + length;
        }
        if (listing_.ok) {
            EndRun();
        }
        return listing_;
    }

  private:
    JobListing Fail(std::uint64_t offset, std::string why) {
        // Only the first fault is kept; a later one would merely follow from it.
        if (listing_.ok) {
            listing_.ok = false;
            listing_.faultOffset = offset;
            listing_.fault = std::move(why);
        }
        return listing_;
    }

    void AddPacket(std::size_t at, std::uint8_t type, std::uint32_t length, const char* name) {
        // A packet has no record offset, so that field is 0.
        JobItem item{JobItemKind::Packet, at, 0, type, length, {}, {}, {}};
        item.text = std::string("packet ") + std::to_string(type) + " " + name + ", " +
                    std::to_string(length) + " byte" + (length == 1 ? "" : "s");
        const std::uint8_t* payload = data_ + at + sizeof(PacketHeader);
        // Only these three types carry command text; other payloads are not copied into the item.
        if (type == kPacketJobHeader || type == kPacketPageHeader || type == kPacketPageTrailer) {
            if (length > 0) {
                item.text += ":";
                item.command.assign(reinterpret_cast<const char*>(payload), length);
            }
        }
        Emit(std::move(item));
        ++listing_.packets;
    }

    // An item to the sink when there is one, else into the listing.
    void Emit(JobItem item) {
        // With a sink the listing holds just the counts and any fault, so memory does not grow
        // with the number of items.
        if (sink_ != nullptr) {
            (*sink_)(item);
        } else {
            listing_.items.push_back(std::move(item));
        }
    }

    // Reads every record whose bytes are complete in the run.
    void ReadRecords() {
        while (listing_.ok && run_.parsed < run_.bytes.size()) {
            const std::uint8_t* record = run_.bytes.data() + run_.parsed;
            const std::size_t available = run_.bytes.size() - run_.parsed;
            RecordCheck check = JobCheckRecord(record, available);
            // parsed stays at the start of the record, so the next packet has it checked again
            // from its first byte.
            if (check.state == RecordCheck::kNeedMore) {
                return; // continues in the next record packet
            }
            // The place of the record's first byte, even when the rest of it lies in later
            // packets.
            const std::uint64_t file = run_.FileOffset(run_.parsed);
            if (check.state == RecordCheck::kBad) {
                Fail(file, "record " + std::to_string(record[0]) + " at record offset " +
                               std::to_string(run_.parsed) + ": " + check.why);
                return;
            }
            JobItem item{JobItemKind::Record,   file, run_.parsed, record[0], check.length,
                         std::move(check.text), {},   {}};
            item.codes = std::move(check.codes);
            Emit(std::move(item));
            ++listing_.records;
            // The loop moves on by this alone, so a complete record must have a length above zero.
            run_.parsed += check.length;
        }
    }

    // A run ends at any other packet and at the end of the file: a record
    // still incomplete then is cut short.
    void EndRun() {
        // Bytes left over are a record that ReadRecords was still waiting to complete.
        if (run_.parsed < run_.bytes.size()) {
            const std::uint8_t* record = run_.bytes.data() + run_.parsed;
            const std::size_t available = run_.bytes.size() - run_.parsed;
            const RecordCheck check = JobCheckRecord(record, available);
            std::string why = "record " + std::to_string(record[0]) + " at record offset " +
                              std::to_string(run_.parsed) + " is cut short: ";
            // A length of zero means that too few bytes arrived to tell how long the record is.
            if (check.length != 0) {
                why += "it announces " + std::to_string(check.length) + " bytes, the run of " +
                       "record packets ends after " + std::to_string(available);
            } else {
                why += "the run of record packets ends after " + std::to_string(available) +
                       " of its bytes";
            }
            Fail(run_.FileOffset(run_.parsed), why);
        }
        // Record offsets start again at 0 in the next run.
        run_.Clear();
    }

    const std::uint8_t* data_;
    std::size_t size_;
    const JobItemSink* sink_;
    JobListing listing_;
    Run run_;
};

} // namespace

// Without a sink the items are gathered in the listing returned.
JobListing JobDecodeStream(const std::uint8_t* data, std::size_t size) {
    return Decoder(data, size, nullptr).Decode();
}

// Items go to the caller's function during the walk, before it is known whether the stream is
// whole.
JobListing JobDecodeStream(const std::uint8_t* data, std::size_t size, const JobItemSink& each) {
    return Decoder(data, size, &each).Decode();
}

std::string JobFormatItem(const JobItem& item, const JobFormatOptions& options) {
    char head[48];
    if (item.kind == JobItemKind::Packet) {
        // Eight digits is the least width; larger offsets print longer, and head has room for two
        // full 64-bit values.
        std::snprintf(head, sizeof head, "0x%08" PRIx64 " ", item.fileOffset);
    } else {
        std::snprintf(head, sizeof head, "0x%08" PRIx64 "   +0x%06" PRIx64 " ", item.fileOffset,
                      item.streamOffset);
    }
    std::string out = head + item.text;
    if (options.codes && !item.codes.empty()) {
        // Codes go before the last bracketed part: the text "a [b]" with codes "1 2" becomes "a,
        // codes 1 2 [b]". Without a bracket they go at the end.
        const std::size_t size = out.rfind(" [");
        out.insert(size == std::string::npos ? out.size() : size, ", codes " + item.codes);
    }
    // Command lines end in CR LF: each shown whole on a line of its own.
    for (std::size_t at = 0; at < item.command.size();) {
        // "A", CR, LF, "B" gives the lines A and B, and a final LF adds no empty line.
        std::size_t end = item.command.find('\n', at);
        std::string line = item.command.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? item.command.size() : end + 1;
        // Only a CR right before the LF is dropped; any other shows as \x0d.
        if (end != std::string::npos && !line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        out += "\n    " + CommandLineText(line);
    }
    return out;
}

// For a malformed stream the counts cover what was read before the fault.
std::string JobFormatSummary(const JobListing& listing) {
    std::string counts =
        std::to_string(listing.packets) + " packet" + (listing.packets == 1 ? "" : "s") + ", " +
        std::to_string(listing.records) + " record" + (listing.records == 1 ? "" : "s");
    if (listing.ok) {
        return counts;
    }
    char where[32];
    std::snprintf(where, sizeof where, "0x%08" PRIx64, listing.faultOffset);
    return std::string("malformed at byte ") + where + " (after " + counts + "): " + listing.fault;
}

} // namespace zelp::jobdecode
