/*
 * Keeps an ini file as a list of lines, each with its raw bytes, its line end and its decoded name
 * and value, and an index of sections and keys that refers to lines by number. Parse builds both
 * from bytes, and Serialize joins the bytes again, so untouched lines come out exactly as they
 * went in. Lookups go through Find with folded names; where a section or key is repeated, the
 * index points at the first. Edits make lines with MakeLine, and whatever moves lines must then
 * call Reindex or shift the numbers as InsertEntries does.
 */
#include "platform/kernel/profile_document.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"

#include <algorithm>
#include <climits>

namespace zelp::platform {
namespace {

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';

// LF is not in the list because Parse ends a line at it; a stray CR inside a line can remain and
// counts as blank.
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == kCr || c == u'\v' || c == u'\f';
}

// The result is a view into the argument, so the text behind it must outlive it.
std::u16string_view Trim(std::u16string_view s) {
    size_t b = 0;
    while (b < s.size() && IsBlank(s[b])) {
        ++b;
    }
    size_t e = s.size();
    while (e > b && IsBlank(s[e - 1])) {
        --e;
    }
    return s.substr(b, e - b);
}

// Index keys and looked-up names must both pass through here, or names that differ in case would
// not meet.
std::u16string Fold(std::u16string_view s) {
    std::u16string out(s);
    for (auto& c : out) {
        c = FoldChar(c);
    }
    return out;
}

// A zero counts as a break too, since it would end the name for anyone who reads it as a
// zero-ended string.
bool HasLineBreak(std::u16string_view s) {
    return s.find_first_of(u"\r\n") != std::u16string_view::npos ||
           s.find(u'\0') != std::u16string_view::npos;
}

} // namespace

