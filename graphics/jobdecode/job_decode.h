// A reader of the job stream: it walks the packets of a job, reads the
// drawing records of every run of record packets back (a record may continue
// in the next packet), checks their lengths, alignment and inner layout, and
// says where and why a stream is malformed.  The tests and the host share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zelp::jobdecode {

enum class JobItemKind { Packet, Record };

struct JobItem {
    JobItemKind kind;
    std::uint64_t fileOffset;   // of the packet header, or of the record's first byte
    std::uint64_t streamOffset; // records: offset in the run of record packets
    std::uint8_t code;          // packet type or record opcode
    std::uint32_t length;       // payload length of a packet, total length of a record
    std::string text;           // what it says, readable
    std::string command;        // a header or trailer packet: its command text, whole
    std::string codes;          // a string record: its character codes in hex
};

struct JobListing {
    std::vector<JobItem> items;
    bool ok = true;
    std::uint64_t faultOffset = 0; // byte of the file where the stream goes wrong
    std::string fault;             // why
    std::size_t packets = 0;
    std::size_t records = 0;
};

// Decodes a whole job stream of size bytes.
JobListing JobDecodeStream(const std::uint8_t* data, std::size_t size);
// The same, each item handed to `each` as it is read and not kept in the
// listing (its items stay empty): a long stream is listed in little memory.
using JobItemSink = std::function<void(const JobItem&)>;
JobListing JobDecodeStream(const std::uint8_t* data, std::size_t size, const JobItemSink& each);

// How an item is shown: with the character codes of string records.
struct JobFormatOptions {
    bool codes = false;
};

// One line for an item: "0x0000002a packet 245 records, 64 bytes" or
// "0x00000032   +0x0010 record 48 brush ...".  A header or trailer packet is
// followed by its command lines, whole, one an indented line (control bytes
// but the line ends as \xNN escapes).
std::string JobFormatItem(const JobItem& item, const JobFormatOptions& options = {});
// The closing line of a listing: counts, or where and why it is malformed.
std::string JobFormatSummary(const JobListing& listing);

} // namespace zelp::jobdecode
