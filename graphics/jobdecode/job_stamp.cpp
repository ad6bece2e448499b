// The text watermark of a job's header, as the printer reads and places it.
#include "graphics/jobdecode/job_stamp.h"

#include "graphics/gr_stream.h"
#include "graphics/jobdecode/job_print_size.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zelp::jobdecode {
namespace {

constexpr std::string_view kSetLine = "@PJL SET ";
constexpr std::uint32_t kMaxPoints = 999;
// Exclusive bound: ReadLine accepts angles 0 to 359, so a value of 360 is out of range and leaves
// the angle as it was.
constexpr std::uint32_t kDegrees = 360;
constexpr std::uint32_t kFullDensity = 100;

// The colours the printer knows by name.
struct NamedColour {
    std::string_view name;
    std::uint8_t red, green, blue;
};
constexpr NamedColour kColours[] = {
    {"BLACK", 0, 0, 0},    {"RED", 255, 0, 0},       {"GREEN", 0, 255, 0},    {"BLUE", 0, 0, 255},
    {"CYAN", 0, 255, 255}, {"MAGENTA", 255, 0, 255}, {"YELLOW", 255, 255, 0},
};

// Lines are split at '\n' alone, so a line ending in "\r\n" still carries its '\r' here. Tabs are
// kept.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// A value as the printer takes it: a quoted text without its quotes, else
// the word.
std::string_view Unquote(std::string_view value) {
    // The text ends at the next quote and whatever follows is dropped; without a closing quote the
    // rest of the value is taken. So "AB" x and "AB both give AB, while a lone quote is returned
    // as it is.
    if (value.size() >= 2 && value.front() == '"') {
        const std::size_t end = value.find('"', 1);
        return end == std::string_view::npos ? value.substr(1) : value.substr(1, end - 1);
    }
    return value;
}

// A number within [low, high], else fallback.
std::uint32_t Within(std::string_view value, std::uint32_t low, std::uint32_t high,
                     std::uint32_t fallback) {
    const std::uint32_t n = JobDecimalNumber(value);
    // A zero counts only when the text is exactly "0", so where low is 0, other text that parses
    // to zero gives the fallback instead of passing as a real 0.
    return (n < low || n > high || (n == 0 && value != "0")) ? fallback : n;
}

// One "@PJL SET KEY=VALUE" (or "KEY = VALUE") line into the stamp; text is
// set when the line says the watermark is a text.
void ReadLine(std::string_view line, JobStamp* stamp, bool* text) {
    if (!line.starts_with(kSetLine)) {
        return;
    }
    line.remove_prefix(kSetLine.size());
    // The first '=' splits the line, so the value may hold more of them. Trimming comes before
    // unquoting, which keeps spaces inside the quotes.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return;
    }
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Unquote(Trim(line.substr(equals + 1)));
    if (key == "WATERMARK") {
        *text = value == "TEXT";
    } else if (key == "WMKTEXT") {
        stamp->text = std::string(value);
    } else if (key == "WMKFONT") {
        stamp->face = std::string(value);
    } else if (key == "WMKSIZE") {
        // The current value is the fallback, so a number out of range keeps what an earlier line
        // or the default set.
        stamp->points = Within(value, 1, kMaxPoints, stamp->points);
    } else if (key == "WMKANGLE") {
        stamp->angle = Within(value, 0, kDegrees - 1, stamp->angle);
    } else if (key == "WMKDENSITY") {
        stamp->density = Within(value, 0, kFullDensity, stamp->density);
    } else if (key == "WMKPOSITION") {
        stamp->position = std::string(value);
    } else if (key == "WMKTILE") {
        stamp->tiled = value == "ON";
    } else if (key == "WMKPAGE") {
        stamp->firstPageOnly = value == "FIRST";
    } else if (key == "WMKCOLOR") {
        // Names match exactly, in upper case; an unknown one leaves the colour unchanged.
        for (const NamedColour& c : kColours) {
            if (c.name == value) {
                stamp->red = c.red;
                stamp->green = c.green;
                stamp->blue = c.blue;
            }
        }
    }
}

} // namespace

// The stamp is reset first and filled even when the result is false. Lines apply in stream order,
// so a later setting of the same key replaces an earlier one, across packets too.
bool JobReadTextStamp(const std::uint8_t* data, std::size_t size, JobStamp* stamp) {
    *stamp = JobStamp{};
    bool text = false;
    std::size_t at = 0;
    while (at + sizeof(PacketHeader) <= size) {
        std::uint32_t length = 0;
        std::memcpy(&length, data + at + 4, sizeof length);
        // A payload running past the data ends the walk, keeping the settings read so far. The
        // loop condition ensures the subtraction cannot wrap.
        if (length > size - at - sizeof(PacketHeader)) {
            break;
        }
        if (data[at] == kPacketJobHeader) {
            const std::string_view all(
                reinterpret_cast<const char*>(data + at + sizeof(PacketHeader)), length);
            std::size_t from = 0;
            while (from < all.size()) {
                std::size_t end = all.find('\n', from);
                if (end == std::string_view::npos) {
                    // A last line without '\n' is still read; from then passes the end and stops
                    // the loop.
                    end = all.size();
                }
                ReadLine(all.substr(from, end - from), stamp, &text);
                from = end + 1;
            }
        }
        at += sizeof(PacketHeader) + length;
    }
    return text && !stamp->text.empty();
}

void JobPlaceStamp(const JobStamp& stamp, std::uint32_t width, std::uint32_t height,
                   std::uint32_t boxWidth, std::uint32_t boxHeight, std::int64_t* x,
                   std::int64_t* y) {
    // Signed, since a box larger than the page gives a negative offset: width 100 and box 140 give
    // -40 at the right and -20 centred.
    const std::int64_t right = static_cast<std::int64_t>(width) - boxWidth;
    const std::int64_t bottom = static_cast<std::int64_t>(height) - boxHeight;
    const std::string& p = stamp.position;
    *x = p.find("LEFT") != std::string::npos    ? 0
         : p.find("RIGHT") != std::string::npos ? right
                                                : right / 2;
    *y = p.starts_with("TOP") ? 0 : p.starts_with("BOTTOM") ? bottom : bottom / 2;
}

} // namespace zelp::jobdecode