std::u16string IniDocument::Decode(std::string_view raw) const {
    std::u16string out;
    if (raw.empty()) {
        return out;
    }
    if (encoding_ == IniEncoding::Utf16Le) {
        // Halving drops an odd last byte, so the loop can read two bytes for each unit, the low
        // one first.
        out.resize(raw.size() / 2);
        for (size_t i = 0; i < out.size(); ++i) {
            out[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                           (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
        }
        return out;
    }
    // Bytes below 0x80 are taken as the same character whatever the code page, so plain text needs
    // no conversion call.
    bool ascii = std::all_of(raw.begin(), raw.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        out.assign(raw.begin(), raw.end());
        return out;
    }
    if (raw.size() > static_cast<size_t>(INT_MAX)) {
        return out;
    }
    UINT cp = encoding_ == IniEncoding::Utf8 ? CP_UTF8 : codePage_;
    int n = MultiByteToWideChar(cp, 0, raw.data(), static_cast<int>(raw.size()), nullptr, 0);
    if (n <= 0) {
        // An unknown code page: keep the bytes' values so that lookups still work on ASCII.
        out.assign(raw.begin(), raw.end());
        // Where char is signed, the copy above extends the sign: byte 0xE9 arrives as 0xFFE9, and
        // the mask makes it 0x00E9 again.
        for (auto& c : out) {
            c = static_cast<char16_t>(c & 0xFF);
        }
        return out;
    }
    out.resize(static_cast<size_t>(n));
    MultiByteToWideChar(cp, 0, raw.data(), static_cast<int>(raw.size()), out.data(), n);
    return out;
}

std::string IniDocument::Encode(std::u16string_view text) const {
    std::string out;
    if (text.empty()) {
        return out;
    }
    if (encoding_ == IniEncoding::Utf16Le) {
        out.reserve(text.size() * 2);
        for (char16_t c : text) {
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>(c >> 8);
        }
        return out;
    }
    bool ascii = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
    if (ascii) {
        out.assign(text.begin(), text.end());
        return out;
    }
    UINT cp = encoding_ == IniEncoding::Utf8 ? CP_UTF8 : codePage_;
    int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    if (n <= 0) {
        // Without a usable conversion, ASCII is kept and every other unit becomes a question mark.
        for (char16_t c : text) {
            out += c < 0x80 ? static_cast<char>(c) : '?';
        }
        return out;
    }
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

// Decides on the trimmed text, so an indented ';' or '[' counts as if it stood first. The old
// fields are cleared because a blank line or a comment sets none of them.
void IniDocument::Classify(Line& line, std::u16string_view text) const {
    std::u16string_view s = Trim(text);
    line.name.clear();
    line.value.clear();
    line.hasEquals = false;
    if (s.empty()) {
        line.kind = Kind::Blank;
    } else if (s[0] == u';') {
        line.kind = Kind::Comment;
    } else if (s[0] == u'[') {
        line.kind = Kind::Header;
        std::u16string_view name = s.substr(1);
        size_t close = name.find(u']');
        // A header without ']' takes the rest of the line as its name, and text after the first
        // ']' is ignored: "[a] b" is the section "a".
        if (close != std::u16string_view::npos) {
            name = name.substr(0, close);
        }
        line.name = Trim(name);
    } else {
        line.kind = Kind::Entry;
        // The first '=' splits the line: "a = b=c" has the name "a" and the value "b=c". Without
        // one the whole line is the name, and hasEquals lets Entries tell it from a key with an
        // empty value.
        size_t eq = s.find(u'=');
        if (eq == std::u16string_view::npos) {
            line.name = s;
        } else {
            line.hasEquals = true;
            line.name = Trim(s.substr(0, eq));
            line.value = Trim(s.substr(eq + 1));
        }
    }
}

IniDocument IniDocument::Parse(std::string_view bytes, UINT codePage) {
    IniDocument doc;
    doc.codePage_ = codePage;
    // Without a mark the encoding stays at its default and the text is converted with codePage.
    // The bytes of a mark are kept so that Serialize can write them back.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        doc.encoding_ = IniEncoding::Utf16Le;
        doc.bom_ = bytes.substr(0, 2);
    } else if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
               static_cast<unsigned char>(bytes[1]) == 0xBB &&
               static_cast<unsigned char>(bytes[2]) == 0xBF) {
        doc.encoding_ = IniEncoding::Utf8;
        doc.bom_ = bytes.substr(0, 3);
    }
    std::string_view body = bytes.substr(doc.bom_.size());
    const size_t unit = doc.encoding_ == IniEncoding::Utf16Le ? 2 : 1;
    // Line ends are looked for in whole units, since in UTF-16 the byte 0x0A may be half of
    // another character: U+010A is stored as 0A 01.
    auto unitAt = [&](size_t pos) -> char16_t {
        if (unit == 1) {
            return static_cast<unsigned char>(body[pos]);
        }
        return static_cast<char16_t>(static_cast<unsigned char>(body[pos]) |
                                     (static_cast<unsigned char>(body[pos + 1]) << 8));
    };
    // The part of the body made of complete units: 7 bytes of UTF-16 give 6. Reading a unit at or
    // past this point could run over the end.
    size_t whole = body.size() - body.size() % unit;
    size_t start = 0;
    while (start < body.size()) {
        size_t pos = start;
        while (pos < whole && unitAt(pos) != kLf) {
            pos += unit;
        }
        Line line;
        if (pos < whole) {
            // Line end: LF, with the CR before it when there is one.
            size_t contentEnd = pos;
            // The first test keeps the search inside the line, so an empty line does not look at
            // the unit before its start. The bytes "a=1", CR, LF, "b" give a line with raw "a=1"
            // and the two-byte end, then a line "b" with an empty end.
            if (contentEnd >= start + unit && unitAt(contentEnd - unit) == kCr) {
                contentEnd -= unit;
            }
            line.raw = body.substr(start, contentEnd - start);
            line.eol = body.substr(contentEnd, pos + unit - contentEnd);
            start = pos + unit;
        } else {
            // The last line has no LF (an odd trailing byte of a UTF-16 file stays with it).
            size_t contentEnd = whole > start ? whole : start;
            if (contentEnd >= start + unit && unitAt(contentEnd - unit) == kCr) {
                contentEnd -= unit;
            }
            line.raw = body.substr(start, contentEnd - start);
            // Takes everything after the content: a lone CR, an odd byte, both or nothing.
            // EnsureEol relies on the odd byte being here and not in raw.
            line.eol = body.substr(contentEnd);
            start = body.size();
        }
        doc.Classify(line, doc.Decode(line.raw));
        doc.lines_.push_back(std::move(line));
    }
    doc.Reindex();
    return doc;
}

std::string IniDocument::Serialize() const {
    size_t size = bom_.size();
    for (const auto& line : lines_) {
        size += line.raw.size() + line.eol.size();
    }
    std::string out;
    out.reserve(size);
    out += bom_;
    for (const auto& line : lines_) {
        out += line.raw;
        out += line.eol;
    }
    return out;
}

// Builds the index from the lines. Of "[a]", "x=1", a blank line and "[b]", section a has header
// 0, end 3 (one past its last line) and the key x at 1, while b has header 3 and end 4. Entries
// before the first header belong to no section and are not found by lookups. Pointers that Find
// gave out earlier are invalid afterwards.
void IniDocument::Reindex() {
    sections_.clear();
    sectionIndex_.clear();
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Kind::Header) {
            if (!sections_.empty()) {
                sections_.back().end = i;
            }
            Section s;
            s.name = line.name;
            s.header = i;
            // emplace does nothing when the name is already there, so the first section of a name
            // stays the one that Find returns.
            sectionIndex_.emplace(Fold(line.name), sections_.size());
            sections_.push_back(std::move(s));
        } else if (line.kind == Kind::Entry && !sections_.empty()) {
            Section& s = sections_.back();
            // The first line of a key wins here as well, but entries gets every line, so a
            // repeated key is listed twice by KeyNames while GetValue reads the first.
            s.keys.emplace(Fold(line.name), i);
            s.entries.push_back(i);
        }
    }
    if (!sections_.empty()) {
        sections_.back().end = lines_.size();
    }
}

