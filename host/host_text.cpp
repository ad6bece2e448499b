// Texts of the host's messages and help: lines kept within 80 columns, and
// the near miss of a word the user mistyped.
#include "host/host.h"

#include "config/cfg_job_control.h"
#include "config/cfg_settings_file.h"
#include "platform/kernel/utf.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

namespace zelp::host {
namespace {

// The width that Wrap and WrapText keep to; Wrap takes the indent off it for each line after the
// first, so an indent of 30 leaves 50 columns.
constexpr std::size_t kColumns = 80;
constexpr std::size_t kShortWord = 4;

// Text broken at blanks into lines: the first of at most firstRoom
// columns, the others indented by `indent` blanks and ending by column 80.
std::string Wrap(const std::string& text, std::size_t indent, std::size_t firstRoom) {
    // An indent of 80 or more would wrap below zero in unsigned arithmetic, so the room is then 1
    // and each word gets a line of its own.
    const std::size_t rest = kColumns > indent ? kColumns - indent : 1;
    std::string out, line;
    bool first = true;
    std::size_t start = 0;
    auto flush = [&] {
        out += (first ? "" : "\n" + std::string(indent, ' ')) + line;
        first = false;
        line.clear();
    };
    // Words are never split: one longer than the room stands alone and runs past column 80. The
    // first word stays on the first line even when firstRoom is too small for it, since only a
    // line that already holds something is flushed.
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        std::string word = text.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line.size() + 1 + word.size() > (first ? firstRoom : rest))
            flush();
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty())
        flush();
    return out;
}

} // namespace

// Bytes made fit to show: whole UTF-8 characters and printable ASCII pass unchanged, each other
// byte becomes \x and two hex digits. E2 82 AC passes as one character, while a lone E2 gives
// "\xE2" and an escape byte "\x1B".
std::string ShownBytes(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The length of the UTF-8 character a lead byte starts, 0 for none.
        const std::size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                                   : b >= 0xE0 && b <= 0xEF ? 3
                                   : b >= 0xF0 && b <= 0xF4 ? 4
                                                            : 0;
        // The length is checked before the continuation bytes are read, so a character cut off at
        // the end of the text is not read past it; its bytes are then shown one by one.
        bool whole = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        // Overlong three-byte forms and surrogates are not characters.
        // The C1 control characters (U+0080 to U+009F) drive terminals too.
        if (whole && length == 2 && b == 0xC2)
            whole = static_cast<unsigned char>(bytes[i + 1]) >= 0xA0;
        if (whole && length == 3) {
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            // E0 A0 starts the first character that needs three bytes, U+0800, and ED A0 would
            // start the first surrogate, U+D800.
            whole = !(b == 0xE0 && second < 0xA0) && !(b == 0xED && second >= 0xA0);
        }
        if (whole && length == 4) {
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            // F0 90 starts U+10000, the first character that needs four bytes; F4 90 would lie
            // beyond U+10FFFF, the last one.
            whole = !(b == 0xF0 && second < 0x90) && !(b == 0xF4 && second >= 0x90);
        }
        if (whole) {
            out.append(bytes.substr(i, length));
            i += length;
        } else if (b >= 0x20 && b < 0x7F) {
            out += static_cast<char>(b);
            ++i;
        } else {
            // Only this one byte is passed over, so a good character right after a bad byte is
            // still recognized.
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
            ++i;
        }
    }
    return out;
}

// Id 0 is never secret. For the others either test is enough, and the first is negated because
// CfgIsNotSecretItem answers the opposite question.
bool IsSecretItem(DWORD id) {
    return id != 0 && (!CfgIsNotSecretItem(id) || CfgIsSecretJobItem(id));
}

std::string ShownSecret(bool empty) {
    return empty ? std::string("\"\"") : std::string(kSecretShown);
}

std::string ShownMessage(std::string_view message) {
    std::string out;
    std::size_t start = 0;
    // The loop runs one step past the end so that the piece after the last newline or tab is
    // written too. A carriage return is no separator here and comes out as "\x0D".
    for (std::size_t i = 0; i <= message.size(); ++i) {
        if (i < message.size() && message[i] != '\n' && message[i] != '\t')
            continue;
        out += ShownBytes(message.substr(start, i - start));
        if (i < message.size())
            out += message[i];
        start = i + 1;
    }
    return out;
}

std::string ShownText(std::u16string_view text) {
    return ShownBytes(platform::Utf8Shown(text));
}

// firstColumn counts the columns already taken on the line the text is appended to; only the first
// line is shortened by it.
std::string WrapText(const std::string& text, std::size_t indent, std::size_t firstColumn) {
    return Wrap(text, indent, kColumns > firstColumn ? kColumns - firstColumn : 1);
}

namespace {

// Letters to change, insert, delete or swap to turn a into b.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the distance between the first i letters of a and the first j of b; the extra row
    // and column stand for the empty word.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                                               std::tolower(static_cast<unsigned char>(b[j - 1]))
                                           ? 0
                                           : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // Two neighbouring letters swapped count as one step, not two changes: "3A" is 1 from
            // "A3".
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

} // namespace

const char kTruthWords[] = "on, true, yes or 1 / off, false, no or 0";

// Case is ignored but the whole text must match. When no word matches, *on keeps its value, so
// callers must look at the result first.
bool ParseTruthWord(const std::string& text, bool* on) {
    static constexpr const char* kOn[] = {"on", "true", "yes", "1"};
    static constexpr const char* kOff[] = {"off", "false", "no", "0"};
    for (const char* word : kOn)
        if (strcasecmp(text.c_str(), word) == 0) {
            *on = true;
            return true;
        }
    for (const char* word : kOff)
        if (strcasecmp(text.c_str(), word) == 0) {
            *on = false;
            return true;
        }
    return false;
}

std::string NearestWord(const std::string& word, const std::vector<std::string>& candidates) {
    // Short words are near only one letter off, longer ones two.
    const std::size_t allowed = word.size() <= kShortWord ? 1 : 2;
    // Starting one above the limit lets a candidate at that distance touch only `tied`, never
    // `nearest`, so the answer stays empty.
    std::size_t best = allowed + 1;
    std::string nearest;
    bool tied = false; // two as near: no guess ("A7" is as near A3 as A4)
    for (const std::string& c : candidates) {
        const std::size_t d = EditDistance(word, c);
        // A candidate of which every letter would have to change is no near miss, which also rules
        // out all guesses for an empty word. The same candidate listed twice is not a tie with
        // itself.
        if (d >= c.size() || d > best || (d == best && c == nearest))
            continue;
        // A closer candidate clears an earlier tie, because it is then the only one at the new
        // distance.
        tied = d == best;
        if (d < best) {
            best = d;
            nearest = c;
        }
    }
    return tied ? std::string() : nearest;
}

// The text starts with a blank so that it can be appended straight to a message, and is empty when
// there is no single nearest word.
std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates) {
    const std::string nearest = NearestWord(word, candidates);
    return nearest.empty() ? std::string() : " (did you mean '" + nearest + "'?)";
}

} // namespace zelp::host
