// The text of one ini file, parsed for lookups and edited line by line: lines
// that an edit does not touch are written back byte for byte, whatever they
// hold (comments, blank lines, text without '=', undecodable bytes).
#pragma once

#include "platform/kernel/types.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zelp::platform {

// How the file's text is stored: ANSI in a code page, or Unicode marked by a
// byte-order mark (which is kept on rewrite).
enum class IniEncoding { Ansi, Utf8, Utf16Le };

class ZELP_PLATFORM_API IniDocument {
  public:
    IniDocument() = default;

    // Reads the bytes of a file.  Never fails: every byte sequence is some
    // document.  codePage decodes ANSI files.
    static IniDocument Parse(std::string_view bytes, UINT codePage);

    // The bytes of the file: untouched lines exactly as read, new and
    // changed lines in the file's encoding ending with CR LF.
    std::string Serialize() const;

    IniEncoding encoding() const { return encoding_; }

    // Lookups.  Section and key names are compared case-insensitively after
    // blanks around them are removed; of two sections with one name the first
    // is used, and of two keys in it the first.
    std::vector<std::u16string> SectionNames() const; // each name once, file spelling
    bool HasSection(std::u16string_view section) const;
    // Key names of the section (entries without '=' count as keys); false
    // when the section does not exist.
    bool KeyNames(std::u16string_view section, std::vector<std::u16string>& out) const;
    // "key=value" per entry with blanks around key and value removed (quotes
    // kept); false when the section does not exist.
    bool Entries(std::u16string_view section, std::vector<std::u16string>& out) const;
    // The value of a key, blanks around it removed and one matching pair of
    // surrounding quotes (" or ') dropped; false when absent.
    bool GetValue(std::u16string_view section, std::u16string_view key,
                  std::u16string& value) const;

    // Edits; each answers whether the text changed.  Callers check names
    // first (IsValidSectionName, IsValidKeyName).
    // Sets key=value, replacing the first line of the key or adding one after
    // the section's last non-blank line; a missing section is added at the end.
    bool SetValue(std::u16string_view section, std::u16string_view key, std::u16string_view value);
    // SetValue for each key=value pair in order, indexed once at the end:
    // a batch costs one pass over the document, not one per new key.
    bool SetValues(std::u16string_view section,
                   const std::vector<std::pair<std::u16string, std::u16string>>& values);
    // Removes every line of the key from the section.
    bool DeleteKey(std::u16string_view section, std::u16string_view key);
    // Removes every section of the name, header and body.
    bool DeleteSection(std::u16string_view section);
    // Replaces the body of the section (its trailing blank lines stay) by one
    // line per entry; a missing section is added at the end.
    bool ReplaceSection(std::u16string_view section, const std::vector<std::u16string>& entries);

    // Names a write may use: a section name without ']' or line breaks; a key
    // that is not empty, has no '=' or line break and does not start like a
    // comment or a header (after blanks are removed).
    static bool IsValidSectionName(std::u16string_view section);
    static bool IsValidKeyName(std::u16string_view key);

  private:
    enum class Kind { Blank, Comment, Header, Entry };
    struct Line {
        std::string raw; // encoded bytes without the line end
        std::string eol; // the encoded line end as read ("" at the end of the file)
        Kind kind = Kind::Blank;
        std::u16string name;  // header: section name; entry: key
        std::u16string value; // entry: text after '=' (blanks removed)
        bool hasEquals = false;
    };
    struct Section {
        std::u16string name;
        size_t header = 0;                               // line index of the header
        size_t end = 0;                                  // one past the section's last line
        std::unordered_map<std::u16string, size_t> keys; // folded key -> first line
        std::vector<size_t> entries;
    };

    Line MakeLine(std::u16string_view text) const;
    std::string Encode(std::u16string_view text) const;
    std::u16string Decode(std::string_view raw) const;
    void Classify(Line& line, std::u16string_view text) const;
    void Reindex();
    const Section* Find(std::u16string_view section) const;
    void EnsureEol(size_t index);
    void AppendSection(std::u16string_view section, const std::vector<std::u16string>& body);
    bool ReplaceValue(size_t index, std::u16string_view value);
    size_t EndOfEntries(const Section& s) const;
    void InsertEntries(size_t section, std::vector<Line> lines);

    IniEncoding encoding_ = IniEncoding::Ansi;
    UINT codePage_ = 1252;
    std::string bom_;
    std::vector<Line> lines_;
    std::vector<Section> sections_;
    std::unordered_map<std::u16string, size_t> sectionIndex_; // folded name -> first section
};

// The document of an ini file as the profile functions read it for this
// thread (its held writes applied), parsed once however many values are
// looked up in it; an empty document when the file is missing or may not be
// read.
ZELP_PLATFORM_API std::shared_ptr<const IniDocument> ProfileReadDocument(LPCWSTR fileName);

// Inside a read scope (nested scopes end with the outermost) the thread's
// profile reads of a file use the document read first in the scope, until
// the thread writes that file: a walk that reads many keys reads each file
// once.  Other processes' changes made meanwhile are not seen, so a caller
// holds the lock that the writers of those files take.
ZELP_PLATFORM_API void ProfileBeginReadScope();
ZELP_PLATFORM_API void ProfileEndReadScope();

// The bytes of an ini file as this thread sees it (with its held writes);
// false with the last error when it does not exist or cannot be read.
ZELP_PLATFORM_API bool ProfileReadFileText(LPCWSTR fileName, std::string& bytes);
// Replaces the whole text of an ini file as a key write does: a new file
// written beside it and renamed over it, under the writers' lock;
// held like a key write inside a deferred scope (ProfileBeginDeferredWrites).
ZELP_PLATFORM_API BOOL ProfileWriteFileText(LPCWSTR fileName, std::string_view bytes);

} // namespace zelp::platform