// The pointer leads into sections_ and must not be used after an edit that calls Reindex.
const IniDocument::Section* IniDocument::Find(std::u16string_view section) const {
    auto it = sectionIndex_.find(Fold(Trim(section)));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

std::vector<std::u16string> IniDocument::SectionNames() const {
    std::vector<std::u16string> out;
    for (size_t i = 0; i < sections_.size(); ++i) {
        auto it = sectionIndex_.find(Fold(sections_[i].name));
        // A section is listed only if the index points at it, so a repeated name appears once, in
        // the spelling of its first header.
        if (it != sectionIndex_.end() && it->second == i) {
            out.push_back(sections_[i].name);
        }
    }
    return out;
}

bool IniDocument::HasSection(std::u16string_view section) const {
    return Find(section) != nullptr;
}

// False means that there is no such section; a section without entries gives true and an empty
// list.
bool IniDocument::KeyNames(std::u16string_view section, std::vector<std::u16string>& out) const {
    out.clear();
    const Section* s = Find(section);
    if (!s) {
        return false;
    }
    for (size_t i : s->entries) {
        out.push_back(lines_[i].name);
    }
    return true;
}

bool IniDocument::Entries(std::u16string_view section, std::vector<std::u16string>& out) const {
    out.clear();
    const Section* s = Find(section);
    if (!s) {
        return false;
    }
    for (size_t i : s->entries) {
        const Line& line = lines_[i];
        // Blanks around '=' are gone, as Classify trimmed both sides: "a = 1" is listed as "a=1".
        // Quotes around a value stay, unlike in GetValue.
        out.push_back(line.hasEquals ? line.name + u"=" + line.value : line.name);
    }
    return true;
}

bool IniDocument::GetValue(std::u16string_view section, std::u16string_view key,
                           std::u16string& value) const {
    value.clear();
    const Section* s = Find(section);
    if (!s) {
        return false;
    }
    auto it = s->keys.find(Fold(Trim(key)));
    if (it == s->keys.end()) {
        return false;
    }
    std::u16string_view v = lines_[it->second].value;
    // The length test keeps a single quote character from matching itself as both ends. One pair
    // goes and no more, so a value in two pairs keeps the inner one.
    if (v.size() >= 2 && v.front() == v.back() && (v.front() == u'"' || v.front() == u'\'')) {
        v = v.substr(1, v.size() - 2);
    }
    value = v;
    return true;
}

IniDocument::Line IniDocument::MakeLine(std::u16string_view text) const {
    Line line;
    line.raw = Encode(text);
    line.eol = Encode(u"\r\n");
    // Read back as a parse of the file reads it (a character the code page
    // lacks is what the file holds), so an edited document is the document
    // of the bytes it writes.
    Classify(line, Decode(line.raw));
    return line;
}

// Must be called on a line before another is put after it; without an LF the two would run
// together. A line that already ends in LF is left alone, whether or not a CR precedes it.
void IniDocument::EnsureEol(size_t index) {
    if (index >= lines_.size()) {
        return;
    }
    Line& line = lines_[index];
    const std::string lf = Encode(u"\n");
    if (line.eol.size() >= lf.size() &&
        line.eol.compare(line.eol.size() - lf.size(), lf.size(), lf) == 0) {
        return;
    }
    // A UTF-16 file may end in half a character, which cannot be kept in
    // front of more text; it goes.
    if (encoding_ == IniEncoding::Utf16Le && (line.raw.size() + line.eol.size()) % 2 != 0) {
        // After this the end is either empty, and gets CR LF below, or a lone CR, and gets its LF.
        // The bytes 0D 00 and a stray third one so become 0D 00 0A 00.
        line.eol.pop_back();
    }
    if (line.eol.empty()) {
        line.eol = Encode(u"\r\n");
    } else if (line.eol.size() < lf.size() ||
               line.eol.compare(line.eol.size() - lf.size(), lf.size(), lf) != 0) {
        line.eol += lf; // the file ended in a CR
    }
}

void IniDocument::AppendSection(std::u16string_view section,
                                const std::vector<std::u16string>& body) {
    // In a file that has text, a blank line sets the new section apart, unless the last line is
    // blank already. An empty document starts directly with the header.
    if (!lines_.empty()) {
        EnsureEol(lines_.size() - 1);
        if (lines_.back().kind != Kind::Blank) {
            lines_.push_back(MakeLine(u""));
        }
    }
    lines_.push_back(MakeLine(u"[" + std::u16string(Trim(section)) + u"]"));
    for (const auto& text : body) {
        lines_.push_back(MakeLine(text));
    }
    Reindex();
}

// Replaces the value of the entry line at index; the line keeps its key
// and so its place in the index (which is built again only when the key
// does not read back the same).
bool IniDocument::ReplaceValue(size_t index, std::u16string_view value) {
    Line& old = lines_[index];
    // The stored value still has its quotes, so x does not match a line that holds "x" in quotes.
    // When the values do match, the line keeps its own spacing around '='.
    if (old.hasEquals && old.value == value && Trim(value) == value) {
        return false; // the line already says it
    }
    Line line = MakeLine(old.name + u"=" + std::u16string(value));
    // Catches a value that differs only in characters the code page cannot hold, which gives the
    // same bytes as before.
    if (line.raw == old.raw) {
        return false;
    }
    // Only the text of the line changes; an LF alone, or no line end on the last line, stays as
    // the file had it.
    line.eol = old.eol;
    const bool sameKey = line.kind == old.kind && line.name == old.name;
    old = std::move(line);
    if (!sameKey) {
        Reindex(); // a name that does not survive the code page
    }
    return true;
}

// Where a new key of the section goes: after its last non-blank line, so
// that blank lines before the next header stay where they are.
size_t IniDocument::EndOfEntries(const Section& s) const {
    size_t at = s.end;
    // Stops just below the header, so the result is at least header + 1 and a section of blank
    // lines only gets its first key right there.
    while (at > s.header + 1 && lines_[at - 1].kind == Kind::Blank) {
        --at;
    }
    return at;
}

bool IniDocument::SetValue(std::u16string_view section, std::u16string_view key,
                           std::u16string_view value) {
    std::u16string_view k = Trim(key);
    // Changes the line that GetValue would read: the first one of the key in the first section of
    // that name. Later duplicates are left as they are.
    const Section* s = Find(section);
    if (!s) {
        AppendSection(section, {std::u16string(k) + u"=" + std::u16string(value)});
        return true;
    }
    auto it = s->keys.find(Fold(k));
    if (it != s->keys.end()) {
        return ReplaceValue(it->second, value);
    }
    std::vector<Line> lines;
    lines.push_back(MakeLine(std::u16string(k) + u"=" + std::u16string(value)));
    // Passes the position of the section rather than the pointer, because the insertion changes
    // the index that the pointer leads into.
    InsertEntries(static_cast<size_t>(s - sections_.data()), std::move(lines));
    return true;
}

// Adds entry lines after the section's last non-blank line.  The index
// follows the lines that moved instead of being built again, so that adding
// a key costs the lines after it, not a new index of the whole file.
void IniDocument::InsertEntries(size_t section, std::vector<Line> lines) {
    const size_t at = EndOfEntries(sections_[section]);
    // The line before the new ones may be the last of the file and lack its LF. It exists in any
    // case, since at is above the header's line number.
    EnsureEol(at - 1);
    const size_t count = lines.size();
    bool entries = true;
    for (const Line& line : lines) {
        entries = entries && line.kind == Kind::Entry;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                  std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    if (!entries) {
        Reindex(); // a line that reads back as something else
        return;
    }
    // Brings the index up to date by hand. The new lines lie inside this section, so its header
    // and older entries keep their numbers and just its end moves.
    Section& s = sections_[section];
    for (size_t i = at; i < at + count; ++i) {
        s.keys.emplace(Fold(lines_[i].name), i); // an earlier line of the key stays first
        s.entries.push_back(i);
    }
    s.end += count;
    // Every line number held by a later section grows by count: after two new lines a header at 5
    // is at 7. sectionIndex_ needs no change, as it holds positions in sections_ and not line
    // numbers.
    for (size_t k = section + 1; k < sections_.size(); ++k) {
        Section& later = sections_[k];
        later.header += count;
        later.end += count;
        for (auto& key : later.keys) {
            key.second += count;
        }
        for (size_t& e : later.entries) {
            e += count;
        }
    }
}

// Has the effect of a series of SetValue calls, but gathers the new keys and inserts them in one
// go, so the later sections are shifted once. Keys that the section already has are changed in
// place.
bool IniDocument::SetValues(std::u16string_view section,
                            const std::vector<std::pair<std::u16string, std::u16string>>& values) {
    const Section* s = Find(section);
    bool changed = false;
    // The new keys in the order first given, each with its last value.
    std::vector<std::u16string> added;
    std::unordered_map<std::u16string, size_t> addedAt;
    for (const auto& [key, value] : values) {
        const std::u16string_view k = Trim(key);
        std::u16string folded = Fold(k);
        if (s != nullptr) {
            if (auto it = s->keys.find(folded); it != s->keys.end()) {
                if (ReplaceValue(it->second, value)) {
                    changed = true;
                    s = Find(section); // the index may have been built again
                }
                continue;
            }
        }
        if (auto a = addedAt.find(folded); a != addedAt.end()) {
            // The key keeps the spelling it was added with.
            std::u16string& text = added[a->second];
            // Keeps the text through its first '=' and puts the later value after it. The pairs A
            // 1, b 2 and a 3 so add "A=3" and "b=2". This relies on the key itself having no '='.
            text.resize(text.find(u'=') + 1);
            text += value;
        } else {
            std::u16string text = std::u16string(k) + u"=" + value;
            addedAt.emplace(std::move(folded), added.size());
            added.push_back(std::move(text));
        }
    }
    if (added.empty()) {
        return changed;
    }
    if (s == nullptr) {
        AppendSection(section, added);
        return true;
    }
    std::vector<Line> lines;
    lines.reserve(added.size());
    for (const std::u16string& text : added) {
        lines.push_back(MakeLine(text));
    }
    InsertEntries(static_cast<size_t>(s - sections_.data()), std::move(lines));
    return true;
}

bool IniDocument::DeleteKey(std::u16string_view section, std::u16string_view key) {
    const Section* s = Find(section);
    if (!s) {
        return false;
    }
    std::u16string folded = Fold(Trim(key));
    bool changed = false;
    // Removes every line of the key in this section, so that no later duplicate comes to light as
    // its value. Going from the end down to the line after the header keeps the numbers still to
    // be visited valid; the index is out of date until Reindex.
    for (size_t i = s->end; i-- > s->header + 1;) {
        if (lines_[i].kind == Kind::Entry && Fold(lines_[i].name) == folded) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
        }
    }
    if (changed) {
        Reindex();
    }
    return changed;
}

bool IniDocument::DeleteSection(std::u16string_view section) {
    std::u16string folded = Fold(Trim(section));
    bool changed = false;
    // Takes out every section of the name, not just the one Find returns, with the comments and
    // blank lines up to the next header. Working from the last one back leaves the line numbers of
    // earlier sections right, although the index is not rebuilt until the end.
    for (size_t k = sections_.size(); k-- > 0;) {
        if (Fold(sections_[k].name) == folded) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(sections_[k].header),
                         lines_.begin() + static_cast<std::ptrdiff_t>(sections_[k].end));
            changed = true;
        }
    }
    if (changed) {
        Reindex();
    }
    return changed;
}

bool IniDocument::ReplaceSection(std::u16string_view section,
                                 const std::vector<std::u16string>& entries) {
    const Section* s = Find(section);
    if (!s) {
        AppendSection(section, entries);
        return true;
    }
    // Blank lines at the end of the section are not part of what is replaced, so the gap before
    // the next header stays.
    size_t bodyEnd = s->end;
    while (bodyEnd > s->header + 1 && lines_[bodyEnd - 1].kind == Kind::Blank) {
        --bodyEnd;
    }
    std::vector<Line> body;
    for (const auto& text : entries) {
        body.push_back(MakeLine(text));
    }
    size_t first = s->header + 1;
    // The same number of lines with the same bytes and line ends means nothing to write. Lines
    // that differ only in ending with LF instead of CR LF do count as a change.
    bool same = bodyEnd - first == body.size();
    for (size_t i = 0; same && i < body.size(); ++i) {
        const Line& old = lines_[first + i];
        same = old.raw == body[i].raw && old.eol == body[i].eol;
    }
    if (same) {
        return false;
    }
    // The header may be the last line of the file without a line end, and the new lines go right
    // after it.
    EnsureEol(s->header);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first),
                 lines_.begin() + static_cast<std::ptrdiff_t>(bodyEnd));
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(first),
                  std::make_move_iterator(body.begin()), std::make_move_iterator(body.end()));
    Reindex();
    return true;
}

// A ']' would end the name early when the header is read back: "a]b" would become "a". An empty
// name passes.
bool IniDocument::IsValidSectionName(std::u16string_view section) {
    return !HasLineBreak(section) && section.find(u']') == std::u16string_view::npos;
}

// Refuses keys that would not read back as themselves: '=' would split the name, and ';' or '[' in
// front would make the line a comment or a header. Blanks around the key are ignored, as the write
// trims them.
bool IniDocument::IsValidKeyName(std::u16string_view key) {
    std::u16string_view k = Trim(key);
    return !k.empty() && !HasLineBreak(k) && k.find(u'=') == std::u16string_view::npos &&
           k[0] != u';' && k[0] != u'[';
}

} // namespace zelp::platform
